/*
 * Runs the checker, printing to standard output.
 */
#include <cstdio>

#include "sheetlint/sheetlint.h"

int main(int argc, char** argv) {
  int status = run_sheetlint(argc, argv, stdout);
  // Buffered writes may fail only here; 2 then replaces the checker's status.
  if (std::fflush(stdout) != 0) {
    std::fputs("Error: writing standard output\n", stderr);
    status = 2;
  }
  return status;
}
