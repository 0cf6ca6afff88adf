// `galaxy serve`: a watch (watch.h) plus a web server for the galaxy's
// pages, so that an open page follows every build by itself.
#ifndef GALAXY_SERVE_H_
#define GALAXY_SERVE_H_

#include <atomic>
#include <cstdio>
#include <functional>
#include <string>

#include "galaxy/build.h"
#include "galaxy/serve_files.h"
#include "galaxy/watch.h"

namespace galaxy {

const int kDefaultPort = 8080;

struct ServeOptions {
  std::string bind = kLoopbackAddress;  // another address only when asked for
  int port = kDefaultPort;              // 0: any free port
  // Tests: told the port once the server listens.
  std::function<void(int port)> listening;
};

// Listens on `s.bind`, then watches and builds as watch_galaxy does until
// the interrupt key, `w.stop` or `w.max_builds` ends it. The folder's
// files are served as served_file (serve_files.h) allows; HTML pages get a
// script that reloads them after each build, keeping the reader's place,
// and shows a failed build's errors at their top. Returns 0, or 1 when the
// server could not listen (the port in use: a clear error on `err`).
int serve_galaxy(const BuildOptions& opt, const ServeOptions& s, const WatchOptions& w,
                 std::FILE* out, std::FILE* err);

}  // namespace galaxy

#endif  // GALAXY_SERVE_H_
