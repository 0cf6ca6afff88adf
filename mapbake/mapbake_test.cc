/*
 * Bakes a golden fixture and sheets written out in the tests, and compares the exit status, the
 * printed lines and the bytes of the map and station files with what is expected. Three ways in
 * are covered: the whole run on main's arguments, the built executable started through the shell,
 * and a caller that feeds rows to RowBake itself. The fixture ties them together, as it must give
 * its golden map by each of them. Tests that loop over output failures remove the old map before
 * each case, so a map found afterwards is that case's own.
 */
#include "mapbake/mapbake.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/full_disk_test_util.h"
#include "mapbake/bake_test_util.h"
#include "common/line_reader.h"
#include "mapbake/map_tables.h"
#include "mapbake/stations.h"

namespace {

std::string testdata(const std::string& name) {
  return std::string(MAPBAKE_TESTDATA) + "/" + name;
}

// A function that returns a value cannot use ASSERT_TRUE, which returns void. A missing file is
// therefore noted as a failure and the test goes on to compare with whatever was read.
std::string golden(const std::string& name) {
  bool ok = false;
  std::string bytes = read_file_bytes(testdata(name), &ok);
  EXPECT_TRUE(ok) << "missing golden file " << name;
  return bytes;
}

// Comes before the usage text and before the open errors, but not before the answer to a lone
// "--help" or "--version".
const char kStartLine[] = "Entity Size 360 Jump Size 360 All 360\n";
const char kUsage[] =
    "Usage: mapbake <input spreadsheet name> <output map file name> <output station file "
    "name>\n";

// The fixture uses every row kind, a heading row, blank lines and CRLF ends.
TEST(Golden, FullSheetWithoutStationFile) {
  Baked b = bake(golden("full_sheet.csv"));
  ASSERT_EQ(b.status, 0);
  EXPECT_EQ(b.map, golden("full_sheet.map"));
  EXPECT_EQ(b.output, golden("full_sheet.out"));
  EXPECT_FALSE(b.has_stations);
}

// With a station file the map has a golden copy of its own: stations then go to that file and take
// no entity in the map.
TEST(Golden, FullSheetWithStationFile) {
  Baked b = bake(golden("full_sheet.csv"), true);
  ASSERT_EQ(b.status, 0);
  EXPECT_EQ(b.map, golden("full_sheet_stations.map"));
  EXPECT_EQ(b.stations, golden("full_sheet.ini"));
  EXPECT_EQ(b.output, golden("full_sheet_stations.out"));
}

TEST(Golden, WithoutAStreamForItsLinesTheFilesAreTheSame) {
  Baked b = bake(golden("full_sheet.csv"), true, true);
  ASSERT_EQ(b.status, 0);
  EXPECT_EQ(b.map, golden("full_sheet_stations.map"));
  EXPECT_EQ(b.stations, golden("full_sheet.ini"));
  EXPECT_EQ(b.output, "");
  // The quiet run must also end with the same status on a row whose parent, Nowhere, is named by
  // no row of the sheet.
  EXPECT_EQ(bake("Kind,Name\nPlanet,P,Nowhere,1,0,0,0,0,0,0,1\n", true, true).status,
            bake("Kind,Name\nPlanet,P,Nowhere,1,0,0,0,0,0,0,1\n", true).status);
}

// Both bakes run in one process, so state left over by the first, or bytes taken from memory that
// was not set, can show as a difference.
TEST(Golden, SameSheetSameBytes) {
  Baked first = bake(golden("full_sheet.csv"), true);
  Baked second = bake(golden("full_sheet.csv"), true);
  EXPECT_EQ(first.map, second.map);
  EXPECT_EQ(first.stations, second.stations);
  EXPECT_EQ(first.output, second.output);
}

TEST(Driver, ASheetWithoutRowsGivesTheSixteenByteMap) {
  Baked b = bake("Kind,Name\nnothing here\n");
  ASSERT_EQ(b.status, 0);
  // The length is given because the text holds zero bytes: built from the pointer alone, the
  // string would end before its first byte.
  EXPECT_EQ(b.map, std::string("\0\0\0\0\0\0\0\x11\0\0\0\x11\0\0\0\0", 16));
  EXPECT_EQ(b.output, std::string(kStartLine) + "Entries 0\nMapbake Ent 0\nJumps 0 \n");
}

TEST(Driver, AByteOrderMarkDoesNotHideTheFirstRow) {
  // The literal is split because a hex escape takes as many hex digits as follow it: joined, \xBF
  // would swallow the "Ce" of Center. Were the mark read as part of the row kind, the row would
  // not be known as a Center and the count would be 0.
  Baked b = bake("\xEF\xBB\xBF" "Center,Sol_center\n");
  ASSERT_EQ(b.status, 0);
  EXPECT_EQ(baked_entity_count(b), 1);
}

TEST(Driver, WrongArgumentCountsPrintUsage) {
  // A run takes a sheet and a map, with or without a station file, so argc 3 and 4 are the good
  // counts. The array has five entries to cover the largest count tried.
  for (int argc : {1, 2, 5}) {
    const char* argv[] = {"mapbake", "a.csv", "b.map", "c.ini", "d"};
    CapturedOutput out;
    EXPECT_EQ(run_mapbake(argc, argv, out.file), 1);
    EXPECT_EQ(out.text(), std::string(kStartLine) + kUsage);
  }
}

// Alone, "--help" and "--version" answer without the start-up line; beside
// a second name each is the system sheet's file name like any other.
TEST(Driver, HelpAndVersionOnlyAsTheOneArgument) {
  // The output is matched by its start, since the version line goes on after the text given here.
  struct Case {
    std::vector<const char*> argv;
    int status;
    std::string output_start;
  };
  const Case cases[] = {
      {{"mapbake", "--help"}, 0, kUsage},
      {{"mapbake", "--version"}, 0, "mapbake (starmap_pipeline) "},
      {{"mapbake", "--help", "no_such_folder/a.map"}, 1,
       std::string(kStartLine) + "Error: trying to open input file --help\n"},
      {{"mapbake", "--version", "no_such_folder/a.map", "no_such_folder/a.ini"}, 1,
       std::string(kStartLine) + "Error: trying to open input file --version\n"},
  };
  for (const Case& c : cases) {
    CapturedOutput out;
    EXPECT_EQ(run_mapbake(static_cast<int>(c.argv.size()), c.argv.data(), out.file), c.status);
    std::string text = out.text();
    // On a text shorter than expected substr gives what there is, so the comparison fails with a
    // message instead of throwing.
    EXPECT_EQ(text.substr(0, c.output_start.size()), c.output_start) << c.argv[1];
  }
}

// An input that cannot be opened, or an output that cannot be created,
// stops the run with its error line; the other output is either never
// begun or complete.
TEST(Driver, OpenFailuresStopWithTheirErrorLine) {
  ScratchDir dir;
  std::string sheet = dir.file("s.csv");
  write_file_bytes(sheet, "Center,C\nStation,S,C,1,0,0,1,0,0,0,0,1,2,3,4\n");
  std::string missing = dir.file("missing.csv");
  std::string no_dir = dir.file("no/such/folder/out");
  std::string plain_file = dir.file("plain");
  write_file_bytes(plain_file, "x");
  // A path that goes on below a regular file cannot be opened, even though its first part exists.
  std::string under_file = plain_file + "/out";
  std::string folder = dir.path.string();
  std::string map = dir.file("m.map");
  std::string ini = dir.file("m.ini");
  const std::string map_error = "Error: trying to open output file ";
  const std::string ini_error = "Error: trying to open output station file ";
  // The two flags speak of m.map and m.ini, the usual names, even in a case that passes another
  // path for that output.
  struct Case {
    const char* what;
    std::string in, map, ini, error;  // error: the last line printed
    bool map_exists, ini_exists;
  };
  // The cases fix the order of the work: the sheet is opened first, then the station file, and the
  // map last. So a station file that cannot be made leaves no map, while a map that cannot be made
  // finds the station file already written.
  const Case cases[] = {
      {"input missing", missing, map, ini, "Error: trying to open input file " + missing + "\n",
       false, false},
      {"station file in a missing folder", sheet, map, no_dir, ini_error + no_dir + "\n", false,
       false},
      {"station file under a regular file", sheet, map, under_file, ini_error + under_file + "\n",
       false, false},
      {"station file is a folder", sheet, map, folder, ini_error + folder + "\n", false, false},
      {"map in a missing folder", sheet, no_dir, ini, map_error + no_dir + "\n", false, true},
      {"map under a regular file", sheet, under_file, ini, map_error + under_file + "\n", false,
       true},
      {"map is a folder", sheet, folder, ini, map_error + folder + "\n", false, true},
  };
  for (const Case& c : cases) {
    // The cases share these two names. Without the removal, the m.ini left by "map in a missing
    // folder" would satisfy the next case's check whether or not that run wrote one.
    std::remove(map.c_str());
    std::remove(ini.c_str());
    const char* argv[] = {"mapbake", c.in.c_str(), c.map.c_str(), c.ini.c_str()};
    CapturedOutput out;
    EXPECT_EQ(run_mapbake(4, argv, out.file), 1) << c.what;
    std::string text = out.text();
    // Sizes are unsigned: with a text shorter than the error, the subtraction below would wrap and
    // substr would throw, ending the test without a useful message.
    ASSERT_GE(text.size(), c.error.size()) << c.what;
    EXPECT_EQ(text.substr(text.size() - c.error.size()), c.error) << c.what;
    EXPECT_EQ(file_exists(map), c.map_exists) << c.what;
    EXPECT_EQ(file_exists(ini), c.ini_exists) << c.what;
    // The failed open below this file must not have emptied or changed it.
    EXPECT_EQ(read_file_bytes(plain_file), "x") << c.what;
    // After a failed map open the station file is complete.
    if (c.ini_exists) {
      EXPECT_NE(read_text_file(ini).find("defense_type[0]=\"5\"\n\n\n"), std::string::npos)
          << c.what;
    }
  }
}

// A folder opens for reading on POSIX, but reading it fails: that is an
// error, not an empty sheet that gives an empty map. Windows opens no folder.
TEST(Driver, AnUnreadableSheetIsAnErrorNotAnEmptySheet) {
  ScratchDir dir;
  std::string folder = dir.file("sheets");
  std::filesystem::create_directory(folder);
  std::string map = dir.file("m.map");
  std::string ini = dir.file("m.ini");
  const char* argv[] = {"mapbake", folder.c_str(), map.c_str(), ini.c_str()};
  CapturedOutput out;
  EXPECT_EQ(run_mapbake(4, argv, out.file), 1);
#ifdef _WIN32
  EXPECT_EQ(out.text(), std::string(kStartLine) + "Error: trying to open input file " + folder +
                            "\n");
  EXPECT_FALSE(file_exists(ini));
#else
  EXPECT_EQ(out.text(), std::string(kStartLine) + "Error: trying to read input file " + folder +
                            "\n");
  // The station file is begun before reading the sheet fails, so it holds its header and no
  // station.
  EXPECT_EQ(read_text_file(ini), kStationFileHeader);
#endif
  EXPECT_FALSE(file_exists(map));
}

// `row` must bring its own line feed, as nothing is put between the copies.
std::string rows(int count, const std::string& row) {
  std::string s;
  for (int i = 0; i < count; ++i)
    s += row;
  return s;
}

// Writes that fail as on a full disk are reported, and no map file that
// could pass for a good one is left behind.
TEST(Driver, WriteFailuresAreReportedAndLeaveNoMapFile) {
  SKIP_UNLESS_FILE_SIZE_LIMIT();
  ScratchDir dir;
  std::string full_sheet = testdata("full_sheet.csv");
  std::string stations = dir.file("stations.csv");
  // With a station file the twenty stations take no entity, hence "Entries 1" below for the one
  // Center, while their text takes the station file past 512 bytes.
  write_file_bytes(stations, "Center,C\n" + rows(20, "Station,S,C,1,0,0,1,0,0,0,0,1,2,3,4\n"));
  std::string map = dir.file("m.map");
  std::string ini = dir.file("m.ini");
  // `args` holds what follows the program name: two names leave out the station file, three ask
  // for one.
  struct Case {
    const char* what;
    std::vector<std::string> args;
    long limit;          // bytes each file may hold
    std::string output;  // printed before the error line
    std::string error;   // the last line printed
  };
  const Case cases[] = {
      {"the fixture's map is larger than the limit", {full_sheet, map}, 512,
       golden("full_sheet.out"), "Error: writing output file " + map + "\n"},
      {"a full device: not one byte fits", {full_sheet, map}, 0, golden("full_sheet.out"),
       "Error: writing output file " + map + "\n"},
      // The station file fails first: the map file is not written at all.
      {"the station file is larger than the limit", {stations, map, ini}, 512, "",
       "Entries 1\nError: writing output station file " + ini + "\n"},
  };
  for (const Case& c : cases) {
    std::remove(map.c_str());
    // The pointers lead into the strings of `c.args`, which live as long as `cases` and so outlast
    // the run.
    std::vector<const char*> argv = {"mapbake"};
    for (const std::string& a : c.args)
      argv.push_back(a.c_str());
    LimitedRun r = run_with_file_size_limit(c.limit, [&](std::FILE* out) {
      return run_mapbake(static_cast<int>(argv.size()), argv.data(), out);
    });
    EXPECT_EQ(r.status, 1) << c.what;
    // An empty `output` means that the case fixes just the end of the text; otherwise the whole
    // text must match, so an additional line would fail it.
    if (!c.output.empty()) {
      EXPECT_EQ(r.output, c.output + c.error) << c.what;
    } else {
      ASSERT_GE(r.output.size(), c.error.size()) << c.what << "\n" << r.output;
      EXPECT_EQ(r.output.substr(r.output.size() - c.error.size()), c.error) << c.what;
    }
    EXPECT_FALSE(file_exists(map)) << c.what;
  }
}

// Sheets at the tables' bounds work; one row more stops the run.
TEST(Limits, EntityTableHoldsExactly1000Records) {
  Baked full = bake(rows(1000, "Center,C\n"));
  EXPECT_EQ(full.status, 0);
  EXPECT_EQ(baked_entity_count(full), 1000);
  // 360 bytes for each entity beside the 16 that an empty sheet gives: 360,016 in all.
  EXPECT_EQ(full.map.size(), 4u + 360u * 1000u + 12u);

  Baked over = bake(rows(1000, "Center,C\n") + "JumpRoute,0\nGunstar\nStar,S,C,1\n");
  EXPECT_EQ(over.status, 1);
  EXPECT_FALSE(over.has_map);
  EXPECT_NE(over.output.find("Error: line 1003: Star row would be entity 1001, more than the "
                             "1000 entities a map file holds\n"),
            std::string::npos);

  // With a station file, stations take no entity: they still work at 1000.
  Baked stations = bake(rows(1000, "Center,C\n") + "Station,S,C,1,0,0,1,0,0,0,0,1,2,3,4\n", true);
  EXPECT_EQ(stations.status, 0);
  EXPECT_NE(stations.stations.find("name[0]=\"S\""), std::string::npos);
}

TEST(Limits, RouteTableHoldsExactly100Lists) {
  // Lpoint and JumpRoute rows share one table of route lists: 99 of the one and one of the other
  // fill it.
  Baked full = bake("Center,C\n" + rows(99, "JumpRoute,1,R\n") + "Lpoint,L,C,C,0\n");
  EXPECT_EQ(full.status, 0);
  Baked over = bake("Center,C\n" + rows(100, "JumpRoute,1,R\n") + "Lpoint,L,C,C,0\n");
  EXPECT_EQ(over.status, 1);
  EXPECT_FALSE(over.has_map);
  EXPECT_NE(over.output.find("Error: line 102: Lpoint row would be route list 101, more than "
                             "the 100 route lists a map file holds\n"),
            std::string::npos);
}

TEST(Limits, ARouteTextOverTheLimitStopsTheRun) {
  // A name too long for its buffer is cut and the bake goes on, unlike a list too long for its
  // text. The second row shows that later rows are still read.
  Baked b = bake("JumpRoute,1," + std::string(600, 'a') + "\nJumpRoute,3,a,b,c\n");
  EXPECT_EQ(b.status, 0);  // the 600-character name is cut to 511
  EXPECT_NE(b.output.find("Route :" + std::string(511, 'a') + ";:"), std::string::npos);
  // The first name and its semicolon take 512 characters; the second would make 512 + 511 + 1 =
  // 1024, one more than the 1023 kept. The run stops there, before "c" is reached.
  Baked over = bake("JumpRoute,3," + std::string(511, 'a') + "," + std::string(511, 'b') +
                    ",c\n");
  EXPECT_EQ(over.status, 1);
  EXPECT_FALSE(over.has_map);
}

// The process boundary: exit statuses of the real program.
TEST(Program, ExitStatusIsZeroOnSuccessAndOneOnError) {
  ScratchDir dir;
  std::string map = dir.file("m.map");
  std::string ok = std::string(MAPBAKE_BINARY) + " " + testdata("full_sheet.csv") + " " + map +
                   " > " + dir.file("out.txt");
  int status = std::system(ok.c_str());
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_file_bytes(map), golden("full_sheet.map"));
  std::string bad = std::string(MAPBAKE_BINARY) + " only_one > " + dir.file("out2.txt");
  status = std::system(bad.c_str());
  // On POSIX std::system returns a wait status, in which an exit status of 1 does not read as 1,
  // so the test asks just for a value other than zero.
  EXPECT_NE(status, 0);
  EXPECT_EQ(read_text_file(dir.file("out2.txt")), std::string(kStartLine) + kUsage);
}

}  // namespace

