// Cell details of a large region on the substitute host: a collection's
// region load and a region walk that loads each cell's chord symbols, at two
// sizes of a 20-staff score, against a floor measured in the same run (the
// host's own record lookups for the same cells, without the library). Times
// are reported per cell, so that a cost linear in cells shows as a flat line
// across sizes.
#include <benchmark/benchmark.h>

#include "bench/benchreport.h"
#include "simhost/celldetails.h"
#include "simhost/host.h"
#include "simhost/scorebuilder.h"
#include "tonaroframework/foundation/pkiteratorhandler.h"
#include "tonaroframework/records/pkbrowserregionbase.h"
#include "tonaroframework/records/pkcollectioncelldetail.h"
#include "tonaroframework/score/pkcell.h"
#include "tonaroframework/score/pkcelldetail.h"
#include "tonaroframework/score/pkmusicregion.h"

namespace {

constexpr std::int16_t kStaves = 20;

class Chords : public __PKCollectionCellDetail {
 public:
  __PKCellDetail* CreateElement() override { return new PKChord(); }
};

// A walk that loads every cell's chord symbols and counts them.
class ChordCount : public __PKBrowserRegionBase {
 public:
  bool RegionIterateCellHandler(PKCell* cell, PKIteratorHandler*, PKMusicRegion*) override {
    Chords chords;
    chords.LoadAllForCell(cell);
    found += chords.GetCount();
    return true;
  }
  __PKBase* FindFirst(PKIteratorHandler*) override { return nullptr; }
  int found = 0;
};

// The library looks the host up once per process, so every benchmark shares
// one host; each gets a fresh score of 20 staves and `measures` measures in
// which every other cell holds two chord symbols.
class LargeScore {
 public:
  explicit LargeScore(int measures) : host(SharedHost()), _measures(std::int16_t(measures)) {
    host.document = simhost::Document();
    simhost::ScoreBuilder(host.document).Staves(kStaves).Measures(_measures);
    for (std::int16_t m = 1; m <= _measures; ++m)
      for (std::int16_t s = 1; s <= kStaves; ++s)
        if ((m + s) % 2 == 0)
          for (std::int16_t inci = 0; inci < 2; ++inci)
            host.document.Records().Save(simhost::tags::kChord, simhost::TripleKey(s, m, inci),
                                         simhost::ChordBytes(simhost::ChordSymbol{512 * inci, inci}));
    host.ClearCallLog();
    _region = simhost::Document::MakeRegion(1, kStaves, 1, _measures);
  }

  std::int64_t Cells() const { return std::int64_t(_measures) * kStaves; }
  std::int64_t Chords() const { return Cells(); }  // two in every other cell
  EREGION* Region() { return &_region; }
  std::int16_t Measures() const { return _measures; }

  simhost::Host& host;

 private:
  static simhost::Host& SharedHost() {
    static simhost::Host shared;
    return shared;
  }
  std::int16_t _measures;
  EREGION _region;
};

void Finish(benchmark::State& state, LargeScore& score) {
  benchsupport::ReportPerItem(state, score.Cells(), "cells", "per_cell");
}

void ClearLog(benchmark::State& state, LargeScore& score) { benchsupport::ClearLogUntimed(state, score.host); }

// The floor: the host's own lookups of every cell's first three incis.
void BM_HostLookupFloor(benchmark::State& state) {
  LargeScore score(int(state.range(0)));
  const simhost::RecordStore& records = score.host.document.Records();
  for (auto _ : state) {
    std::int64_t found = 0;
    for (std::int16_t s = 1; s <= kStaves; ++s)
      for (std::int16_t m = 1; m <= score.Measures(); ++m)
        for (std::int16_t inci = 0; inci < 3; ++inci)
          found += records.Find(simhost::tags::kChord, simhost::TripleKey(s, m, inci)) != nullptr;
    if (found != score.Chords()) {
      state.SkipWithError("lookup failed");
      break;
    }
  }
  Finish(state, score);
}

void BM_CollectionLoadAllInRegion(benchmark::State& state) {
  LargeScore score(int(state.range(0)));
  PKMusicRegion region(score.Region());
  for (auto _ : state) {
    Chords chords;
    chords.LoadAllInRegion(&region);
    if (chords.GetCount() != score.Chords()) {
      state.SkipWithError("load failed");
      break;
    }
    ClearLog(state, score);
  }
  Finish(state, score);
}

void BM_RegionWalkLoadingChords(benchmark::State& state) {
  LargeScore score(int(state.range(0)));
  PKMusicRegion region(score.Region());
  PKIteratorHandler handler;
  for (auto _ : state) {
    ChordCount walk;
    if (walk.ForEachInRegion(&handler, &region) != score.Cells() || walk.found != score.Chords()) {
      state.SkipWithError("walk failed");
      break;
    }
    ClearLog(state, score);
  }
  Finish(state, score);
}

BENCHMARK(BM_HostLookupFloor)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CollectionLoadAllInRegion)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegionWalkLoadingChords)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
