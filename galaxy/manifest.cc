#include "galaxy/manifest.h"

#include <cstdio>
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

bool is_hash(const json& j) {
  return j.is_string() && (j.get<std::string>().empty() ||
                           j.get<std::string>().size() == content_hash("").size());
}

// Fills `m` from `j`; false with `why` at the first thing out of place.
bool read_manifest_json(const json& j, Manifest* m, std::string* why) {
  if (!j.is_object() || !j.contains("galaxy_version") || !j["galaxy_version"].is_string() ||
      !j.contains("design_sheet") || !is_hash(j["design_sheet"]) || !j.contains("systems") ||
      !j["systems"].is_array() || !j.contains("files") || !j["files"].is_object()) {
    *why = "it lacks the fields of a manifest";
    return false;
  }
  m->version = j["galaxy_version"].get<std::string>();
  m->design_sheet = j["design_sheet"].get<std::string>();
  for (const json& s : j["systems"]) {
    if (!s.is_object() || !s.contains("name") || !s["name"].is_string() ||
        !s.contains("sheet") || !is_hash(s["sheet"]) || !s.contains("list") ||
        !is_hash(s["list"]) || !s.contains("baked_from") || !is_hash(s["baked_from"]) ||
        !is_plain_file_name(s["name"].get<std::string>())) {
      *why = "a system entry is malformed";
      return false;
    }
    m->systems.push_back({s["name"].get<std::string>(), s["sheet"].get<std::string>(),
                          s["list"].get<std::string>(), s["baked_from"].get<std::string>()});
  }
  for (const auto& item : j["files"].items()) {
    const json& f = item.value();
    if (!is_plain_file_name(item.key()) || !f.is_object() || !f.contains("hash") ||
        !is_hash(f["hash"]) || f["hash"].get<std::string>().empty() || !f.contains("size") ||
        !f["size"].is_number_unsigned()) {
      *why = "the entry of file '" + item.key() + "' is malformed";
      return false;
    }
    m->files[item.key()] = {f["hash"].get<std::string>(), f["size"].get<std::uint64_t>()};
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
  *m = read;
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
