// Walking the cells of a large region on the substitute host: the cells of
// 20 staves over 250 and 1,000 measures, each asked its key and time
// signature and loaded with all its layers. Times are reported per cell, so
// that a walk whose cost is linear in the cells shows the same figure at both
// sizes; the floor is one record load per cell, the least a walk can do.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/benchsupport.h"
#include "simhost/host.h"
#include "simhost/scorebuilder.h"
#include "tonaroframework/entries/pknoteentrycell.h"
#include "tonaroframework/foundation/pkiteratorhandler.h"
#include "tonaroframework/score/pkcell.h"
#include "tonaroframework/score/pkkeysignature.h"
#include "tonaroframework/score/pkmeasure.h"
#include "tonaroframework/score/pkmusicregion.h"
#include "tonaroframework/score/pktimesignature.h"

namespace {

constexpr std::int16_t kStaves = 20;

// One host per process (the library looks it up once); each benchmark gets a
// fresh score of 20 staves, every cell holding four quarters in layer 1 and
// every fourth cell a second layer; staff 2 has keys of its own.
class LargeScore {
 public:
  explicit LargeScore(int measures) : host(SharedHost()), _measures(std::int16_t(measures)) {
    host.document = simhost::Document();
    host.ClearCallLog();
    simhost::ScoreBuilder score(host.document);
    score.Staves(kStaves).Measures(_measures);
    for (std::int16_t m = 1; m <= _measures; ++m) {
      score.StaffKey(2, m, 1);
      for (std::int16_t s = 1; s <= kStaves; ++s) {
        score.Layer(s, m, 1, "C4/4 E4 G4 C5");
        if ((s + m) % 4 == 0) score.Layer(s, m, 2, "C3/2 G3/2");
      }
    }
  }

  std::int64_t Cells() const { return std::int64_t(_measures) * kStaves; }
  EREGION Region() const { return simhost::Document::MakeRegion(1, kStaves, 1, _measures); }

  simhost::Host& host;

 private:
  static simhost::Host& SharedHost() {
    static simhost::Host shared;
    return shared;
  }

  std::int16_t _measures;
};

// Asks each cell what a region walk asks: key, time and its entries.
class CellVisitor : public PKIteratorHandler {
 public:
  bool Iterate(__PKBase* object) override {
    auto* cell = static_cast<PKCell*>(object);
    sum += cell->GetKeySignature()->GetKeyValue();
    sum += cell->GetTimeSignature()->GetBeats();
    PKNoteEntryCell entries(cell->GetMeasure(), cell->GetStaff());
    entries.SetLayerSelection(PKNoteEntryCell::kSelectAll);
    if (!entries.Load()) return false;
    sum += entries.GetCount();
    return true;
  }
  std::int64_t sum = 0;
};

// Runs `walk` (answering how many cells it got through) over the cells of
// the region on every iteration, and reports the time per cell.
template <class Walk>
void RunOverCells(benchmark::State& state, Walk walk) {
  LargeScore score(int(state.range(0)));
  EREGION bounds = score.Region();
  PKMusicRegion region(&bounds);
  for (auto _ : state) {
    PKCells cells;
    cells.ApplyRegion(&region);
    if (walk(cells) != score.Cells()) {
      state.SkipWithError("the walk stopped short");
      break;
    }
    bench::ClearLogUntimed(state, score.host);
  }
  bench::ReportPerItem(state, score.host, score.Cells(), "cells", "per_cell");
}

void BM_CellWalk(benchmark::State& state) {
  RunOverCells(state, [](PKCells& cells) {
    CellVisitor visitor;
    const int visited = cells.ForEach(&visitor);
    benchmark::DoNotOptimize(visitor.sum);
    return visited;
  });
}

// The floor: per cell, one load of its measure record and nothing else.
void BM_CellFloor(benchmark::State& state) {
  RunOverCells(state, [](PKCells& cells) {
    PKMeasure measure;
    int loaded = 0;
    for (int i = 0; i < cells.GetCount(); ++i) loaded += measure.Load(std::uint16_t(cells.GetCellAt(i)->GetMeasure()));
    return loaded;
  });
}

}  // namespace

BENCHMARK(BM_CellFloor)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CellWalk)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
