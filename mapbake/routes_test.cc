/*
 * Checks the route text in two ways. The ReadRouteList tests call read_route_list directly on one
 * row and look at the text, the printed lines and the error; the JumpRouteRow tests bake whole
 * sheets and compare the route part of the map byte for byte.
 */
#include "mapbake/routes.h"

#include <string>

#include <gtest/gtest.h>

#include "mapbake/bake_test_util.h"

using mapfile::RouteRecord;
using mapfile::kEntityRecordSize;

namespace {

struct RouteCase {
  const char* row;
  const char* text;
};

TEST(ReadRouteList, BuildsTheRouteText) {
  // A cell of blanks counts as a name and leaves a bare semicolon, while an empty cell is passed
  // over. Names beyond the count are left unread.
  const RouteCase cases[] = {
      {"JumpRoute,2,Sol,Vega\n", "Sol;Vega;"},
      {"JumpRoute,0\n", " "},
      {"JumpRoute,-3,Sol\n", ""},
      {"JumpRoute,2,  ,Vega\n", ";Vega;"},    // a blank cell is an empty name
      {"JumpRoute,2,,,Sol,,Vega\n", "Sol;Vega;"},  // an empty cell is no cell
      {"JumpRoute,1,Sol,Vega,Extra\n", "Sol;"},
      {"JumpRoute,1, New Haven \r\n", "New Haven;"},
  };
  for (const RouteCase& c : cases) {
    RowHarness h;
    h.start(c.row);
    RouteRecord route{};
    std::string err;
    ASSERT_TRUE(read_route_list(&h.ctx, &route, &err)) << c.row;
    EXPECT_STREQ(route.route_text, c.text) << c.row;
  }
}

TEST(ReadRouteList, PrintsItsLineWithTheLocation) {
  RowHarness h;
  h.start("Lpoint,2,Sol,Vega\n");
  RouteRecord route{};
  // read_route_list prints the location but does not set it, so the caller must fill it in first.
  route.location = 3;
  std::string err;
  ASSERT_TRUE(read_route_list(&h.ctx, &route, &err));
  EXPECT_EQ(h.out.text(), "Name :Sol: 2\nName :Vega: 3\nJumpRoute loc 3 route :Sol;Vega;: \n");
}

TEST(ReadRouteList, FewerNamesThanTheCountWarnOnceAndLeaveEmptyNames) {
  RowHarness h;
  h.start("JumpRoute,4,Sol\n");
  // The harness reads no sheet, so the line number for the warning is set by hand.
  h.reader.line_number = 9;
  RouteRecord route{};
  std::string err;
  ASSERT_TRUE(read_route_list(&h.ctx, &route, &err));
  EXPECT_STREQ(route.route_text, "Sol;;;;");
  EXPECT_EQ(h.out.text(),
            "Name :Sol: 2\n"
            "Warning: line 9: JumpRoute row ends before column 4, read as an empty name\n"
            "JumpRoute loc 0 route :Sol;;;;: \n");
}

TEST(ReadRouteList, KeepsAtMost1023Characters) {
  // 204 names of four letters and one of 2 letters: 204 * 5 + 3 = 1023.
  std::string row = "JumpRoute,205";
  for (int i = 0; i < 204; ++i)
    row += ",abcd";
  std::string fits = row + ",ab\n";
  // One letter more makes 1020 + 4 = 1024.
  std::string over = row + ",abc\n";

  RowHarness h;
  h.start(fits);
  RouteRecord route{};
  std::string err;
  ASSERT_TRUE(read_route_list(&h.ctx, &route, &err));
  EXPECT_EQ(std::string(route.route_text).size(), 1023u);

  // The first reader has already used up its row, so the longer one gets a harness of its own.
  RowHarness h2;
  h2.start(over);
  h2.reader.line_number = 5;
  EXPECT_FALSE(read_route_list(&h2.ctx, &route, &err));
  EXPECT_EQ(err,
            "line 5: JumpRoute route list is longer than the 1023 characters a map file "
            "keeps");
}

TEST(ReadRouteList, AHugeCountWithoutNamesEndsAtTheTextLimit) {
  // Each missing name still adds a semicolon, so the loop stops on its 1024th pass, not after two
  // billion.
  RowHarness h;
  h.start("JumpRoute,2000000000\n");
  RouteRecord route{};
  std::string err;
  EXPECT_FALSE(read_route_list(&h.ctx, &route, &err));
  EXPECT_NE(err.find("longer than the 1023 characters"), std::string::npos);
}

TEST(JumpRouteRow, OnlyJumpRouteGivesTheTwentySixByteMap) {
  Baked b = bake("JumpRoute,0\n");
  EXPECT_EQ(b.status, 0);
  // The 16 bytes of an empty sheet's map and 10 for the list: 8, then the blank and its closing
  // zero.
  EXPECT_EQ(b.map, std::string("\0\0\0\0\0\0\0\x11\0\0\0\x11\0\0\0\x01\0\0\0\0\x80\0\0\x02\x20\0", 26));
  EXPECT_EQ(b.output,
            "Entity Size 360 Jump Size 360 All 360\n"
            "JumpRoute loc 0 route : : \n"
            "Entries 0\nMapbake Ent 0\nJumps 1 \nRoute : :\n");
}

TEST(JumpRouteRow, RouteEntriesFollowTableOrderWhicheverRowFilledThem) {
  Baked b = bake(
      "Center,C\n"
      "JumpRoute,1,First\n"
      "Lpoint,L,C,C,1,Second\n"
      "JumpRoute,-1\n");
  ASSERT_EQ(b.status, 0);
  // Skips the 4 bytes ahead of the entities and the records of the Center and the Lpoint.
  std::string block = b.map.substr(4 + 2 * kEntityRecordSize);
  // Each list takes 8 bytes and its text with a closing zero: "First;" 8 + 7 = 15, "Second;" 8 + 8
  // = 16. The count of -1 gives an empty text, which still takes 8 + 1 = 9.
  EXPECT_EQ(block, std::string("\0\0\0\x11\0\0\0\x11\0\0\0\x03"
                               "\0\0\0\0\x80\0\0\x07" "First;\0"
                               "\0\0\0\x01\x80\0\0\x08" "Second;\0"
                               "\0\0\0\0\x80\0\0\x01\0",
                               12 + 15 + 16 + 9));
}

}  // namespace
