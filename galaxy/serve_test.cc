// galaxy serve: which paths reach which files, and the server itself over
// the loopback address while builds run.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/test_util.h"
#include "galaxy/galaxy_test_util.h"
#include "galaxy/serve.h"
#include "galaxy/serve_files.h"

namespace {

namespace fs = std::filesystem;
using galaxy::ServeVerdict;

// Goes into files the server must not hand out, so finding it in a response shows that one of them
// was read.
const char kSecret[] = "not for the browser";

// A folder as galaxy leaves it, with what a person or an attacker may
// have put beside it: a file outside, links leading out, other files.
struct ServedFolder {
  // Must stay ahead of the two paths below, which are initialised from it in order of declaration.
  ScratchDir scratch;
  std::string dir = scratch.file("out");
  std::string outside = scratch.file("outside.html");
  bool links = true;

  ServedFolder() {
    fs::create_directories(fs::path(dir) / "systems");
    fs::create_directories(scratch.file("elsewhere"));
    for (const char* name : {"index.html", "galaxy.svg", "Alpha.csv", "Alpha.map",
                             "systems/Alpha.html", "systems/Alpha.js", "galaxy.lock",
                             "galaxy.busy", ".Alpha.csv.0123456789abcdef.galaxy-tmp",
                             "Alpha.csv.bak", "notes.key"})
      write_file_bytes((fs::path(dir) / name).string(), "<html></html>\n");
    write_file_bytes(outside, kSecret);
    write_file_bytes(scratch.file("elsewhere/x.html"), kSecret);
    // With an error_code, a system that refuses links does not make these calls throw; `links`
    // turns false and the link cases are left out.
    std::error_code ec;
    fs::create_symlink(outside, fs::path(dir) / "link.html", ec);
    fs::create_directory_symlink(scratch.file("elsewhere"), fs::path(dir) / "linked", ec);
    links = !ec;
  }
};

TEST(ServeFiles, OnlyGalaxysFilesInTheFolder) {
  ServedFolder f;
  // The length is given because a plain literal would end at the zero byte, leaving /index.html,
  // which is served: 11 characters, the zero byte and .txt make 16. Whole, it is refused for its
  // control character.
  const std::string nul("/index.html\0.txt", 16);
  // /%2e%2e/outside.html is not found rather than refused: %2e%2e starts with a percent sign, so
  // it is a plain name, .html is a known kind, and no such folder exists. /..%2foutside.html is a
  // single segment starting with a dot, hence refused; /systems is refused for its lack of a known
  // extension, before the disk is looked at.
  struct Case {
    std::string path;
    ServeVerdict verdict;
    const char* file;  // for kFile: the file it reads, below the folder
    const char* type;
  } cases[] = {
      {"/", ServeVerdict::kFile, "index.html", "text/html; charset=utf-8"},
      {"/index.html", ServeVerdict::kFile, "index.html", "text/html; charset=utf-8"},
      {"/galaxy.svg", ServeVerdict::kFile, "galaxy.svg", "image/svg+xml"},
      {"/Alpha.map", ServeVerdict::kFile, "Alpha.map", "application/octet-stream"},
      {"/systems/Alpha.html", ServeVerdict::kFile, "systems/Alpha.html", "text/html; charset=utf-8"},
      {"/systems/Alpha.js", ServeVerdict::kFile, "systems/Alpha.js", "text/javascript; charset=utf-8"},
      {"/Beta.svg", ServeVerdict::kNotFound, "", ""},
      // Out of the folder, however spelled: the server decodes once, and
      // what it hands over is never decoded again.
      {"/../outside.html", ServeVerdict::kRefused, "", ""},
      {"/systems/../../outside.html", ServeVerdict::kRefused, "", ""},
      {"/systems/../index.html", ServeVerdict::kRefused, "", ""},
      {"/./index.html", ServeVerdict::kRefused, "", ""},
      {"/%2e%2e/outside.html", ServeVerdict::kNotFound, "", ""},
      {"/..%2foutside.html", ServeVerdict::kRefused, "", ""},
      {"/..\\outside.html", ServeVerdict::kRefused, "", ""},
      {"/" + f.outside, ServeVerdict::kRefused, "", ""},
      {"//index.html", ServeVerdict::kRefused, "", ""},
      {"index.html", ServeVerdict::kRefused, "", ""},
      {"/C:/Windows/win.ini", ServeVerdict::kRefused, "", ""},
      {"/index.html.", ServeVerdict::kRefused, "", ""},
      {"/index.html ", ServeVerdict::kRefused, "", ""},
      {nul, ServeVerdict::kRefused, "", ""},
      // No listing, no bookkeeping, nothing galaxy does not write.
      {"/systems/", ServeVerdict::kRefused, "", ""},
      {"/systems", ServeVerdict::kRefused, "", ""},
      {"/galaxy.lock", ServeVerdict::kRefused, "", ""},
      {"/galaxy.busy", ServeVerdict::kRefused, "", ""},
      {"/.Alpha.csv.0123456789abcdef.galaxy-tmp", ServeVerdict::kRefused, "", ""},
      {"/Alpha.csv.bak", ServeVerdict::kRefused, "", ""},
      {"/notes.key", ServeVerdict::kRefused, "", ""},
  };
  for (const Case& c : cases) {
    galaxy::ServedFile file;
    EXPECT_EQ(galaxy::served_file(f.dir, c.path, &file), c.verdict) << c.path;
    if (c.verdict != ServeVerdict::kFile)
      continue;
    EXPECT_TRUE(fs::equivalent(file.path, fs::path(f.dir) / c.file)) << c.path;
    EXPECT_EQ(file.content_type, c.type) << c.path;
  }
  // GTEST_SKIP returns from the test, so it stands after the table, which needs no links.
  if (!f.links)
    GTEST_SKIP() << "no symbolic links here";
  // linked/x.html leads to a regular file, but the step before it is a link and not a folder,
  // which is enough to refuse it.
  for (const char* path : {"/link.html", "/linked/x.html"}) {
    galaxy::ServedFile file;
    EXPECT_EQ(galaxy::served_file(f.dir, path, &file), ServeVerdict::kRefused) << path;
  }
}

TEST(ServeFiles, LoopbackNamesOnly) {
  struct Case {
    const char* host;
    bool loopback;
  } cases[] = {
      {"127.0.0.1", true},        {"127.0.0.1:8080", true}, {"localhost:8080", true},
      {"LocalHost", true},        {"[::1]:8080", true},     {"[::1]", true},
      {"evil.example", false},    {"evil.example:8080", false},
      {"127.0.0.1.evil.example", false},  {"", false},     {"192.168.1.2:8080", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(galaxy::loopback_host(c.host), c.loopback) << c.host;
}

// galaxy serve on a small galaxy, in this process, on a free port of the
// loopback address; ended through the stop flag.
struct Server {
  galaxy_test::Galaxy g{galaxy_test::kSmallGalaxy};
  std::atomic<bool> stop{false};
  std::atomic<int> port{0};
  // Set by the thread as serve_galaxy returns; end() reads it after the join, so it needs no lock.
  int status = -1;
  CapturedOutput out, err;
  std::thread thread;

  Server() {
    galaxy::ServeOptions s;
    s.port = 0;
    s.listening = [this](int p) { port = p; };
    galaxy::WatchOptions w;
    w.poll_ms = 20;
    w.stop = &stop;
    // `s` and `w` are copied because they are gone once the constructor returns; the members
    // reached through `this` outlive the thread, which end() joins before they are destroyed.
    thread = std::thread([this, s, w] { status = galaxy::serve_galaxy(g.opt, s, w, out.file, err.file); });
    // The port stays 0 until serve_galaxy calls `listening`, which it does once the server runs,
    // so a test can connect straight away.
    while (port == 0 && !stop)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ~Server() { end(); }
  // May be called again: when a test has already ended the server, the destructor's call finds
  // nothing to join.
  int end() {
    stop = true;
    if (thread.joinable())
      thread.join();
    return status;
  }
  httplib::Client client() const {
    httplib::Client c("127.0.0.1", port);
    c.set_url_encode(false);  // the paths go out exactly as written
    return c;
  }
  // The first event the page would get, once the build count reaches `build`.
  std::string event_after(long build) {
    auto c = client();
    std::string seen;
    // A new connection gets the state at once, so each attempt reads one event, up to its blank
    // line, and drops the endless stream. The pauses of 600 attempts at 50 ms add up to 30
    // seconds; then the last text seen goes back for the failure message.
    for (int attempt = 0; attempt < 600; ++attempt) {
      std::string text;
      c.Get("/.serve/events", [&](const char* data, std::size_t n) {
        text.append(data, n);
        return text.find("\n\n") == std::string::npos;
      });
      seen = text;
      if (text.find("\"build\":" + std::to_string(build)) != std::string::npos)
        return text;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return seen;
  }
};

TEST(Serve, ServesThePagesWithTheirScriptAndNothingElse) {
  Server s;
  ASSERT_NE(s.port, 0);
  std::string first = s.event_after(1);
  EXPECT_NE(first.find("event: build"), std::string::npos) << first;
  EXPECT_NE(first.find("\"errors\":[]"), std::string::npos) << first;
  write_file_bytes(s.g.scratch.file("outside.html"), kSecret);
  auto c = s.client();
  auto index = c.Get("/");
  ASSERT_TRUE(index);
  EXPECT_EQ(index->status, 200);
  EXPECT_NE(index->body.find("<script src=\"/.serve/live.js\""), std::string::npos);
  EXPECT_EQ(index->get_header_value("Cache-Control"), "no-store");
  auto script = c.Get("/.serve/live.js");
  ASSERT_TRUE(script);
  EXPECT_NE(script->body.find("EventSource"), std::string::npos);
  for (const char* path : {"/%2e%2e/outside.html", "/%2E%2E/outside.html", "/..%2foutside.html",
                           "/systems/%2e%2e/%2e%2e/outside.html", "/%252e%252e/outside.html",
                           "/..%5coutside.html", "/galaxy.lock", "/systems/", "/%2fetc%2fpasswd"}) {
    auto r = c.Get(path);
    ASSERT_TRUE(r) << path;
    // The handlers answer 403 or 404; 400 leaves room for the library to turn down a request
    // itself.
    EXPECT_TRUE(r->status == 400 || r->status == 403 || r->status == 404)
        << path << ": " << r->status;
    EXPECT_EQ(r->body.find(kSecret), std::string::npos) << path;
  }
  // A page elsewhere whose name leads here must not read the folder.
  for (const char* path : {"/", "/.serve/events"}) {
    auto foreign = c.Get(path, {{"Host", "evil.example"}});
    ASSERT_TRUE(foreign) << path;
    EXPECT_EQ(foreign->status, 403) << path;
  }
  EXPECT_EQ(s.end(), 0);
}

TEST(Serve, StaysWholeWhileBuildsRunAndReportsTheirErrors) {
  Server s;
  s.event_after(1);
  std::atomic<bool> done{false};
  std::atomic<int> torn{0}, fetched{0};
  std::thread reader([&] {
    auto c = s.client();
    while (!done) {
      for (const char* path : {"/index.html", "/galaxy.svg"}) {
        auto r = c.Get(path);
        ++fetched;
        // A whole page or SVG has a closing tag and ends in a newline. The order matters: the
        // result is tested before it is used, and an empty body fails the search before back()
        // could be called on it.
        if (!r || r->status != 200 || r->body.find("</") == std::string::npos ||
            (r->body.back() != '\n'))
          ++torn;
      }
    }
  });
  // Each save starts a build that writes the pages again.
  std::string design = galaxy_test::kSmallGalaxy;
  // Build 1 ran at the start, so the first save makes build 2. Waiting for each build before the
  // next save keeps them one to one; two saves in one build would leave the count short of 4.
  for (int i = 2; i <= 4; ++i) {
    design += "Center,Extra" + std::to_string(i) + "\nStar,Extra" + std::to_string(i) + " Star\n";
    s.g.save(s.g.design, design);
    std::string e = s.event_after(i);
    EXPECT_NE(e.find("\"build\":" + std::to_string(i)), std::string::npos) << e;
  }
  done = true;
  reader.join();
  // Without a single fetch, a count of no torn pages would prove nothing.
  EXPECT_GT(fetched.load(), 0);
  EXPECT_EQ(torn.load(), 0);
  // A build with errors tells the page what they are.
  s.g.save(s.g.design, galaxy_test::replaced(design, "Shipyard", "Shipyrd"));
  std::string e = s.event_after(5);
  EXPECT_NE(e.find("\"status\":1"), std::string::npos) << e;
  EXPECT_NE(e.find(":6:3: error: "), std::string::npos) << e;
  EXPECT_EQ(s.end(), 0);
}

TEST(Serve, APortInUseIsAClearError) {
  Server first;
  ASSERT_NE(first.port, 0);
  galaxy_test::Galaxy g(galaxy_test::kSmallGalaxy);
  galaxy::ServeOptions s;
  s.port = first.port;
  CapturedOutput out, err;
  // Set beforehand so that serve_galaxy would end, not watch on, if it got the port after all.
  std::atomic<bool> stop{true};
  galaxy::WatchOptions w;
  w.stop = &stop;
  EXPECT_EQ(galaxy::serve_galaxy(g.opt, s, w, out.file, err.file), 1);
  EXPECT_NE(err.text().find("Error: cannot serve on 127.0.0.1:" + std::to_string(first.port) +
                            ": the port is in use"),
            std::string::npos)
      << err.text();
}

TEST(Serve, EndsCleanlyWithAPageListening) {
  Server s;
  s.event_after(1);
  std::atomic<bool> ended{false};
  // The receiver accepts whatever comes, so the request lasts until the server ends it:
  // serve_galaxy sets `stopping` and wakes the waiting provider, which returns false.
  std::thread page([&] {
    auto c = s.client();
    c.Get("/.serve/events", [](const char*, std::size_t) { return true; });
    ended = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(s.end(), 0);
  page.join();
  EXPECT_TRUE(ended);
  EXPECT_NE(s.out.text().find("galaxy: stopped serving"), std::string::npos);
}

}  // namespace
