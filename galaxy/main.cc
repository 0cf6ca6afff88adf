#include <cstdio>

#include "galaxy/galaxy.h"
#include "galaxy/platform.h"

int main(int argc, char** argv) {
  if (!is_desktop_command_line(argc, argv) || !galaxy::started_from_desktop())
    return run_galaxy(argc, argv, stdout, stderr, true);
  // Its window closes when galaxy ends: the designer reads the result first.
  int status = run_galaxy_from_desktop(argc, argv, stdout, stderr);
  galaxy::wait_for_key();
  return status;
}
