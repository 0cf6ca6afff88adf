/*
 * Pins the plural ending at its edges.
 */
#include "common/text.h"

#include <gtest/gtest.h>

namespace {

TEST(Plural, OnlyExactlyOneIsSingular) {
  EXPECT_STREQ(common::plural(1), "");
  EXPECT_STREQ(common::plural(0), "s");
  EXPECT_STREQ(common::plural(2), "s");
  EXPECT_STREQ(common::plural(-1), "s");
  // The low 32 bits are 1, so a narrowed count would look singular.
  EXPECT_STREQ(common::plural(int64_t{1} << 32 | 1), "s");
}

}  // namespace
