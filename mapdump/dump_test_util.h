// Map files for the mapdump tests: the baked fixtures, and bytes patched
// in place to damage them.
#ifndef MAPDUMP_DUMP_TEST_UTIL_H_
#define MAPDUMP_DUMP_TEST_UTIL_H_

#include <string>

#include <gtest/gtest.h>

#include "common/test_util.h"
#include "mapfile/map_test_util.h"

inline std::string mapdump_testdata(const std::string& name) {
  return std::string(MAPDUMP_TESTDATA) + "/" + name;
}

// The larger system of mapdump's own fixture sheet, tarsis.csv, as mapbake
// bakes it without a station file (the pipeline tests keep the two alike).
inline std::string tarsis_map() {
  bool ok = false;
  std::string bytes = read_file_bytes(mapdump_testdata("tarsis.map"), &ok);
  EXPECT_TRUE(ok) << "missing tarsis.map";
  return bytes;
}

#endif  // MAPDUMP_DUMP_TEST_UTIL_H_
