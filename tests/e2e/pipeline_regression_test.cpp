// Inputs on which the pipeline fuzzer once found a fault, run again through
// the same check (see pipelinecheck.h); each must now pass.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/e2e/pipelinecheck.h"

namespace {

struct Regression {
  const char* file;  // in tests/e2e/pipeline
  bool explodes;     // whether the command changes the score
  const char* fault;
};

const Regression kRegressions[] = {
    {"unison-across-staves.bin", true,
     "a chord holding one pitch twice, shown on two staves: the export gave both copies the first one's staff"},
    {"tuplet-note-with-two-pitches.bin", false,
     "sixteenths in a triplet of eighths, written without a normal type: the export gave them one, a note "
     "of another tuplet"},
};

TEST(PipelineRegressions, EveryFormerFindingNowPasses) {
  for (const Regression& regression : kRegressions) {
    std::ifstream file(std::string(ZK_PIPELINE_REGRESSIONS) + "/" + regression.file, std::ios::binary);
    ASSERT_TRUE(file) << regression.file;
    const std::vector<std::uint8_t> input((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const e2e::PipelineRun run = e2e::RunPipeline(input.data(), input.size());
    EXPECT_TRUE(run.commandRan) << regression.file;
    EXPECT_EQ(regression.explodes, run.scoreChanged) << regression.file;
    EXPECT_EQ("", run.finding) << regression.file << " (" << regression.fault << ")";
  }
}

}  // namespace
