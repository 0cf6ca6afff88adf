// The three listings over maps the reader accepts, however odd: random
// damage to a good file, and every single changed byte.
#include <string>

#include <gtest/gtest.h>

#include "mapdump/dump_test_util.h"
#include "mapdump/json_dump.h"
#include "mapdump/svg_dump.h"
#include "mapdump/text_dump.h"

using mapfile::MapContents;

namespace {

void show_all_ways(const MapContents& map) {
  std::string text, json, svg;
  dump_text(map, &text);
  dump_json(map, &json);
  dump_svg(map, "x", &svg);
  EXPECT_FALSE(text.empty());
}

TEST(DamagedMap, EveryListingTakesWhatTheReaderAccepts) {
  int shown = 0;
  for_each_damaged_copy(full_sheet_map(), [&](const std::string& bytes) {
    MapContents map;
    std::string err;
    if (parse_bytes(bytes, &map, &err)) {
      show_all_ways(map);
      ++shown;
    }
  });
  EXPECT_GT(shown, 100);  // some damage is legal: names, positions, codes
}

// Every byte of a good file is either shown in the listing or checked:
// change any one byte and the file is refused or its listing changes. So
// a diff of two listings shows every change between two map files.
TEST(DamagedMap, EveryByteIsShownOrChecked) {
  const std::string good = tarsis_map();
  MapContents map;
  std::string err;
  ASSERT_TRUE(parse_bytes(good, &map, &err)) << err;
  std::string listing;
  dump_text(map, &listing);
  for (std::size_t i = 0; i < good.size(); ++i) {
    for (unsigned char flip : {0x01, 0x80}) {
      std::string bytes = good;
      bytes[i] = static_cast<char>(bytes[i] ^ flip);
      MapContents changed;
      if (!parse_bytes(bytes, &changed, &err))
        continue;
      std::string other;
      dump_text(changed, &other);
      EXPECT_NE(other, listing) << "byte " << i << " flipped by " << int{flip};
    }
  }
}

}  // namespace
