// What the benchmarks on the substitute host share: reporting time per item
// (so that a cost linear in the items shows the same figure at every size)
// and emptying the host's call log between iterations, untimed.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "simhost/host.h"

namespace bench {

// Reports the items per iteration as `countName` and the time per item as
// `perItemName`; fails the benchmark when a frame was left outstanding.
inline void ReportPerItem(benchmark::State& state, const simhost::Host& host, std::int64_t items,
                          const std::string& countName, const std::string& perItemName) {
  state.SetItemsProcessed(state.iterations() * items);
  state.counters[countName] = double(items);
  state.counters[perItemName] = benchmark::Counter(
      double(items), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  if (host.OutstandingFrames() != 0) state.SkipWithError("frames left outstanding");
}

// The host logs every call; the log is emptied between iterations, untimed.
inline void ClearLogUntimed(benchmark::State& state, simhost::Host& host) {
  state.PauseTiming();
  host.ClearCallLog();
  state.ResumeTiming();
}

}  // namespace bench
