// galaxy.lock: what galaxy last wrote into an output folder, so that a
// later build can tell its own files from a designer's edits and knows
// which systems are up to date.
//
//   {
//     "galaxy_version": "1.0.0",
//     "design_sheet": "<hash of the design sheet last generated from>",
//     "systems": [ {"name": "Sol", "sheet": "<hash>", "list": "<hash>",
//                   "baked_from": "<hash>"}, ... ],          (design order)
//     "files": { "Sol.csv": {"hash": "<hash>", "size": 1234}, ... }
//   }
//
// "sheet" and "list" are the hashes of the system sheet and name list that
// sheetgen last made; "baked_from" the hash of the system sheet that the
// map and station file were baked from; "files" every file galaxy wrote
// and the bytes it wrote there. Hashes are FNV-1a 64 (not cryptographic:
// they tell edits apart, they do not guard against forgery).
#ifndef GALAXY_MANIFEST_H_
#define GALAXY_MANIFEST_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace galaxy {

extern const char kGalaxyVersion[];
extern const char kManifestName[];  // "galaxy.lock"

// "fnv1a64:" and 16 lower-case hex digits.
std::string content_hash(const std::string& bytes);

struct FileRecord {
  std::string hash;
  std::uint64_t size = 0;
};

struct SystemRecord {
  std::string name;
  std::string sheet;       // hash of the generated system sheet
  std::string list;        // hash of the generated name list
  std::string baked_from;  // hash of the sheet the map came from; "" if none
};

struct Manifest {
  std::string version;
  std::string design_sheet;
  std::vector<SystemRecord> systems;
  std::map<std::string, FileRecord> files;  // by file name inside the folder
};

enum class ManifestState { kAbsent, kLoaded, kDamaged };

// Reads `path`. kAbsent when there is no such file; kDamaged, with `why`,
// when it cannot be read or is not a manifest this version understands
// (any file name in it that is not a plain name inside the folder counts
// as damage). Only a kLoaded manifest fills `m`.
ManifestState load_manifest(const std::string& path, Manifest* m, std::string* why);

// Whether `a` and `b` record the same: then they have the same text.
bool same_manifest(const Manifest& a, const Manifest& b);

// The manifest as the text galaxy.lock holds: sorted keys, one line end.
std::string manifest_text(const Manifest& m);

// Whether `name` is a plain file name: no separator, not "." or "..".
bool is_plain_file_name(const std::string& name);

// Whether the manifest can hold `name` as it is (JSON text is UTF-8).
bool can_record_name(const std::string& name);

}  // namespace galaxy

#endif  // GALAXY_MANIFEST_H_
