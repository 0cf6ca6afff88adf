// Fuzzes galaxy build over a sequence of builds. The input's first part is
// a design sheet; the rest drives edits made between builds (rewrite or
// delete a system sheet or name list, damage galaxy.lock, change the
// design sheet). After every build: status 0 or 1, nothing outside the
// output folder, no temporary file left, and galaxy.lock matches the files:
// each recorded file exists, and holds the recorded bytes unless it is a
// sheet or name list edited since (edits are never overwritten).
//
// The build works in a folder kept in memory (fuzz/memory_files.h), and
// reads the design sheet through fuzz_input_path, so that an input costs
// no file. It is kept cheap besides: one bake thread, and galaxies of one
// or two systems to start from, which the input can grow. The checks read
// a file again only when it may have changed (see Known), and an edit that
// changes nothing (no sheet to edit or delete) is followed by no build: the
// folder stands as just checked.
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <system_error>

#include "fuzz/fuzz_support.h"
#include "fuzz/memory_files.h"
#include "galaxy/build.h"
#include "galaxy/file_layer.h"
#include "galaxy/manifest.h"
#include "galaxy/output_files.h"
#include "galaxy/platform.h"

namespace {

const char kHarness[] = "galaxy_fuzzer";

struct Folders {
  std::string top;  // holds out/ alone
  std::string out;
  std::string design;  // where fuzz_input_path put the design sheet last
};

Folders& folders() {
  static Folders f;
  if (!f.top.empty())
    return f;
  f.top = std::string(kMemoryRoot) + "/galaxy";
  f.out = f.top + "/out";
  return f;
}

void write_design(Folders* f, const std::string& text) {
  f->design = fuzz_input_path("galaxy_design", reinterpret_cast<const uint8_t*>(text.data()),
                              text.size());
}

// Puts `text` at `path` in the memory folder, as an editor would save it;
// nothing when its folder is not there (a build stopped by the design sheet
// made none).
void write_memory_file(const std::string& path, const std::string& text) {
  std::string err;
  FileStamp stamp;
  galaxy::file_layer().write(path, text, nullptr, &err, &stamp);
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

// galaxy's own listing: the system's, without a path made for each entry.
std::set<std::string> entries(const std::string& dir) {
  std::set<std::string> names;
  galaxy::file_layer().list(dir, [&](const galaxy::FolderEntry& e) { names.insert(e.name); });
  return names;
}

// What the checks last read in the output folder: each file's hash with the
// version of the file it was read from, and galaxy.lock as loaded. A file
// whose version is unchanged is not read again. The version is the memory
// folder's time of the write that made the file, which no other write
// shares; the harness forgets besides whatever the build reports writing
// and whatever it edits itself.
struct KnownFile {
  long long version = 0;
  std::string hash;
};
struct Known {
  std::map<std::string, KnownFile> files;
  bool manifest_loaded = false;
  long long manifest_version = 0;
  galaxy::Manifest manifest;
};

// The version of the file at `path`; false when there is none.
bool file_version(const std::string& path, long long* version) {
  FileStamp stamp;
  if (!galaxy::file_layer().stamp(path, &stamp))
    return false;
  *version = stamp.mtime;
  return true;
}

void forget(const std::string& name, Known* known) {
  known->files.erase(name);
  if (name == galaxy::kManifestName)
    known->manifest_loaded = false;
}

void forget_written(const Folders& f, const galaxy::BuildReport& report, Known* known) {
  const std::string prefix = f.out + "/";
  for (const std::string& path : report.written)
    if (path.compare(0, prefix.size(), prefix) == 0)
      forget(path.substr(prefix.size()), known);
}

// The hash of the bytes the file `name` holds now; false when it cannot be
// read.
bool current_hash(const Folders& f, const std::string& name, Known* known, std::string* hash) {
  const std::string path = f.out + "/" + name;
  long long version = 0;
  bool versioned = file_version(path, &version);
  auto it = known->files.find(name);
  if (versioned && it != known->files.end() && it->second.version == version) {
    *hash = it->second.hash;
    return true;
  }
  std::string bytes;
  if (!galaxy::file_layer().read(path, &bytes))
    return false;
  *hash = galaxy::content_hash(bytes);
  if (versioned)
    known->files[name] = {version, *hash};
  else
    known->files.erase(name);
  return true;
}

// galaxy.lock as it stands: absent, loaded into `known->manifest`, or
// damaged (with `why`).
galaxy::ManifestState current_manifest(const Folders& f, Known* known, std::string* why) {
  const std::string path = f.out + "/" + galaxy::kManifestName;
  long long version = 0;
  bool versioned = file_version(path, &version);
  if (versioned && known->manifest_loaded && known->manifest_version == version)
    return galaxy::ManifestState::kLoaded;
  known->manifest_loaded = false;
  known->manifest = galaxy::Manifest();
  galaxy::ManifestState state = galaxy::load_manifest(path, &known->manifest, why);
  if (state == galaxy::ManifestState::kLoaded && versioned) {
    known->manifest_loaded = true;
    known->manifest_version = version;
  }
  return state;
}

void check_manifest(const Folders& f, const std::set<std::string>& edited, Known* known) {
  std::string why;
  galaxy::ManifestState state = current_manifest(f, known, &why);
  if (state == galaxy::ManifestState::kAbsent)
    return;  // a build stopped by a design sheet error writes nothing
  fuzz_check(state == galaxy::ManifestState::kLoaded, kHarness, "galaxy.lock unreadable: " + why);
  for (const auto& [name, record] : known->manifest.files) {
    std::string hash;
    fuzz_check(current_hash(f, name, known, &hash), kHarness, "recorded file missing: " + name);
    fuzz_check(hash == record.hash || edited.count(name), kHarness,
               "recorded file changed: " + name);
  }
}

// Checks what the folders hold and returns the output folder's entries.
std::set<std::string> check_folders(const Folders& f) {
  std::set<std::string> top = entries(f.top);
  for (const std::string& name : top)
    fuzz_check(name == "out", kHarness, "file outside the folder: " + name);
  std::set<std::string> out = entries(f.out);
  for (const std::string& name : out)
    // galaxy's own test of a temporary name: a system may be named
    // ".galaxy-tmpl", and its sheet is no temporary file.
    fuzz_check(!galaxy::is_temp_name(name) && name != ".galaxy-staging", kHarness,
               "temporary file left: " + name);
  return out;
}

// Runs a build and checks what it leaves; returns the output folder's
// entries.
std::set<std::string> build_and_check(const Folders& f, const std::set<std::string>& edited,
                                      Known* known) {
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
  forget_written(f, report, known);
  // One stopped by an error in the design sheet writes nothing, so the old
  // state stands.
  if (!report.stopped)
    check_manifest(f, edited, known);
  return check_folders(f);
}

// One edit from three input bytes: what, which file, what to write. False
// when it changed nothing: no sheet or name list to edit or delete.
bool edit(Folders* f, uint8_t what, uint8_t which, const std::string& text,
          const std::set<std::string>& in_out, std::set<std::string>* edited, Known* known) {
  std::set<std::string> names;
  for (const std::string& n : in_out)
    if (n.size() > 4 && (n.compare(n.size() - 4, 4, ".csv") == 0 ||
                         n.compare(n.size() - 4, 4, ".txt") == 0))
      names.insert(n);
  std::string target;
  std::error_code ec;
  if (!names.empty()) {
    auto it = names.begin();
    std::advance(it, which % names.size());
    target = *it;
  }
  switch (what % 4) {
    case 0:
      if (target.empty())
        return false;
      write_memory_file(f->out + "/" + target, text);
      edited->insert(target);
      forget(target, known);
      return true;
    case 1:
      if (target.empty())
        return false;
      galaxy::file_layer().remove(f->out + "/" + target, &ec);
      forget(target, known);
      return true;
    case 2:
      write_memory_file(f->out + "/galaxy.lock", text);
      forget(galaxy::kManifestName, known);
      return true;
    default:
      write_design(f, seed_design(which) + text);
      return true;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  UseMemoryFiles in_memory;
  Folders& f = folders();
  std::error_code ec;
  galaxy::file_layer().remove_all(f.out, &ec);
  galaxy::file_layer().make_folders(f.top, &ec);
  std::string input(reinterpret_cast<const char*>(data), size);
  std::size_t cut = input.find('\x01');
  std::string design_tail = input.substr(0, cut);
  std::string edits = cut == std::string::npos ? "" : input.substr(cut + 1);
  write_design(&f, seed_design(size ? data[0] : 0) + design_tail);

  Known known;
  std::set<std::string> edited;
  std::set<std::string> in_out = build_and_check(f, edited, &known);
  // Each edit: two control bytes and a text up to the next 0x01.
  std::size_t at = 0;
  for (int round = 0; round < 4 && at + 2 <= edits.size(); ++round) {
    std::size_t end = edits.find('\x01', at + 2);
    std::string text = edits.substr(at + 2, end == std::string::npos ? end : end - at - 2);
    bool changed = edit(&f, static_cast<uint8_t>(edits[at]), static_cast<uint8_t>(edits[at + 1]),
                        text, in_out, &edited, &known);
    at = end == std::string::npos ? edits.size() : end + 1;
    if (changed)
      in_out = build_and_check(f, edited, &known);
  }
  galaxy::file_layer().remove_all(f.out, &ec);
  return 0;
}
