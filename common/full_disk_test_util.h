// The one way the tests make writes fail as on a full disk: the run goes
// on in a child process whose files may not grow past a given size. A write
// past it fails with an error (SIGXFSZ is ignored), and the program sees
// exactly what a full disk shows it. Its printed lines come back through a
// pipe, which the limit does not touch. POSIX only: elsewhere each test
// skips itself with SKIP_UNLESS_FILE_SIZE_LIMIT().
#ifndef COMMON_FULL_DISK_TEST_UTIL_H_
#define COMMON_FULL_DISK_TEST_UTIL_H_

#include <cstdio>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

#ifdef _WIN32
#define SKIP_UNLESS_FILE_SIZE_LIMIT() GTEST_SKIP() << "no file size limit on this platform"
#else
#define SKIP_UNLESS_FILE_SIZE_LIMIT() static_cast<void>(0)
#endif

// What a run under the limit printed and the status it returned (-1 when
// the child did not exit normally).
struct LimitedRun {
  int status = -1;
  std::string output;
};

// Runs `program` (it prints on the stream it is given and returns an exit
// status) with every file it writes held to `limit_bytes`.
inline LimitedRun run_with_file_size_limit(long limit_bytes,
                                           const std::function<int(std::FILE*)>& program) {
  LimitedRun result;
#ifdef _WIN32
  static_cast<void>(limit_bytes);
  static_cast<void>(program);
  ADD_FAILURE() << "no file size limit on this platform";
#else
  std::fflush(nullptr);  // nothing buffered may be written twice
  int fds[2];
  if (pipe(fds) != 0) {
    ADD_FAILURE() << "cannot make a pipe";
    return result;
  }
  pid_t pid = fork();
  if (pid < 0) {
    ADD_FAILURE() << "cannot fork";
    close(fds[0]);
    close(fds[1]);
    return result;
  }
  if (pid == 0) {
    close(fds[0]);
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit rl = {static_cast<rlim_t>(limit_bytes), static_cast<rlim_t>(limit_bytes)};
    if (setrlimit(RLIMIT_FSIZE, &rl) != 0)
      _exit(125);
    std::FILE* out = fdopen(fds[1], "w");
    int status = out ? program(out) : 126;
    if (out)
      std::fclose(out);
    _exit(status);
  }
  close(fds[1]);
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0)
    result.output.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int wstatus = 0;
  if (waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus))
    result.status = WEXITSTATUS(wstatus);
#endif
  return result;
}

#endif  // COMMON_FULL_DISK_TEST_UTIL_H_
