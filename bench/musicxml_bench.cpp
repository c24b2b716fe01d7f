// The explode-layers pipeline on a generated large score (a piano part of two
// staves, four-note chords throughout) at two sizes: reading, putting into the
// host, the command itself, and writing back, each timed on its own.
//
// Every iteration starts from fresh objects, built and destroyed outside the
// timed part, so that no stage sees the leftovers of the one before. The heap's
// free memory is handed back to the system before each timed part, so that
// every iteration pays for the memory it touches first, as the tool does in
// its single run: a page touched for the first time costs several times a
// reused one, and whether the allocator reuses pages would otherwise depend on
// the size and the iteration.
//
// The counter "per_note" is the time per input note: it stays level when a
// stage grows linearly. Both sizes lie past the point where a stage's working
// set leaves the processor's caches, so the step that comes with that is not
// taken for growth.
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <map>
#include <memory>
#include <string>

#include "bench/generatedscore.h"
#include "musicxml/hostexport/mxhostexport.h"
#include "musicxml/hostimport/mxhostimport.h"
#include "musicxml/reading/mxreader.h"
#include "musicxml/writing/mxwriter.h"
#include "simhost/host.h"
#include "tonaropdk/hostabi.h"

namespace {

// Four notes a chord, four chords a measure, two staves.
constexpr double kNotesPerMeasure = 4 * 4 * 2;

// The generated text of each size, made once.
const std::string& LargeScore(std::int64_t measures) {
  static std::map<std::int64_t, std::string> texts;
  auto found = texts.find(measures);
  if (found == texts.end()) found = texts.emplace(measures, bench::GenerateScore(int(measures))).first;
  return found->second;
}

// Ends the untimed part of an iteration: the memory freed so far goes back to the system.
void ResumeAfterTrim(benchmark::State& state) {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
  state.ResumeTiming();
}

void CountNotes(benchmark::State& state) {
  state.counters["measures"] = double(state.range(0));
  state.counters["per_note"] = benchmark::Counter(double(state.range(0)) * kNotesPerMeasure,
                                                  benchmark::Counter::kIsIterationInvariantRate |
                                                      benchmark::Counter::kInvert);
}

// The plug-in, loaded once as the host loads it.
struct Plugin : TonaroExtensionExports {
  Plugin() {
    handle = dlopen(ZK_BENCH_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    if (handle != nullptr) Bind([this](const char* name) { return dlsym(handle, name); });
  }
  void* handle = nullptr;
};

Plugin& ThePlugin() {
  static Plugin plugin;
  return plugin;
}

// A score read and put into a substitute host, as the tool has it before the
// command; like the tool's, the host keeps no log of the calls.
struct LoadedScore {
  explicit LoadedScore(std::int64_t measures) {
    host.KeepCallLog(false);
    ok = musicxml::MxReader::ReadMemory(LargeScore(measures), "large.musicxml", &score) &&
         musicxml::MxHostImport::Import(score, 4, &host.document, &binding);
  }
  musicxml::MxScore score;
  simhost::Host host;
  musicxml::MxHostBinding binding;
  bool ok = false;
};

void BM_Read(benchmark::State& state) {
  const std::string& text = LargeScore(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto score = std::make_unique<musicxml::MxScore>();
    ResumeAfterTrim(state);
    if (!musicxml::MxReader::ReadMemory(text, "large.musicxml", score.get())) state.SkipWithError("read failed");
    state.PauseTiming();
    score.reset();
    state.ResumeTiming();
  }
  CountNotes(state);
}

void BM_Import(benchmark::State& state) {
  musicxml::MxScore score;
  if (!musicxml::MxReader::ReadMemory(LargeScore(state.range(0)), "large.musicxml", &score))
    state.SkipWithError("read failed");
  for (auto _ : state) {
    state.PauseTiming();
    auto host = std::make_unique<simhost::Host>();
    auto binding = std::make_unique<musicxml::MxHostBinding>();
    ResumeAfterTrim(state);
    if (!musicxml::MxHostImport::Import(score, 4, &host->document, binding.get()))
      state.SkipWithError("import failed");
    state.PauseTiming();
    binding.reset();
    host.reset();
    state.ResumeTiming();
  }
  CountNotes(state);
}

void BM_Explode(benchmark::State& state) {
  Plugin& plugin = ThePlugin();
  if (plugin.invoke == nullptr || plugin.version == nullptr) {
    state.SkipWithError("the plug-in has no TonaroExtensionInvoke");
    for (auto _ : state) {
    }
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto loaded = std::make_unique<LoadedScore>(state.range(0));
    EREGION selection = loaded->host.document.WholeDocument();
    loaded->host.document.SetSelection(selection);
    plugin.version(kTonaroFrameworkVersion);
    ResumeAfterTrim(state);
    if (!loaded->ok || plugin.invoke(0, 0, &selection, 0) != 1) state.SkipWithError("explode failed");
    state.PauseTiming();
    loaded.reset();
    state.ResumeTiming();
  }
  CountNotes(state);
}

// The host's frame services, as the plug-in calls them.
class FrameServices {
 public:
  explicit FrameServices(simhost::Host& host)
      : _load(reinterpret_cast<LoadFn>(host.Resolve("HK_LoadTGF"))),
        _save(reinterpret_cast<PassFn>(host.Resolve("HK_SaveTGF"))),
        _free(reinterpret_cast<PassFn>(host.Resolve("HK_FreeTGF"))),
        _insert(reinterpret_cast<InsertFn>(host.Resolve("HK_InsertEXENTRY"))) {}

