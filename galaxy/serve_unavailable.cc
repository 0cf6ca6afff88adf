// `galaxy serve` where the build has no web server library (the Windows
// build): a clear word instead of the command.
#include "galaxy/serve.h"

namespace galaxy {

int serve_galaxy(const BuildOptions& opt, const ServeOptions&, const WatchOptions&,
                 std::FILE*, std::FILE* err) {
  std::fprintf(err,
               "Error: this build of galaxy has no web server: 'galaxy serve' is not part of "
               "it. Run 'galaxy watch' and open %s/index.html instead.\n",
               opt.out_dir.c_str());
  return 1;
}

}  // namespace galaxy
