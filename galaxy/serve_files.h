// What `galaxy serve` may hand out: files galaxy wrote in the output
// folder, and nothing else. Kept apart from the server itself so that the
// rules can be tried on their own.
#ifndef GALAXY_SERVE_FILES_H_
#define GALAXY_SERVE_FILES_H_

#include <string>

namespace galaxy {

extern const char kLoopbackAddress[];  // "127.0.0.1", where serve listens unless told

// Whether `address` is one only this machine can reach.
bool is_loopback_address(const std::string& address);

enum class ServeVerdict {
  kFile,      // `file` names a regular file of the folder to send
  kNotFound,  // could be one of galaxy's files, but none stands there
  kRefused,   // never served: outside the folder, a link, a temporary or
              // lock file, a folder (no listings), a kind galaxy never writes
};

struct ServedFile {
  std::string path;          // on disk
  std::string content_type;  // for the response
  bool html = false;         // a page, which the server adds its script to
};

// Which file of `dir` the request path `url_path` (already percent-decoded
// once, as the server hands it over; never decoded again here) may read.
// "/" is the index page. Every segment must be a plain name: no "." or
// "..", no name starting with a dot, no backslash, colon or control
// character; no link anywhere below `dir`; a regular file at the end,
// of a kind galaxy writes.
ServeVerdict served_file(const std::string& dir, const std::string& url_path, ServedFile* file);

// Whether a request's Host header names this machine's loopback address:
// a page from elsewhere that made its own name lead to 127.0.0.1 (DNS
// rebinding) must not read the folder through the visitor's browser.
bool loopback_host(const std::string& host_header);

}  // namespace galaxy

#endif  // GALAXY_SERVE_FILES_H_
