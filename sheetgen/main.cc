/*
 * Runs the generator with outputs going to the working folder.
 */
#include <cstdio>

#include "sheetgen/sheetgen.h"

int main(int argc, char** argv) {
  int status = run_sheetgen(argc, argv, stdout, "");
  // Buffered text may first fail to write here.
  if (std::fflush(stdout) != 0 && status == 0) {
    std::fputs("Error: writing standard output\n", stderr);
    status = 1;
  }
  return status;
}
