/*
 * Runs the viewer on the standard streams; a failed final flush turns success into status 1.
 */
#include <cstdio>

#include "mapdump/mapdump.h"

int main(int argc, char** argv) {
  int status = run_mapdump(argc, argv, stdout, stderr);
  if (std::fflush(stdout) != 0 && status == 0) {
    std::fputs("Error: writing standard output\n", stderr);
    status = 1;
  }
  return status;
}