namespace {

// A sheet baked from its rows fed one at a time, as a caller that walks
// the sheet itself feeds them, into `tables` as they stand.
struct RowBaked {
  bool ok = false;
  // When `ok` is false, `err` has the reason and `map` is empty, but `stations` and `output` still
  // hold what was written before the bake stopped.
  std::string map, stations, output, err;
};

// The calls must come in this order: start, the rows from first to last, finish. The tables are
// not cleared here, because emptying them is the work of start_row_bake, and a test relies on that
// by passing used ones.
RowBaked bake_rows(const std::string& sheet, MapTables* tables) {
  CapturedOutput stations, out;
  // A RowBake has a whole line buffer inside it, so it is kept off the stack, where another such
  // buffer already stands below.
  std::unique_ptr<RowBake> b(new RowBake);
  start_row_bake(b.get(), sheet.data(), sheet.size(), "sheet.csv", stations.file, out.file,
                 tables);
  LineReader lines;
  read_lines_from_text(&lines, sheet.data(), sheet.size());
  char line[kLineBufferSize];
  // Rows are fed to the end even after one has stopped the bake. RowBake remembers the failure and
  // lets the later rows pass, so the loop needs no check of its own.
  while (read_sheet_line(&lines, line))
    bake_row(b.get(), line, lines.line_number);
  RowBaked r;
  r.ok = finish_row_bake(b.get(), &r.map, &r.err);
  std::fflush(stations.file);
  r.stations = stations.text();
  r.output = out.text();
  return r;
}

}  // namespace

