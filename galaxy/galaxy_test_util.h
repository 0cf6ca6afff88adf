// What galaxy's tests share: a galaxy of three systems, a scratch folder
// to build it in, and the files a build leaves.
#ifndef GALAXY_GALAXY_TEST_UTIL_H_
#define GALAXY_GALAXY_TEST_UTIL_H_

#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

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

inline int occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

// The lines of `text` that are findings ("FILE:LINE:COLUMN: error: ...").
inline std::vector<std::string> finding_lines(const std::string& text) {
  static const std::regex finding(R"(^.*:[0-9]+:[0-9]+: (error|warning): .*$)");
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (std::regex_match(line, finding))
      lines.push_back(line);
  return lines;
}

// The summary's states add up to the systems, as its printed line says,
// and index.html says what the summary says: its systems, its kept edits,
// and in its header the findings that its table lists system by system.
inline void expect_counts_add_up(const Galaxy& g, const std::string& step) {
  const galaxy::BuildReport& r = g.report;
  std::string context = step + "\n" + g.out_text + g.err_text;
  EXPECT_EQ(r.failed + r.edits_kept + r.generated + r.baked + r.up_to_date, r.systems) << context;
  std::smatch m;
  static const std::regex summary(
      R"(galaxy: ([0-9]+) systems?: ([0-9]+) generated, ([0-9]+) edits? kept, ([0-9]+) baked, )"
      R"(([0-9]+) up to date, ([0-9]+) failed)");
  ASSERT_TRUE(std::regex_search(g.out_text, m, summary)) << context;
  EXPECT_EQ(std::stoi(m[1]), r.systems) << context;
  EXPECT_EQ(std::stoi(m[2]) + std::stoi(m[3]) + std::stoi(m[4]) + std::stoi(m[5]) +
                std::stoi(m[6]),
            r.systems)
      << context;
  EXPECT_EQ(std::stoi(m[3]), r.edits_kept) << context;
  std::string page = g.read("index.html");
  ASSERT_TRUE(std::regex_search(page, m, std::regex(R"(Galaxy: ([0-9]+) systems?)"))) << step;
  EXPECT_EQ(std::stoi(m[1]), r.systems) << context;
  ASSERT_TRUE(std::regex_search(page, m,
                                std::regex(R"(([0-9]+) findings? and ([0-9]+) kept edits?)")))
      << step;
  EXPECT_EQ(std::stoi(m[2]), r.edits_kept) << context;
  int header_findings = std::stoi(m[1]);
  // Each line of the list ends with the system's bodies/stations/findings.
  static const std::regex row(R"(<li id="system-[0-9]+"[^>]*><a [^>]*>.*?</a> [^ /]+/[^ /]+/([0-9]+)</li>)");
  int rows = 0, listed = 0;
  for (auto it = std::sregex_iterator(page.begin(), page.end(), row);
       it != std::sregex_iterator(); ++it) {
    ++rows;
    listed += std::stoi((*it)[1]);
  }
  EXPECT_EQ(rows, r.systems) << context;
  EXPECT_EQ(listed, header_findings) << context;
}

}  // namespace galaxy_test

#endif  // GALAXY_GALAXY_TEST_UTIL_H_
