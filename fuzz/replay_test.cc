// Runs every harness on its seed corpus and on every input that a fuzzer
// ever stopped on (regressions/<harness>/), in every build: a finding that
// was fixed stays fixed also where no fuzzer runs, and under the
// sanitizer build each input is checked as the fuzzer checks it.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/test_util.h"
#include "fuzz/replay_table.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> files_in(const fs::path& dir) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file())
      files.push_back(it->path());
  std::sort(files.begin(), files.end());
  return files;
}

// A harness stops the process on a finding, so a failing input ends this
// test with the harness's message; the name printed last is the input.
TEST(Replay, EveryHarnessRunsCleanOnItsSeedsAndPastFindings) {
  for (int i = 0; i < kReplayHarnessCount; ++i) {
    const ReplayHarness& h = kReplayHarnesses[i];
    std::vector<fs::path> seeds = files_in(fs::path(FUZZ_DIR) / "corpus" / h.seeds);
    EXPECT_FALSE(seeds.empty()) << "no seeds for " << h.name;
    std::vector<fs::path> inputs = files_in(fs::path(FUZZ_DIR) / "regressions" / h.name);
    inputs.insert(inputs.end(), seeds.begin(), seeds.end());
    for (const fs::path& input : inputs) {
      std::fprintf(stderr, "replay %s %s\n", h.name, input.string().c_str());
      std::string bytes = read_file_bytes(input.string());
      EXPECT_EQ(h.run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
    }
  }
}

}  // namespace
