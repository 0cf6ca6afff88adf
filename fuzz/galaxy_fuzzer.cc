// Fuzzes galaxy build over a sequence of builds. The input's first part is
// a design sheet; the rest drives edits made between builds (rewrite or
// delete a system sheet or name list, damage galaxy.lock, change the
// design sheet). After every build: status 0 or 1, nothing outside the
// output folder, no temporary file left, and galaxy.lock matches the files:
// each recorded file exists, and holds the recorded bytes unless it is a
// sheet or name list edited since (edits are never overwritten).
//
// A build works on files in a folder, so this harness alone is not in
// memory; it is kept cheap instead: its folder is made once under the
// temporary folder (scripts/fuzz.sh points that into memory, /dev/shm), one
// bake thread, and galaxies of one or two systems to start from, which the
// input can grow.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

#include "common/test_files.h"
#include "fuzz/fuzz_support.h"
#include "galaxy/build.h"
#include "galaxy/manifest.h"
#include "galaxy/output_files.h"

namespace {

namespace fs = std::filesystem;

const char kHarness[] = "galaxy_fuzzer";

struct Folders {
  std::string top;  // holds design.csv and out/
  std::string out;
  std::string design;
};

const Folders& folders() {
  static Folders f;
  if (!f.top.empty())
    return f;
  f.top = fuzz_scratch_subdir(kHarness);
  f.out = f.top + "/out";
  f.design = f.top + "/design.csv";
  return f;
}

// A small well-formed galaxy to start from, chosen by the input's first
// byte: one system, or two with jump routes between them. Every system
// more costs a bake and a drawing in each build.
std::string seed_design(uint8_t pick) {
  std::string s;
  int systems = 1 + pick % 2;
  for (int i = 0; i < systems; ++i) {
    std::string n = "Sys" + std::to_string(i);
    s += "Center," + n + "\nStar," + n + " Sun\nPlanet," + n + " I\nMoon," + n + " Ia\n";
    s += "Station," + n + " Dock,Shipyard,Solvane\n";
    s += "Lpoint," + n + " Gate," + n + " Sun," + n + " I,1,Sys" +
         std::to_string((i + 1) % systems) + "\n";
  }
  return s;
}

std::set<std::string> entries(const std::string& dir) {
  std::set<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    names.insert(it->path().filename().string());
  return names;
}

void check_manifest(const Folders& f, const std::set<std::string>& edited) {
  galaxy::Manifest m;
  std::string why;
  galaxy::ManifestState state = galaxy::load_manifest(f.out + "/galaxy.lock", &m, &why);
  if (state == galaxy::ManifestState::kAbsent)
    return;  // a build stopped by a design sheet error writes nothing
  fuzz_check(state == galaxy::ManifestState::kLoaded, kHarness, "galaxy.lock unreadable: " + why);
  for (const auto& [name, record] : m.files) {
    bool ok = false;
    std::string bytes = read_file_bytes(f.out + "/" + name, &ok);
    fuzz_check(ok, kHarness, "recorded file missing: " + name);
    fuzz_check(galaxy::content_hash(bytes) == record.hash || edited.count(name), kHarness,
               "recorded file changed: " + name);
  }
}

void check_folders(const Folders& f) {
  std::set<std::string> top = entries(f.top);
  for (const std::string& name : top)
    fuzz_check(name == "design.csv" || name == "out", kHarness, "file outside the folder: " + name);
  for (const std::string& name : entries(f.out))
    // galaxy's own test of a temporary name: a system may be named
    // ".galaxy-tmpl", and its sheet is no temporary file.
    fuzz_check(!galaxy::is_temp_name(name) && name != ".galaxy-staging", kHarness,
               "temporary file left: " + name);
}

// Returns whether the build went through to its end (one stopped by an
// error in the design sheet writes nothing, so the old state stands).
bool build(const Folders& f) {
  galaxy::BuildOptions opt;
  opt.design_sheet = f.design;
  opt.out_dir = f.out;
  opt.progress = false;
  opt.jobs = 1;  // a second thread only costs its start here; races are for TSan
  std::FILE* out = fuzz_open_output();
  galaxy::BuildReport report;
  int status = galaxy::build_galaxy(opt, out, out, &report);
  fuzz_close_output(out);
  fuzz_check(status == 0 || status == 1, kHarness, "status neither 0 nor 1");
  return !report.stopped;
}

// One edit from three input bytes: what, which file, what to write.
void edit(const Folders& f, uint8_t what, uint8_t which, const std::string& text,
          std::set<std::string>* edited) {
  std::set<std::string> names;
  for (const std::string& n : entries(f.out))
    if (n.size() > 4 && (n.compare(n.size() - 4, 4, ".csv") == 0 ||
                         n.compare(n.size() - 4, 4, ".txt") == 0))
      names.insert(n);
  std::string target;
  if (!names.empty()) {
    auto it = names.begin();
    std::advance(it, which % names.size());
    target = *it;
  }
  switch (what % 4) {
    case 0:
      if (!target.empty()) {
        write_file_bytes(f.out + "/" + target, text);
        edited->insert(target);
      }
      break;
    case 1:
      if (!target.empty())
        fs::remove(f.out + "/" + target);
      break;
    case 2:
      write_file_bytes(f.out + "/galaxy.lock", text);
      break;
    default:
      write_file_bytes(f.design, seed_design(which) + text);
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const Folders& f = folders();
  std::error_code ec;
  fs::remove_all(f.out, ec);
  std::string input(reinterpret_cast<const char*>(data), size);
  std::size_t cut = input.find('\x01');
  std::string design_tail = input.substr(0, cut);
  std::string edits = cut == std::string::npos ? "" : input.substr(cut + 1);
  write_file_bytes(f.design, seed_design(size ? data[0] : 0) + design_tail);

  std::set<std::string> edited;
  if (build(f))
    check_manifest(f, edited);
  check_folders(f);
  // Each edit: two control bytes and a text up to the next 0x01.
  std::size_t at = 0;
  for (int round = 0; round < 4 && at + 2 <= edits.size(); ++round) {
    std::size_t end = edits.find('\x01', at + 2);
    std::string text = edits.substr(at + 2, end == std::string::npos ? end : end - at - 2);
    edit(f, static_cast<uint8_t>(edits[at]), static_cast<uint8_t>(edits[at + 1]), text, &edited);
    at = end == std::string::npos ? edits.size() : end + 1;
    if (build(f))
      check_manifest(f, edited);
    check_folders(f);
  }
  fs::remove_all(f.out, ec);
  return 0;
}
