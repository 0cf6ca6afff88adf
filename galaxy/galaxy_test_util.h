// What galaxy's tests share: a galaxy of three systems, a scratch folder
// to build it in, and the files a build leaves.
#ifndef GALAXY_GALAXY_TEST_UTIL_H_
#define GALAXY_GALAXY_TEST_UTIL_H_

#include <filesystem>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "common/test_util.h"
#include "galaxy/build.h"

namespace galaxy_test {

namespace fs = std::filesystem;

inline const char kSmallGalaxy[] =
    "Kind,Name,Station type,Faction\n"
    "Center,Alpha\n"
    "Star,Alpha Star\n"
    "Planet,Alpha I\n"
    "Moon,Alpha Ia\n"
    "Station,Alpha Dock,Shipyard,Solvane\n"
    "Lpoint,Alpha Gate,Alpha Star,Alpha I,1,Beta\n"
    "Center,Beta\n"
    "Star,Beta Star\n"
    "Planet,Beta I\n"
    "Lpoint,Beta Gate,Beta Star,Beta I,2,Alpha,Gamma\n"
    "Center,Gamma\n"
    "Star,Gamma Star\n"
    "Giant,Gamma I\n"
    "Lpoint,Gamma Gate,Gamma Star,Gamma I,1,Beta\n";

using Files = std::map<std::string, std::string>;

inline Files files_in(const fs::path& dir) {
  Files f;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file())
      f[e.path().filename().string()] = read_file_bytes(e.path().string());
  return f;
}

struct Galaxy {
  ScratchDir scratch;
  std::string design = scratch.file("design.csv");
  std::string out = scratch.file("out");
  galaxy::BuildOptions opt;
  std::string out_text, err_text;
  galaxy::BuildReport report;

  explicit Galaxy(const std::string& design_text) {
    write_file_bytes(design, design_text);
    opt.design_sheet = design;
    opt.out_dir = out;
    opt.progress = false;
  }
  int build() {
    CapturedOutput o, e;
    int status = galaxy::build_galaxy(opt, o.file, e.file, &report);
    out_text = o.text();
    err_text = e.text();
    return status;
  }
  std::string path(const std::string& name) const { return (fs::path(out) / name).string(); }
  std::string read(const std::string& name) const { return read_file_bytes(path(name)); }
  // A save as editors do it: a new file renamed over the old one.
  void save(const std::string& file, const std::string& bytes) const {
    write_file_bytes(file + ".new", bytes);
    fs::rename(file + ".new", file);
  }
};

// The names of the files that differ between two folders' files, or "".
inline std::string differences(const Files& a, const Files& b) {
  std::string names;
  for (const auto& [name, bytes] : a) {
    auto other = b.find(name);
    if (other == b.end())
      names += name + " (only in the first) ";
    else if (other->second != bytes)
      names += name + " ";
  }
  for (const auto& entry : b)
    if (a.count(entry.first) == 0)
      names += entry.first + " (only in the second) ";
  return names;
}

inline std::string replaced(std::string s, const std::string& from, const std::string& to) {
  std::size_t at = s.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? s : s.replace(at, from.size(), to);
}

}  // namespace galaxy_test

#endif  // GALAXY_GALAXY_TEST_UTIL_H_
