#include <cstdio>

#include "galaxy/galaxy.h"

int main(int argc, char** argv) {
  return run_galaxy(argc, argv, stdout, stderr);
}
