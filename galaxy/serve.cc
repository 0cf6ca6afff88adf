#include "galaxy/serve.h"

#include <httplib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "galaxy/output_files.h"
#include "galaxy/platform.h"
#include "galaxy/serve_files.h"

namespace galaxy {

namespace {

const char kLiveScript[] =
#include "galaxy/serve_live.js.inc"
    ;

// The server's own addresses start with a dot, which no file it serves
// may: they can never hide one of galaxy's files. The events are at
// /.serve/events (the script asks there), the script at kScriptPath;
// as the server's routes they are patterns.
const char kScriptPath[] = "/.serve/live.js";
const char kEventsRoute[] = R"(/\.serve/events)";
const char kScriptRoute[] = R"(/\.serve/live\.js)";
const std::size_t kMaxErrorLines = 50;

// What the pages learn after each build; read by the server's threads.
struct LiveState {
  std::mutex mutex;
  std::condition_variable changed;
  std::string run;  // this server's own, so a page from an earlier one reloads
  long build = 0;   // builds finished
  int status = 0;
  std::vector<std::string> errors;
  int error_count = 0;
  bool stopping = false;
};

std::string run_token() {
  std::random_device device;
  return std::to_string(device()) + std::to_string(device());
}

bool is_error_line(const std::string& line) {
  return line.compare(0, 7, "Error: ") == 0 || line.find(": error: ") != std::string::npos;
}

void record_build(LiveState* live, int status, const BuildReport& report,
                  const std::string& messages) {
  std::vector<std::string> errors;
  std::size_t start = 0;
  while (start < messages.size() && errors.size() < kMaxErrorLines) {
    std::size_t end = messages.find('\n', start);
    if (end == std::string::npos)
      end = messages.size();
    std::string line = messages.substr(start, end - start);
    if (is_error_line(line))
      errors.push_back(line);
    start = end + 1;
  }
  std::lock_guard<std::mutex> lock(live->mutex);
  ++live->build;
  live->status = status;
  live->error_count = std::max<int>(report.errors, static_cast<int>(errors.size()));
  live->errors = std::move(errors);
  live->changed.notify_all();
}

// The state as the page's script reads it; the caller holds the mutex.
std::string status_event(const LiveState& live) {
  nlohmann::json j = {{"run", live.run},       {"build", live.build},
                      {"status", live.status}, {"errors", live.errors},
                      {"error_count", live.error_count}};
  // A file name in a message need not be UTF-8.
  return "event: build\ndata: " +
         j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n\n";
}

// Server-sent events: the state at once, then after every build; a comment
// now and then finds out whether the page is still there.
void send_events(LiveState* live, httplib::Response& res) {
  res.set_header("Cache-Control", "no-store");
  long sent = -1;
  res.set_chunked_content_provider(
      "text/event-stream", [live, sent](std::size_t, httplib::DataSink& sink) mutable {
        std::unique_lock<std::mutex> lock(live->mutex);
        live->changed.wait_for(lock, std::chrono::seconds(10),
                               [&] { return live->stopping || live->build != sent; });
        if (live->stopping)
          return false;
        std::string message = ": no build since\n\n";
        if (live->build != sent) {
          message = (sent < 0 ? "retry: 1000\n" : "") + status_event(*live);
          sent = live->build;
        }
        lock.unlock();
        return sink.write(message.data(), message.size());
      });
}

// The page's script, placed in its head and deferred so that it runs once
// the page is parsed; it carries the build the page stems from.
std::string with_live_script(const std::string& page, const std::string& run, long build) {
  // An empty icon of its own: galaxy writes none, and the browser's ask
  // for /favicon.ico would be refused.
  std::string tag = std::string("<link rel=\"icon\" href=\"data:,\">\n<script src=\"") +
                    kScriptPath + "\" data-run=\"" + run + "\" data-build=\"" +
                    std::to_string(build) + "\" defer></script>\n";
  std::size_t at = page.find("</head>");
  if (at == std::string::npos)
    at = page.rfind("</body>");
  if (at == std::string::npos)
    return page + tag;
  return page.substr(0, at) + tag + page.substr(at);
}

const char kNoPageYet[] =
    "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
    "<title>No page yet</title>\n</head>\n<body>\n<p>No page yet: the first build is at "
    "work, or it stopped before writing the pages. This page follows the next build by "
    "itself.</p>\n</body>\n</html>\n";

void send_file(const std::string& dir, LiveState* live, const httplib::Request& req,
               httplib::Response& res) {
  res.set_header("Cache-Control", "no-store");
  res.set_header("X-Content-Type-Options", "nosniff");
  // The build the page stems from is taken before the file is read: at
  // worst the page reloads once more than it needs to, never once less.
  long build = 0;
  {
    std::lock_guard<std::mutex> lock(live->mutex);
    build = live->build;
  }
  ServedFile file;
  ServeVerdict verdict = served_file(dir, req.path, &file);
  // Read whole before sending: a file that a build replaces meanwhile
  // (renamed over, never rewritten in place) is sent as it was or as it
  // is, never half of each.
  std::string bytes;
  if (verdict == ServeVerdict::kFile && read_whole_file(file.path, &bytes)) {
    res.status = 200;
    res.set_content(file.html ? with_live_script(bytes, live->run, build) : bytes,
                    file.content_type.c_str());
    return;
  }
  res.status = verdict == ServeVerdict::kRefused ? 403 : 404;
  if (req.path == "/" || req.path == "/index.html") {
    res.set_content(with_live_script(kNoPageYet, live->run, build), "text/html; charset=utf-8");
  } else {
    res.set_content(res.status == 403 ? "Not one of the galaxy's files.\n" : "No such file.\n",
                    "text/plain; charset=utf-8");
  }
}

// Why the server could not listen, in the reader's terms.
std::string listen_failure(const ServeOptions& s, int error_number) {
  std::string where = s.bind + ":" + std::to_string(s.port);
  if (error_number == EADDRINUSE)
    return "cannot serve on " + where +
           ": the port is in use by another program; choose another with --port N";
  if (error_number == EADDRNOTAVAIL)
    return "cannot serve on " + where + ": " + s.bind + " is not an address of this machine";
  return "cannot serve on " + where + ": " +
         (error_number != 0 ? std::strerror(error_number) : "the address cannot be listened on");
}

// Said once, before anything is served, when the pages may leave the machine.
void warn_exposure(const ServeOptions& s, const std::string& dir, std::FILE* err) {
  if (is_loopback_address(s.bind))
    return;
  bool everywhere = s.bind == "0.0.0.0" || s.bind == "::" || s.bind == "[::]";
  std::fprintf(err,
               "galaxy: warning: serving on %s: %s can read the pages, maps and sheets of %s "
               "(no password, no encryption)\n",
               s.bind.c_str(),
               everywhere ? "anyone on any network this machine is on"
                          : "anyone who can reach this machine at that address",
               dir.c_str());
}

void route(httplib::Server* server, const std::string& dir, bool check_host, LiveState* live) {
  // Before any route: the events carry the builds' messages too.
  server->set_pre_routing_handler([check_host](const httplib::Request& req,
                                               httplib::Response& res) {
    if (!check_host || loopback_host(req.get_header_value("Host")))
      return httplib::Server::HandlerResponse::Unhandled;
    res.status = 403;
    res.set_content("Only this machine's own address may ask for these pages.\n", "text/plain");
    return httplib::Server::HandlerResponse::Handled;
  });
  server->Get(kEventsRoute, [live](const httplib::Request&, httplib::Response& res) {
    send_events(live, res);
  });
  server->Get(kScriptRoute, [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Cache-Control", "no-store");
    res.set_content(kLiveScript, "text/javascript; charset=utf-8");
  });
  server->Get(".*", [dir, live](const httplib::Request& req, httplib::Response& res) {
    send_file(dir, live, req, res);
  });
}

// Listens on the address and port asked for; the port it listens on, or
// -1 with `why`.
int bind_server(httplib::Server* server, const ServeOptions& s, std::string* why) {
  errno = 0;
  int port = s.port;
  if (s.port == 0)
    port = server->bind_to_any_port(s.bind.c_str());
  else if (!server->bind_to_port(s.bind.c_str(), s.port))
    port = -1;
  if (port < 0)
    *why = listen_failure(s, errno);
  return port;
}

std::string url_of(const std::string& address, int port) {
  bool v6 = address.find(':') != std::string::npos && address[0] != '[';
  return "http://" + (v6 ? "[" + address + "]" : address) + ":" + std::to_string(port) + "/";
}

}  // namespace

int serve_galaxy(const BuildOptions& opt, const ServeOptions& s, const WatchOptions& w,
                 std::FILE* out, std::FILE* err) {
  LiveState live;
  live.run = run_token();
  httplib::Server server;
  // Each open page holds one connection for its events: room for several.
  server.new_task_queue = [] { return new httplib::ThreadPool(16); };
  server.set_socket_options([](socket_t sock) { set_listening_socket_options(sock); });
  route(&server, opt.out_dir, is_loopback_address(s.bind), &live);
  std::string why;
  int port = bind_server(&server, s, &why);
  if (port < 0) {
    std::fprintf(err, "Error: %s\n", why.c_str());
    return 1;
  }
  warn_exposure(s, opt.out_dir, err);
  std::thread listener([&server] { server.listen_after_bind(); });
  // Stopping a server that has not begun to listen would not stop it.
  while (!server.is_running())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::fprintf(out, "galaxy: serving %s at %s\n", opt.out_dir.c_str(),
               url_of(s.bind, port).c_str());
  std::fflush(out);
  if (s.listening)
    s.listening(port);
  WatchOptions watch = w;
  watch.after_build = [&live](int status, const BuildReport& report, const std::string& text) {
    record_build(&live, status, report, text);
  };
  int last = 0;
  int result = watch_galaxy(opt, watch, out, err, &last);
  {
    std::lock_guard<std::mutex> lock(live.mutex);
    live.stopping = true;
    live.changed.notify_all();
  }
  server.stop();
  listener.join();
  std::fprintf(out, "galaxy: stopped serving %s\n", opt.out_dir.c_str());
  return result;
}

}  // namespace galaxy
