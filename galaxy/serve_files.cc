#include "galaxy/serve_files.h"

#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "galaxy/build.h"
#include "galaxy/manifest.h"
#include "galaxy/output_files.h"

namespace galaxy {

namespace fs = std::filesystem;

namespace {

struct Kind {
  const char* extension;
  const char* content_type;
};

// The kinds of file galaxy writes into the folder; anything else a person
// put there (notes, backups of edited sheets, keys) is not for the server.
const Kind kKinds[] = {
    {".html", "text/html; charset=utf-8"},
    {".svg", "image/svg+xml"},
    {".css", "text/css; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".json", "application/json"},
    {".csv", "text/csv; charset=utf-8"},
    {".txt", "text/plain; charset=utf-8"},
    {".ini", "text/plain; charset=utf-8"},
    {".dot", "text/plain; charset=utf-8"},
    {".log", "text/plain; charset=utf-8"},
    {".map", "application/octet-stream"},
};

const Kind* kind_of(const std::string& name) {
  for (const Kind& k : kKinds) {
    std::size_t n = std::strlen(k.extension);
    if (name.size() > n && name.compare(name.size() - n, n, k.extension) == 0)
      return &k;
  }
  return nullptr;
}

// A segment that names one entry of a folder and nothing more: no way up,
// no hidden or temporary entry, nothing a Windows file system would read
// as something else (a drive, a stream, a trailing dot or space dropped).
bool plain_segment(const std::string& s) {
  if (s.empty() || s.size() > 255 || s[0] == '.' || s.back() == '.' || s.back() == ' ')
    return false;
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7f || c == '\\' || c == ':')
      return false;
  return true;
}

bool split_path(const std::string& url_path, std::vector<std::string>* segments,
                bool* folder) {
  if (url_path.empty() || url_path[0] != '/')
    return false;
  std::string rest = url_path.substr(1);
  *folder = rest.empty() || rest.back() == '/';
  if (rest.empty())
    return true;
  if (*folder)
    rest.pop_back();
  std::size_t start = 0;
  for (;;) {
    std::size_t slash = rest.find('/', start);
    segments->push_back(rest.substr(start, slash == std::string::npos ? slash : slash - start));
    if (!plain_segment(segments->back()))
      return false;
    if (slash == std::string::npos)
      return true;
    start = slash + 1;
  }
}

// Galaxy's own bookkeeping: the record of the last build and the lock.
bool bookkeeping(const std::string& name) {
  return name == kManifestName || name == kLockName || is_temp_name(name);
}

}  // namespace

const char kLoopbackAddress[] = "127.0.0.1";

bool is_loopback_address(const std::string& address) {
  return address.compare(0, 4, "127.") == 0 || address == "::1" || address == "[::1]" ||
         address == "localhost";
}

ServeVerdict served_file(const std::string& dir, const std::string& url_path, ServedFile* file) {
  std::vector<std::string> segments;
  bool folder = false;
  if (!split_path(url_path, &segments, &folder))
    return ServeVerdict::kRefused;
  if (folder && !segments.empty())
    return ServeVerdict::kRefused;  // no listings
  if (segments.empty())
    segments.push_back("index.html");
  const Kind* kind = kind_of(segments.back());
  if (kind == nullptr || bookkeeping(segments.back()))
    return ServeVerdict::kRefused;
  // Each step is looked at without following links: galaxy writes none,
  // so a link below the folder leads somewhere galaxy did not write.
  fs::path p(dir);
  for (std::size_t i = 0; i < segments.size(); ++i) {
    p /= segments[i];
    std::error_code ec;
    fs::file_status st = fs::symlink_status(p, ec);
    if (ec || !fs::exists(st))
      return ServeVerdict::kNotFound;
    bool last = i + 1 == segments.size();
    if (last ? !fs::is_regular_file(st) : !fs::is_directory(st))
      return ServeVerdict::kRefused;
  }
  file->path = p.string();
  file->content_type = kind->content_type;
  file->html = std::strcmp(kind->extension, ".html") == 0;
  return ServeVerdict::kFile;
}

bool loopback_host(const std::string& host_header) {
  std::string host = host_header;
  // Drop the port: after the last colon, unless that colon is inside an
  // IPv6 literal's brackets.
  std::size_t colon = host.rfind(':');
  if (colon != std::string::npos && host.find(']', colon) == std::string::npos)
    host.erase(colon);
  for (char& c : host)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

}  // namespace galaxy
