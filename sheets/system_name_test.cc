/*
 * Runs unsafe_system_name_reason over a table of names, each paired with the exact reason
 * expected, or null for a name that is accepted.
 */
#include "sheets/system_name.h"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(SystemName, SystemNamesThatCannotNameAFileAreRefused) {
  struct Case {
    std::string name;
    const char* reason;
  };
  // The pairs sit on both sides of each limit: 1016 characters pass and 1017 do not. "PRN .x" is
  // refused because the part before the dot, "PRN ", loses its trailing space first. "COM10"
  // passes, since five bytes match only when the last two are a superscript digit.
  const Case cases[] = {
      {"Sol", nullptr},
      {"New Haven", nullptr},
      {std::string(1016, 'a'), nullptr},
      {"", "it is empty"},
      {std::string(1017, 'a'), "it is longer than 1016 characters"},
      {"..", "it names a folder"},
      {"a/b", "it holds a path separator"},
      {"a\\b", "it holds a path separator"},
      {"C:", "it holds a colon"},
      {"a\tb", "it holds a control character"},
      {"CON", "it names a device"},
      {"nul", "it names a device"},
      {"Aux.old", "it names a device"},
      {"PRN .x", "it names a device"},
      {"com1", "it names a device"},
      {"LPT9", "it names a device"},
      {"COM0", "it names a device"},
      {"lpt0.csv", "it names a device"},
      {"COM\xC2\xB9", "it names a device"},
      {"LPT\xC2\xB3.x", "it names a device"},
      {"COM\xC2\xB4", nullptr},
      {"COM10", nullptr},
      {"Console", nullptr},
      {"Conrad", nullptr},
      {"LPT", nullptr},
  };
  for (const Case& c : cases) {
    const char* reason = sheets::unsafe_system_name_reason(c.name.c_str());
    if (c.reason == nullptr)
      EXPECT_EQ(reason, nullptr) << c.name;
    else
      EXPECT_STREQ(reason, c.reason) << c.name;
  }
}

}  // namespace
