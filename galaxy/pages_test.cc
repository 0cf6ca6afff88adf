#include "galaxy/pages.h"

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "common/test_util.h"
#include "galaxy/build.h"
#include "galaxy/galaxy_map.h"
#include "galaxy/picture_data.h"

namespace fs = std::filesystem;

namespace {

// Alpha and Beta link both ways, Beta runs one way to Gamma, Gamma to a
// system the galaxy does not hold.
const char kDesign[] =
    "Kind,Name,Station type,Faction\n"
    "Center,Alpha\n"
    "Star,Alpha Star\n"
    "Planet,Alpha I\n"
    "Station,Alpha Dock,Shipyard,Solvane\n"
    "Lpoint,Alpha Gate,Alpha Star,Alpha I,1,Beta\n"
    "Center,Beta\n"
    "Star,Beta Star\n"
    "Planet,Beta I\n"
    "Lpoint,Beta Gate,Beta Star,Beta I,2,Alpha,Gamma\n"
    "Center,Gamma\n"
    "Star,Gamma Star\n"
    "Giant,Gamma I\n"
    "Lpoint,Gamma Gate,Gamma Star,Gamma I,1,Nowhere\n";

TEST(GalaxyMap, TellsTheThreeKindsOfRouteApart) {
  std::vector<galaxy::MapSystem> systems = {
      {"Alpha", 2, 1, {"Beta"}, "index.html#system-1", galaxy::map_node_id(0)},
      {"Beta", 1, 0, {"Alpha", "Gamma"}, "", ""},
      {"Gamma \"G\"", 1, 0, {"Nowhere"}, "", ""},
  };
  systems[1].routes.push_back("Gamma \"G\"");
  std::string dot = galaxy::galaxy_dot(systems);
  for (const char* part :
       {"\"Alpha\" -> \"Beta\" [dir=none]", "\"Beta\" -> \"Gamma \\\"G\\\"\" [style=dashed",
        "\"Gamma \\\"G\\\"\" -> \"?Nowhere\" [style=dotted", "\"?Nowhere\" [label=\"Nowhere",
        "\"Alpha\" [label=\"Alpha\"+\"\\n2 bodies, 1 station\"", "URL=\"index.html#system-1\""})
    EXPECT_NE(dot.find(part), std::string::npos) << part << "\n" << dot;
  // The legend stands beside the map on the page.
  std::string legend = galaxy::galaxy_map_legend_html();
  for (const char* part : {"two-way route", "one-way route", "route to no system", "#8890aa",
                           "stroke-dasharray=\"5,2\"", "stroke-dasharray=\"1,5\""})
    EXPECT_NE(legend.find(part), std::string::npos) << part << "\n" << legend;
  EXPECT_EQ(dot.find("\"Beta\" -> \"Alpha\""), std::string::npos) << "a two-way route twice";
  EXPECT_EQ(galaxy::galaxy_dot(systems), dot);

  std::string svg, err;
  ASSERT_TRUE(galaxy::render_dot_svg(dot, &svg, &err)) << err;
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_NE(svg.find("href=\"index.html#system-1\""), std::string::npos);
  // The node's id, by which the index marks a system on the map.
  EXPECT_NE(svg.find("<g id=\"map1\" class=\"node\">"), std::string::npos);
  EXPECT_NE(svg.find(">2 bodies, 1 station</text>"), std::string::npos);
  EXPECT_FALSE(galaxy::render_dot_svg("digraph {", &svg, &err));
}

struct Built {
  ScratchDir dir;
  galaxy::BuildOptions opt;
  galaxy::BuildReport report;
  CapturedOutput out, err;
  Built() {
    opt.design_sheet = dir.file("design.csv");
    opt.out_dir = dir.file("out");
    opt.progress = false;
    write_file_bytes(opt.design_sheet, kDesign);
  }
  int build() { return galaxy::build_galaxy(opt, out.file, err.file, &report); }
  // Joined as the build joins its paths, so messages name them alike.
  std::string path(const std::string& name) { return (fs::path(opt.out_dir) / name).string(); }
  bool wrote(const std::string& name) {
    return std::count(report.written.begin(), report.written.end(),
                      (fs::path(opt.out_dir) / name).string()) > 0;
  }
};

// The part keys pages_key gives beside the pages' key are those the parts
// are written under when none is given: a build takes them from there.
TEST(GalaxyPages, PartKeysFromThePagesKeyAreThePartsOwn) {
  std::vector<galaxy::PageSystem> systems(5);
  systems[0].name = "Bare";
  systems[1].name = "Mapped";
  systems[1].has_map = true;
  systems[1].map = {3, 2, 9, 1, {"Bare", "Nowhere"}};
  systems[2] = systems[1];
  systems[2].name = "Found";
  systems[2].findings = {"Found.csv:4:2: warning: a finding"};
  systems[2].notices = {"an edit kept"};
  systems[2].edit_kept = true;
  systems[3] = systems[1];
  systems[3].name = "Pictured";
  systems[3].has_picture = true;
  systems[3].objects = galaxy::hash_of("objects");
  systems[4] = systems[3];
  systems[4].name = "Caf\xC3\xA9 & Co";  // a name Windows can hold as a file name
  std::vector<galaxy::Hash> keys;
  EXPECT_EQ(galaxy::pages_key(systems, &keys), galaxy::pages_key(systems));
  ASSERT_EQ(keys.size(), systems.size());
  ScratchDir dir;
  fs::create_directories(dir.file("out"));
  CapturedOutput err;
  galaxy::BuildReport report;
  std::vector<galaxy::PageFile> standing;
  galaxy::PagePartKeys parts;
  galaxy::write_galaxy_pages(systems, dir.file("out"), galaxy::Hash(), galaxy::PagePartsBefore(),
                             galaxy::WriteFault(), err.file, &report, &standing, &parts);
  ASSERT_EQ(report.errors, 0) << err.text();
  ASSERT_EQ(parts.systems.size(), systems.size());
  for (std::size_t i = 0; i < systems.size(); ++i) {
    EXPECT_EQ(parts.systems[i], keys[i]) << systems[i].name;
    for (std::size_t j = 0; j < i; ++j)
      EXPECT_NE(keys[i], keys[j]) << systems[i].name << " and " << systems[j].name;
  }
}

TEST(GalaxyPages, DrawsEverySystemAndRedrawsOnlyWhatChanged) {
  Built b;
  ASSERT_EQ(b.build(), 0) << b.err.text();
  for (const char* name :
       {"Alpha.svg", "Beta.svg", "Gamma.svg", "Alpha.objects.js", "galaxy.svg", "galaxy.dot",
        "index.html", "systems/Alpha.html", "systems/Beta.html", "systems/Gamma.html",
        "systems/Alpha.data.js", "systems/style.css", "systems/page.js", "systems/map.js",
        "systems/search.js"})
    EXPECT_TRUE(b.wrote(name)) << name;
  // The index links each system by its fragment, which the page opens;
  // the map (loaded by the index) links each system's own page.
  std::string index = read_file_bytes(b.path("index.html"));
  EXPECT_NE(index.find("id=\"system-3\" class=\"w\"><a href=\"#Gamma\""), std::string::npos)
      << index;
  std::string map = read_file_bytes(b.path("systems/map.js"));
  EXPECT_NE(map.find("xlink:href=\\\"systems/Alpha.html\\\""), std::string::npos);
  EXPECT_NE(map.find("id=\\\"map1\\\""), std::string::npos);
  EXPECT_EQ(index.find("http"), std::string::npos);  // nothing from the network
  // Beta and Gamma have warnings: their nodes are marked on the map.
  EXPECT_NE(index.find(":is(#map2,#map3) :is(path,polygon){stroke:var(--warning)"),
            std::string::npos);
  // The map's legend is a page element, readable however small the map is drawn.
  std::size_t legend = index.find("<div class=\"map-legend\"");
  ASSERT_NE(legend, std::string::npos);
  EXPECT_LT(legend, index.find(" id=\"map-view\""));
  // Findings and pictures are on the systems' pages, not in the index.
  EXPECT_EQ(index.find("names no system"), std::string::npos);
  EXPECT_EQ(index.find(".svg\""), std::string::npos);
  std::string alpha = read_file_bytes(b.path("systems/Alpha.html"));
  EXPECT_NE(alpha.find("data-src=\"../Alpha.svg\""), std::string::npos);
  EXPECT_NE(alpha.find("href=\"../index.html#Alpha\""), std::string::npos);
  EXPECT_NE(alpha.find("<script src=\"page.js\">"), std::string::npos);
  EXPECT_NE(alpha.find("<script src=\"../Alpha.objects.js\">"), std::string::npos);
  EXPECT_EQ(alpha.find("http"), std::string::npos);
  // The objects of Alpha's picture: a station of the map with its type,
  // faction, parent and orbit, by their keywords.
  std::string objects = read_file_bytes(b.path("Alpha.objects.js"));
  EXPECT_NE(objects.find(
                "[\"Alpha Dock\",\"station\",\"21 (Shipyard)\",\"1 (Solvane)\",\"Alpha I\""),
            std::string::npos)
      << objects;
  std::vector<std::string> names;
  ASSERT_TRUE(galaxy::picture_data_names(objects, &names));
  EXPECT_NE(std::find(names.begin(), names.end(), "Alpha Dock"), names.end());
  EXPECT_NE(read_file_bytes(b.path("systems/search.js")).find("\"Alpha Dock\""),
            std::string::npos);
  EXPECT_NE(
      read_file_bytes(b.path("systems/Gamma.data.js")).find("names no system of the galaxy"),
      std::string::npos);
  EXPECT_NE(read_file_bytes(b.path("systems/Gamma.html")).find("names no system of the galaxy"),
            std::string::npos);
  EXPECT_NE(read_file_bytes(b.path("systems/Beta.html")).find("runs one way"), std::string::npos);

  ASSERT_EQ(b.build(), 0) << b.err.text();
  EXPECT_TRUE(b.report.written.empty());

  // A hand edit of Beta's sheet: a station in its station file, so its picture
  // and page are made again; Alpha's stay as they were.
  std::string sheet = read_file_bytes(b.path("Beta.csv"));
  write_file_bytes(b.path("Beta.csv"), sheet + "Station,Beta Dock,Beta I,1,0,0,1,0,0,0,0,0,2,1,1,\n");
  ASSERT_EQ(b.build(), 0) << b.err.text();
  EXPECT_TRUE(b.wrote("Beta.ini"));  // stations go to the station file
  EXPECT_TRUE(b.wrote("Beta.svg"));
  EXPECT_TRUE(b.wrote("systems/Beta.html"));
  EXPECT_FALSE(b.wrote("Alpha.svg"));
  EXPECT_FALSE(b.wrote("systems/Alpha.html"));
  EXPECT_NE(read_file_bytes(b.path("Beta.svg")).find(">Beta Dock<"), std::string::npos);
}

// search.js is made again from the objects files of the systems whose
// pictures changed alone, the other lines taken as they stand; an edit
// that leaves every name as it was leaves the file alone.
TEST(GalaxyPages, SearchTakesTheNamesOfTheChangedSystemsAlone) {
  Built b;
  ASSERT_EQ(b.build(), 0) << b.err.text();
  std::string beta = read_file_bytes(b.path("Beta.csv"));
  write_file_bytes(b.path("Beta.csv"), beta + "Station,Beta Dock,Beta I,1,0,0,1,0,0,0,0,0,2,1,1,\n");
  ASSERT_EQ(b.build(), 0) << b.err.text();
  ASSERT_TRUE(b.wrote("systems/search.js"));
  std::string search = read_file_bytes(b.path("systems/search.js"));
  EXPECT_NE(search.find("\"Beta Dock\""), std::string::npos) << search;
  EXPECT_NE(search.find("\"Alpha Dock\""), std::string::npos) << search;
  // As a build that reads every objects file makes it.
  fs::remove(b.path("systems/search.js"));
  ASSERT_EQ(b.build(), 0) << b.err.text();
  EXPECT_EQ(read_file_bytes(b.path("systems/search.js")), search);

  // The station moved: a new picture, the same names.
  std::string moved = beta + "Station,Beta Dock,Beta I,2,0,0,1,0,0,0,0,0,2,1,1,\n";
  write_file_bytes(b.path("Beta.csv"), moved);
  ASSERT_EQ(b.build(), 0) << b.err.text();
  EXPECT_TRUE(b.wrote("Beta.objects.js"));
  EXPECT_FALSE(b.wrote("systems/search.js"));
  EXPECT_EQ(read_file_bytes(b.path("systems/search.js")), search);

  // A search.js changed behind the build's back, within its lines, is not
  // taken up once the folder shows a change.
  std::string broken = search;
  broken.replace(broken.find("\"Alpha Dock\""), 12, "\"Alpha Dick\"");
  write_file_bytes(b.path("systems/search.js.tmp"), broken);
  fs::rename(b.path("systems/search.js.tmp"), b.path("systems/search.js"));
  write_file_bytes(b.path("Beta.csv"), beta);
  ASSERT_EQ(b.build(), 0) << b.err.text();
  std::string undone = read_file_bytes(b.path("systems/search.js"));
  EXPECT_NE(undone.find("\"Alpha Dock\""), std::string::npos) << undone;
  EXPECT_EQ(undone.find("\"Beta Dock\""), std::string::npos) << undone;
}

// galaxy.dot and index.html are kept by the keys galaxy.lock records of
// what they were made from, but only while their stamps show them as
// written: a file changed behind the build's back, even at its size, is
// made again.
TEST(GalaxyPages, TheGraphAndIndexKeptByTheirKeysAreMadeAgainOnceChanged) {
  Built b;
  ASSERT_EQ(b.build(), 0) << b.err.text();
  std::string dot = read_file_bytes(b.path("galaxy.dot"));
  std::string lock = read_file_bytes(b.path("galaxy.lock"));
  EXPECT_NE(lock.find("\"page_graph\": \"fnv1a64:"), std::string::npos) << lock;
  EXPECT_NE(lock.find("\"page_index\": \"fnv1a64:"), std::string::npos) << lock;

  // A kept edit of Beta's sheet marks its line in the index; its map, and
  // so the graph, stay as they were.
  write_file_bytes(b.path("Beta.csv"), read_file_bytes(b.path("Beta.csv")) + "\n");
  ASSERT_EQ(b.build(), 0) << b.err.text();
  EXPECT_TRUE(b.wrote("index.html"));
  EXPECT_FALSE(b.wrote("galaxy.dot"));
  EXPECT_FALSE(b.wrote("galaxy.svg"));
  std::string index = read_file_bytes(b.path("index.html"));
  EXPECT_NE(index.find("id=\"system-2\" class=\"w k\""), std::string::npos) << index;

  write_file_bytes(b.path("galaxy.dot"), std::string(dot.size(), ' '));
  write_file_bytes(b.path("index.html"), std::string(index.size(), ' '));
  ASSERT_EQ(b.build(), 0) << b.err.text();
  EXPECT_TRUE(b.wrote("galaxy.dot"));
  EXPECT_TRUE(b.wrote("index.html"));
  EXPECT_EQ(read_file_bytes(b.path("galaxy.dot")), dot);
  EXPECT_EQ(read_file_bytes(b.path("index.html")), index);
  ASSERT_EQ(b.build(), 0) << b.err.text();
  EXPECT_TRUE(b.report.written.empty());
}

// A page write that an interrupted build left behind is cleared; a systems
// folder that cannot be made is an error, and a missing one is made again.
TEST(GalaxyPages, ClearsLeftoversAndMakesAMissingFolderAgain) {
  Built b;
  ASSERT_EQ(b.build(), 0) << b.err.text();
  fs::remove_all(b.path("systems"));
  write_file_bytes(b.path("systems"), "");  // not a folder: an error, not a crash
  EXPECT_EQ(b.build(), 1);
  EXPECT_NE(b.err.text().find("Error: " + b.path("systems") + " is not a folder of its own"),
            std::string::npos)
      << b.err.text();
  fs::remove(b.path("systems"));
  ASSERT_EQ(b.build(), 0) << b.err.text();
  EXPECT_TRUE(b.wrote("systems/Alpha.html"));

  std::string leftover = b.path("systems/.Alpha.html.galaxy-tmp");
  write_file_bytes(leftover, "half a page");
  fs::remove(b.path("index.html"));
  ASSERT_EQ(b.build(), 0) << b.err.text();
  EXPECT_FALSE(fs::exists(leftover));
  EXPECT_TRUE(b.wrote("index.html"));

  // A system that is gone takes its page with it.
  std::string design = kDesign;
  write_file_bytes(b.opt.design_sheet, design.substr(0, design.find("Center,Gamma")));
  b.build();
  EXPECT_FALSE(fs::exists(b.path("systems/Gamma.html"))) << b.err.text();
  EXPECT_TRUE(fs::exists(b.path("systems/Beta.html")));
}

}  // namespace