// bake_rows hands over a station stream, so the goldens to match are those made with a station
// file. Equal output also means that the progress lines come in the same order by both ways.
TEST(RowBake, RowsFedOneAtATimeGiveTheFilesAndLinesOfTheProgram) {
  std::unique_ptr<MapTables> tables(new MapTables());
  RowBaked r = bake_rows(golden("full_sheet.csv"), tables.get());
  ASSERT_TRUE(r.ok) << r.err;
  EXPECT_EQ(r.map, golden("full_sheet_stations.map"));
  EXPECT_EQ(r.stations, golden("full_sheet.ini"));
  EXPECT_EQ(r.output, golden("full_sheet_stations.out"));
}

// Tables are kept from one sheet to the next: what a bigger sheet left in
// them shows in no later sheet's bytes.
TEST(RowBake, TablesThatHeldABiggerSheetBakeTheSameBytes) {
  const std::string small = "Center,C\nStar,S,C,1,2,3,0,0,1,1,1,4\nJumpRoute,1,Elsewhere\n";
  std::unique_ptr<MapTables> fresh(new MapTables());
  RowBaked alone = bake_rows(small, fresh.get());
  ASSERT_TRUE(alone.ok) << alone.err;
  std::unique_ptr<MapTables> used(new MapTables());
  // If the bigger sheet failed to bake, the tables might hold little of it and the comparison
  // below would prove nothing.
  ASSERT_TRUE(bake_rows(golden("full_sheet.csv"), used.get()).ok);
  RowBaked after = bake_rows(small, used.get());
  EXPECT_EQ(after.map, alone.map);
  EXPECT_EQ(after.stations, alone.stations);
  EXPECT_EQ(after.output, alone.output);
  // Ties the row-fed result to a whole run on the same sheet, so that two equally wrong row-fed
  // maps cannot pass.
  EXPECT_EQ(bake(small, true).map, alone.map);
}

TEST(RowBake, StopsAtTheRowThatStopsTheProgramWithItsError) {
  std::unique_ptr<MapTables> tables(new MapTables());
  RowBaked over =
      bake_rows(rows(1000, "Center,C\n") + "JumpRoute,0\nGunstar\nStar,S,C,1\nStar,T\n",
                tables.get());
  EXPECT_FALSE(over.ok);
  EXPECT_EQ(over.err,
            "line 1003: Star row would be entity 1001, more than the 1000 entities a map file "
            "holds");
  EXPECT_EQ(over.map, "");
  // The tables come straight from a bake that failed with 1000 entities in them. The sheet is
  // refused for its first two bytes, the UTF-16 mark, so the message names the sheet and no line.
  // The length 6 keeps the zero bytes in the string.
  RowBaked utf16 = bake_rows(std::string("\xFF\xFE" "C\0e\0", 6), tables.get());
  EXPECT_FALSE(utf16.ok);
  EXPECT_EQ(utf16.err, "sheet.csv is UTF-16 text; save it as CSV in UTF-8");
}