  // Loads a layer of a staff's measure as the command does: the slot in the document's own list, flag 0.
  EXTGF2005a* Load(std::int16_t slot, std::int16_t measure, std::int32_t layer) const {
    return _load(0, slot, measure, layer, 0, kTonaroFrameworkVersion);
  }
  std::int32_t Save(EXTGF2005a* frame) const { return _save(frame, kTonaroFrameworkVersion); }
  void Free(EXTGF2005a* frame) const { _free(frame, kTonaroFrameworkVersion); }
  std::int32_t Insert(EXTGF2005a* frame, std::int16_t index, std::int16_t count) const {
    return _insert(frame, index, count, kTonaroFrameworkVersion);
  }

 private:
  using LoadFn = EXTGF2005a*(TONARO_CALL*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                           std::uint32_t);
  using PassFn = std::int32_t(TONARO_CALL*)(EXTGF2005a*, std::uint32_t);
  using InsertFn = std::int32_t(TONARO_CALL*)(EXTGF2005a*, std::int16_t, std::int16_t, std::uint32_t);

  LoadFn _load;
  PassFn _save;
  PassFn _free;
  InsertFn _insert;
};

// Times `cell(services, slot, measure)` over every staff and measure of the
// score; each call answers the saves that succeeded, `savesPerCell` of them
// when nothing failed.
template <typename Cell>
void TimeCells(benchmark::State& state, std::int32_t savesPerCell, Cell cell) {
  for (auto _ : state) {
    state.PauseTiming();
    auto loaded = std::make_unique<LoadedScore>(state.range(0));
    const FrameServices services(loaded->host);
    const std::int16_t staves = loaded->host.document.StaffCount();
    const std::int16_t measures = loaded->host.document.MeasureCount();
    ResumeAfterTrim(state);
    std::int32_t saved = 0;
    for (std::int16_t slot = 1; slot <= staves; ++slot)
      for (std::int16_t measure = 1; measure <= measures; ++measure) saved += cell(services, slot, measure);
    if (!loaded->ok || saved != std::int32_t(staves) * measures * savesPerCell)
      state.SkipWithError("a frame service failed");
    state.PauseTiming();
    loaded.reset();
    state.ResumeTiming();
  }
  CountNotes(state);
}

// The host floor of the explode: every frame the command touches (four layers
// of every staff and measure) loaded, saved and freed once through the host's
// services, and nothing else.
void BM_HostFrames(benchmark::State& state) {
  constexpr std::int32_t kLayers = 4;
  TimeCells(state, kLayers, [](const FrameServices& services, std::int16_t slot, std::int16_t measure) {
    std::int32_t saved = 0;
    for (std::int32_t layer = 0; layer < kLayers; ++layer) {
      EXTGF2005a* frame = services.Load(slot, measure, layer);
      if (frame == nullptr) continue;
      saved += services.Save(frame);
      services.Free(frame);
    }
    return saved;
  });
}

// Makes `layer` of a cell a copy of the loaded layer 1 `source`, as the host
// calls of the explode do: loaded, given as many new entries, filled, saved,
// freed and loaded again for the entry numbers the save gave. Answers 1 when
// the save succeeded.
std::int32_t CopyLayer(const FrameServices& services, const EXTGF2005a* source, std::int16_t slot,
                       std::int16_t measure, std::int32_t layer) {
  EXTGF2005a* target = services.Load(slot, measure, layer);
  if (target == nullptr) return 0;
  std::int32_t saved = 0;
  if (services.Insert(target, 0, source->entryCount) != 0 && target->entryCount == source->entryCount) {
    for (std::int16_t i = 0; i < source->entryCount; ++i) {
      target->entries[i] = source->entries[i];
      target->entries[i].entryNumber = 0;
    }
    saved = services.Save(target);
  }
  services.Free(target);
  if (EXTGF2005a* numbered = services.Load(slot, measure, layer)) services.Free(numbered);
  return saved;
}

// The host calls the explode cannot do without, made measure by measure with
// nothing around them: layer 1 and three empty layers loaded, layer 1's entries
// inserted and copied into each empty layer, each new layer saved, loaded again
// to learn its entry numbers (the host numbers new entries only in the document)
// and freed, and layer 1 saved. Against BM_HostFrames it shows how much of the
// explode's time the host's services alone take, whatever the framework does.
void BM_HostExplodeCalls(benchmark::State& state) {
  constexpr std::int32_t kNewLayers = 3;
  TimeCells(state, kNewLayers + 1, [](const FrameServices& services, std::int16_t slot, std::int16_t measure) {
    EXTGF2005a* source = services.Load(slot, measure, 0);
    if (source == nullptr) return 0;
    std::int32_t saved = 0;
    for (std::int32_t layer = 1; layer <= kNewLayers; ++layer)
      saved += CopyLayer(services, source, slot, measure, layer);
    saved += services.Save(source);
    services.Free(source);
    return saved;
  });
}

void BM_ExportAndWrite(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto loaded = std::make_unique<LoadedScore>(state.range(0));
    std::string text;
    ResumeAfterTrim(state);
    if (!loaded->ok || !musicxml::MxHostExport::Export(loaded->host.document, loaded->binding, &loaded->score) ||
        !musicxml::MxWriter::WriteText(loaded->score, &text))
      state.SkipWithError("export or write failed");
    state.PauseTiming();
    loaded.reset();
    text.clear();
    text.shrink_to_fit();
    state.ResumeTiming();
  }
  CountNotes(state);
}

BENCHMARK(BM_Read)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Import)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Explode)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostFrames)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostExplodeCalls)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportAndWrite)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
