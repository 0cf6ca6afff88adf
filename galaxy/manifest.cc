#include "galaxy/manifest.h"

#include <cstdio>
#include <utility>
#include <nlohmann/json.hpp>

#include "common/test_files.h"

namespace galaxy {

const char kGalaxyVersion[] = "1.0.0";
const char kManifestName[] = "galaxy.lock";

std::string content_hash(const std::string& bytes) {
  std::uint64_t h = 14695981039346656037ull;  // FNV-1a 64 offset basis
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;  // FNV-1a 64 prime
  }
  char text[32];
  std::snprintf(text, sizeof text, "fnv1a64:%016llx", static_cast<unsigned long long>(h));
  return text;
}

bool is_plain_file_name(const std::string& name) {
  if (name.empty() || name == "." || name == "..")
    return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == ':' || c == '\0')
      return false;
  return true;
}

bool can_record_name(const std::string& name) {
  try {
    nlohmann::json(name).dump();
    return true;
  } catch (const nlohmann::json::exception&) {
    return false;
  }
}

namespace {

using nlohmann::json;

// The string at `key` of object `j`, or null when there is none.
const std::string* string_at(const json& j, const char* key) {
  auto it = j.find(key);
  return it == j.end() || !it->is_string() ? nullptr : it->get_ptr<const std::string*>();
}

bool is_hash(const std::string* s) {
  return s && (s->empty() || s->size() == content_hash("").size());
}

const std::string* hash_at(const json& j, const char* key) {
  const std::string* s = string_at(j, key);
  return is_hash(s) ? s : nullptr;
}

bool read_system(const json& s, Manifest* m) {
  if (!s.is_object())
    return false;
  const std::string* name = string_at(s, "name");
  const std::string* sheet = hash_at(s, "sheet");
  const std::string* list = hash_at(s, "list");
  const std::string* baked_from = hash_at(s, "baked_from");
  if (!name || !sheet || !list || !baked_from || !is_plain_file_name(*name))
    return false;
  m->systems.push_back({*name, *sheet, *list, *baked_from});
  return true;
}

bool read_file_entry(const std::string& name, const json& f, Manifest* m) {
  if (!is_plain_file_name(name) || !f.is_object())
    return false;
  const std::string* hash = hash_at(f, "hash");
  auto size = f.find("size");
  if (!hash || hash->empty() || size == f.end() || !size->is_number_unsigned())
    return false;
  // JSON objects come in key order: each entry goes at the end.
  m->files.emplace_hint(m->files.end(), name, FileRecord{*hash, size->get<std::uint64_t>()});
  return true;
}

// Fills `m` from `j`; false with `why` at the first thing out of place.
bool read_manifest_json(const json& j, Manifest* m, std::string* why) {
  const std::string* version = j.is_object() ? string_at(j, "galaxy_version") : nullptr;
  const std::string* design = j.is_object() ? hash_at(j, "design_sheet") : nullptr;
  auto systems = j.is_object() ? j.find("systems") : j.end();
  auto files = j.is_object() ? j.find("files") : j.end();
  if (!version || !design || systems == j.end() || !systems->is_array() || files == j.end() ||
      !files->is_object()) {
    *why = "it lacks the fields of a manifest";
    return false;
  }
  m->version = *version;
  m->design_sheet = *design;
  m->systems.reserve(systems->size());
  for (const json& s : *systems) {
    if (!read_system(s, m)) {
      *why = "a system entry is malformed";
      return false;
    }
  }
  for (auto it = files->begin(); it != files->end(); ++it) {
    if (!read_file_entry(it.key(), it.value(), m)) {
      *why = "the entry of file '" + it.key() + "' is malformed";
      return false;
    }
  }
  return true;
}

}  // namespace

ManifestState load_manifest(const std::string& path, Manifest* m, std::string* why) {
  if (!file_exists(path))
    return ManifestState::kAbsent;
  bool ok = false;
  std::string text = read_file_bytes(path, &ok);
  if (!ok) {
    *why = "it cannot be read";
    return ManifestState::kDamaged;
  }
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    *why = "it is not valid JSON";
    return ManifestState::kDamaged;
  }
  Manifest read;
  if (!read_manifest_json(j, &read, why))
    return ManifestState::kDamaged;
  *m = std::move(read);
  return ManifestState::kLoaded;
}

bool same_manifest(const Manifest& a, const Manifest& b) {
  if (a.version != b.version || a.design_sheet != b.design_sheet ||
      a.systems.size() != b.systems.size() || a.files.size() != b.files.size())
    return false;
  for (std::size_t i = 0; i < a.systems.size(); ++i) {
    const SystemRecord& x = a.systems[i];
    const SystemRecord& y = b.systems[i];
    if (x.name != y.name || x.sheet != y.sheet || x.list != y.list || x.baked_from != y.baked_from)
      return false;
  }
  for (auto x = a.files.begin(), y = b.files.begin(); x != a.files.end(); ++x, ++y)
    if (x->first != y->first || x->second.hash != y->second.hash ||
        x->second.size != y->second.size)
      return false;
  return true;
}

std::string manifest_text(const Manifest& m) {
  json j;
  j["galaxy_version"] = m.version;
  j["design_sheet"] = m.design_sheet;
  j["systems"] = json::array();
  for (const SystemRecord& s : m.systems)
    j["systems"].push_back(
        {{"name", s.name}, {"sheet", s.sheet}, {"list", s.list}, {"baked_from", s.baked_from}});
  j["files"] = json::object();
  for (const auto& [name, f] : m.files)
    j["files"][name] = {{"hash", f.hash}, {"size", f.size}};
  return j.dump(1) + "\n";
}

}  // namespace galaxy
