// The galaxy harness builds in the memory folder; what it finds there
// holds of builds on disk only if a build in memory does what one on disk
// does. So the same design sheet is built into both, edited alike between
// builds, and each build must leave the same files with the same bytes and
// record the same ones in galaxy.lock.
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "common/test_files.h"
#include "common/test_util.h"
#include "fuzz/memory_files.h"
#include "galaxy/build.h"
#include "galaxy/file_layer.h"
#include "galaxy/manifest.h"

namespace {

using Tree = std::map<std::string, std::string>;  // file path under the folder: bytes

// Every file under `dir`, through the layer in use.
void read_tree(const std::string& dir, const std::string& under, Tree* tree) {
  std::vector<galaxy::FolderEntry> entries;
  galaxy::file_layer().list(dir, [&](const galaxy::FolderEntry& e) { entries.push_back(e); });
  for (const galaxy::FolderEntry& e : entries) {
    std::string path = dir + "/" + e.name;
    if (!e.regular) {
      read_tree(path, under + e.name + "/", tree);
      continue;
    }
    std::string bytes;
    EXPECT_TRUE(galaxy::file_layer().read(path, &bytes)) << path;
    (*tree)[under + e.name] = bytes;
  }
}

// What a build left: its status, the files written (names under `out`),
// every file's bytes but galaxy.lock's (it holds times), and the hashes
// galaxy.lock records.
struct Outcome {
  int status = -1;
  std::vector<std::string> written;
  Tree files;
  std::map<std::string, std::string> recorded;
  std::string lines;  // what it printed, to show when they differ
};

Outcome build(const std::string& design, const std::string& out) {
  galaxy::BuildOptions opt;
  opt.design_sheet = design;
  opt.out_dir = out;
  opt.progress = false;
  opt.jobs = 2;
  std::FILE* sink = std::tmpfile();
  galaxy::BuildReport report;
  Outcome o;
  o.status = galaxy::build_galaxy(opt, sink, sink, &report);
  o.lines = read_back_stream(sink);
  std::fclose(sink);
  // In the order the bake threads finished: not part of what must agree.
  for (const std::string& path : report.written)
    o.written.push_back(path.substr(out.size() + 1));
  std::sort(o.written.begin(), o.written.end());
  read_tree(out, "", &o.files);
  o.files.erase(galaxy::kManifestName);
  galaxy::Manifest m;
  std::string why;
  if (galaxy::load_manifest(out + "/" + galaxy::kManifestName, &m, &why) ==
      galaxy::ManifestState::kLoaded)
    for (const auto& [name, record] : m.files)
      o.recorded[name] = record.hash.text();
  return o;
}

std::string replace_all(std::string s, const std::string& from, const std::string& to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}

// `text` with the folder's path put as OUT, also where a script's string
// spells it, each backslash doubled (Windows).
std::string without_folder(const std::string& text, const std::string& folder) {
  return replace_all(replace_all(text, folder, "OUT"), replace_all(folder, "\\", "\\\\"),
                     "OUT");
}

const char kDesign[] =
    "Kind,Name,Station type,Faction\n"
    "Center,Alpha\nStar,Alpha Star\nPlanet,Alpha I\n"
    "Station,Alpha Dock,Shipyard,Solvane\n"
    "Lpoint,Alpha Gate,Alpha Star,Alpha I,1,Beta\n"
    "Center,Beta\nStar,Beta Star\nPlanet,Beta I\n"
    "Lpoint,Beta Gate,Beta Star,Beta I,1,Alpha\n";

// An edit made in both folders before a build: `text` written to `file`,
// or the file removed when `remove`.
struct Edit {
  const char* what;
  const char* file;  // "" for none
  const char* text;
  bool remove;
};

TEST(MemoryFiles, ABuildInMemoryLeavesWhatABuildOnDiskLeaves) {
  ScratchDir scratch;
  std::string design = scratch.file("design.csv");
  write_file_bytes(design, kDesign);
  const std::string disk = scratch.file("out");
  const std::string memory = std::string(kMemoryRoot) + "/test/out";
  const Edit kEdits[] = {
      {"first build", "", "", false},
      {"nothing changed", "", "", false},
      {"a sheet edited by hand", "Beta.csv", "Kind,Name\nStar,Beta Star\nPlanet,Beta II\n", false},
      {"a name list removed", "Alpha.txt", "", true},
      {"galaxy.lock damaged", "galaxy.lock", "{\"version\":", false},
      {"nothing changed after that", "", "", false},
  };
  UseMemoryFiles in_memory;
  std::error_code ec;
  galaxy::file_layer().make_folders(std::string(kMemoryRoot) + "/test", &ec);
  for (const Edit& e : kEdits) {
    SCOPED_TRACE(e.what);
    for (const std::string& out : {disk, memory}) {
      std::string path = out + "/" + e.file;
      if (e.file[0] != '\0' && e.remove) {
        galaxy::file_layer().remove(path, &ec);
      } else if (e.file[0] != '\0') {
        std::string err;
        FileStamp stamp;
        ASSERT_TRUE(galaxy::file_layer().write(path, e.text, nullptr, &err, &stamp)) << err;
      }
    }
    Outcome on_disk = build(design, disk);
    Outcome in_mem = build(design, memory);
    EXPECT_EQ(in_mem.status, on_disk.status) << on_disk.lines << "\n---\n" << in_mem.lines;
    EXPECT_EQ(in_mem.written, on_disk.written);
    EXPECT_EQ(in_mem.recorded, on_disk.recorded);
    EXPECT_FALSE(on_disk.files.empty()) << on_disk.lines;
    for (const auto& [name, bytes] : on_disk.files) {
      auto it = in_mem.files.find(name);
      EXPECT_TRUE(it != in_mem.files.end()) << name << " is missing in memory";
      if (it != in_mem.files.end()) {
        // Findings name the sheet by its path.
        EXPECT_EQ(without_folder(it->second, memory), without_folder(bytes, disk)) << name;
      }
    }
    EXPECT_EQ(in_mem.files.size(), on_disk.files.size());
  }
  galaxy::file_layer().remove_all(std::string(kMemoryRoot) + "/test", &ec);
}

}  // namespace
