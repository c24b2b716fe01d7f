// What the benchmarks on the substitute host share: the time per item they
// report, and the host's call log emptied between iterations without timing it.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

#include "simhost/host.h"

namespace benchsupport {

// Reports `items` items per iteration, as a count named `countName` and a time per item named `perName`.
inline void ReportPerItem(benchmark::State& state, std::int64_t items, const char* countName, const char* perName) {
  state.SetItemsProcessed(state.iterations() * items);
  state.counters[countName] = double(items);
  state.counters[perName] =
      benchmark::Counter(double(items), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The host logs every call; the log is emptied between iterations, untimed.
inline void ClearLogUntimed(benchmark::State& state, simhost::Host& host) {
  state.PauseTiming();
  host.ClearCallLog();
  state.ResumeTiming();
}

}  // namespace benchsupport
