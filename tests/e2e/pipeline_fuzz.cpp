// libFuzzer target of the whole pipeline (see pipelinecheck.h): any input
// must run without a crash or a finding, under AddressSanitizer and
// UndefinedBehaviorSanitizer. bench/fuzz_pipeline.sh builds and runs it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "tests/e2e/pipelinecheck.h"

namespace {

// How many inputs reached the command, and in how many it changed the score;
// printed when the run ends, to show that the run explodes and does not only read.
struct Counts {
  unsigned long commands = 0;
  unsigned long changed = 0;
  ~Counts() { std::fprintf(stderr, "pipeline: %lu commands run, %lu changed the score\n", commands, changed); }
} counts;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const e2e::PipelineRun run = e2e::RunPipeline(data, size);
  if (run.commandRan) ++counts.commands;
  if (run.scoreChanged) ++counts.changed;
  if (!run.finding.empty()) {
    std::fprintf(stderr, "pipeline finding: %s\n", run.finding.c_str());
    std::abort();
  }
  return 0;
}
