/*
 * Watches an implode run from the host's side. Before records, for each selected staff, every
 * layer's entries in each selected measure, the first hidden layer holding music, and a digest of
 * the staff. After compares the document with that picture. A measure whose layers 2 onward held
 * entries before and are all empty afterwards counts as imploded. For any other such measure,
 * Reason replays the command's checks on the pictured entries to name why it stayed. Before must
 * run before the command and After after it, since both use the selection, layer count and shapes
 * that Before stores.
 */
#include "tools/report/implodeobserver.h"

#include <algorithm>
#include <cstring>

#include "tools/report/implodereport.h"

namespace tools {
namespace {

// The most notes a chord of the host holds.
constexpr std::size_t kMostNotes = kMaxEntryNotes;

bool IsNoteEntry(const EXENTRY& entry) { return (entry.flags & kEntryNoteFlag) != 0; }

// Equal means the same number of entries, with matching durations, positions and grace flags entry
// by entry, and tuplets over the same entries with byte-equal tuplet data.
bool SameRhythm(const simhost::Document& document, const std::vector<EXENTRY>& a, const std::vector<EXENTRY>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].duration != b[i].duration || a[i].measurePos != b[i].measurePos ||
        ((a[i].flags ^ b[i].flags) & kEntryGraceFlag) != 0)
      return false;
  const std::vector<TupletInfo> x = document.TupletItems(a);
  const std::vector<TupletInfo> y = document.TupletItems(b);
  if (x.size() != y.size()) return false;
  for (std::size_t t = 0; t < x.size(); ++t)
    if (x[t].firstEntry != y[t].firstEntry || x[t].lastEntry != y[t].lastEntry ||
        std::memcmp(&x[t].tuplet, &y[t].tuplet, sizeof x[t].tuplet) != 0)
      return false;
  return true;
}

// Index 0 is layer 1, so this asks whether any layer from 2 onward holds entries.
bool OthersHold(const std::vector<std::vector<EXENTRY>>& layers) {
  for (std::size_t layer = 1; layer < layers.size(); ++layer)
    if (!layers[layer].empty()) return true;
  return false;
}

// Extends the last span only when the measure follows it directly, so adding 3, 4 and 6 gives 3-4,
// 6. Measures must come in ascending order.
void AddMeasure(std::vector<MeasureSpan>* spans, std::int32_t measure) {
  if (!spans->empty() && spans->back().last + 1 == measure)
    spans->back().last = measure;
  else
    spans->push_back(MeasureSpan{measure, measure});
}

}  // namespace

void ImplodeObserver::Before(const simhost::Host& host, const EREGION& selection) {
  const simhost::Document& document = host.document;
  _selection = selection;
  // The command reads the host's answer as a 16-bit number.
  _layerCount = std::int16_t(host.settings.maxLayersAnswer & 0xFFFF);
  _shapes = document.EntryShapes();
  _pictures.clear();
  std::vector<std::int16_t> staves;
  for (std::int32_t slot = selection.startSlot; slot <= selection.endSlot; ++slot) {
    const std::int16_t staff = document.SlotToStaff(std::int16_t(slot), selection.startStaffList);
    // Slots without a staff are skipped, so that pictures and staves stay aligned index by index
    // for the digests below.
    if (staff <= 0) continue;
    Picture picture;
    picture.report.slot = slot;
    picture.report.staff = staff;
    // A selection starting at measure 0 or below pictures no measure at all.
    for (std::int32_t measure = selection.startMeasure; measure <= selection.endMeasure && measure > 0; ++measure) {
      Layers layers;
      for (std::int16_t layer = 0; layer < _layerCount; ++layer)
        layers.push_back(document.Entries(simhost::LayerPlace{staff, std::int16_t(measure), layer}));
      for (std::size_t layer = 0; layer < layers.size(); ++layer) {
        // Layers beyond the hidden-layer list count as shown. Only the lowest hidden layer holding
        // entries is kept, numbered from 1; 0 means none.
        const bool hidden = layer < host.settings.hiddenLayers.size() && host.settings.hiddenLayers[layer];
        if (hidden && !layers[layer].empty() && picture.hiddenLayer == 0) picture.hiddenLayer = std::int32_t(layer + 1);
      }
      picture.measures.push_back(std::move(layers));
    }
    staves.push_back(staff);
    _pictures.push_back(std::move(picture));
  }
  // Digests come back one per staff, in the order given, and are matched by index.
  const std::vector<simhost::StaffDigest> digests = simhost::DigestStaves(document, staves);
  for (std::size_t i = 0; i < _pictures.size(); ++i) _pictures[i].digest = digests[i];
}

std::vector<StaffReport> ImplodeObserver::After(const simhost::Host& host) const {
  const simhost::Document& document = host.document;
  std::vector<std::int16_t> staves;
  for (const Picture& picture : _pictures) staves.push_back(std::int16_t(picture.report.staff));
  const std::vector<simhost::StaffDigest> digests = simhost::DigestStaves(document, staves);
  std::vector<StaffReport> reports;
  for (std::size_t i = 0; i < _pictures.size(); ++i) {
    const Picture& picture = _pictures[i];
    StaffReport report = picture.report;
    // The changed flag comes from the digests alone, not from the layer comparison below.
    report.changed = digests[i] != picture.digest;
    std::set<std::int32_t> imploded;
    bool othersHeld = false;
    for (std::size_t m = 0; m < picture.measures.size(); ++m) {
      const Layers& before = picture.measures[m];
      // Measures where only layer 1 held music appear in no span and no reason.
      if (!OthersHold(before)) continue;
      othersHeld = true;
      // The picture index maps to a measure from the selection start: start 5 and index 2 give
      // measure 7.
      const std::int16_t measure = std::int16_t(_selection.startMeasure + std::int32_t(m));
      bool emptied = true;
      for (std::int16_t layer = 1; layer < _layerCount; ++layer)
        emptied = emptied && document.Entries(simhost::LayerPlace{std::int16_t(report.staff), measure, layer}).empty();
      if (emptied) {
        AddMeasure(&report.measures, measure);
        // Gathered layers come from the picture before the run, numbered from 1.
        for (std::size_t layer = 1; layer < before.size(); ++layer)
          if (!before[layer].empty()) imploded.insert(std::int32_t(layer + 1));
        continue;
      }
      // When a hidden layer holds music, every measure that was not imploded gets the refused-call
      // reason instead of a replayed check.
      const char* reason = picture.hiddenLayer > 0 ? kRefusedCall : Reason(document, picture, m);
      auto group = std::find_if(report.implodeLeftAlone.begin(), report.implodeLeftAlone.end(),
                                [reason](const LeftAloneMeasures& known) { return known.reason == reason; });
      // New reason groups go at the end, keeping the order first met.
      if (group == report.implodeLeftAlone.end()) group = report.implodeLeftAlone.insert(group, LeftAloneMeasures{reason, {}});
      AddMeasure(&group->measures, measure);
    }
    report.imploded.assign(imploded.begin(), imploded.end());
    // A single imploded measure makes the staff imploded, even if other measures stayed.
    if (!report.measures.empty()) {
      report.outcome = StaffOutcome::kImploded;
    } else if (picture.hiddenLayer > 0 && othersHeld) {
      report.outcome = StaffOutcome::kHiddenLayerHolds;
      report.layer = picture.hiddenLayer;
      // The hidden layer becomes the only reason, so the per-reason groups are dropped.
      report.implodeLeftAlone.clear();
    } else {
      report.outcome = othersHeld ? StaffOutcome::kNoMeasureImploded : StaffOutcome::kNothingToImplode;
    }
    reports.push_back(std::move(report));
  }
  return reports;
}

// The checks follow the command's own order.
const char* ImplodeObserver::Reason(const simhost::Document& document, const Picture& picture,
                                    std::size_t index) const {
  const Layers& layers = picture.measures[index];
  const std::int16_t measure = std::int16_t(_selection.startMeasure + std::int32_t(index));
  // The first failing check decides the reason. If none fails, the host is taken to have refused a
  // call.
  if (layers[0].empty()) return kLayer1Empty;
  for (std::size_t layer = 1; layer < layers.size(); ++layer) {
    for (const EXENTRY& entry : layers[layer])
      if (!WithinSelection(measure, entry) && (IsNoteEntry(entry) || (entry.flags & kEntryArticulationFlag) != 0))
        return kNotesOutsideSelection;
    // An empty layer is exempt from the rhythm test.
    if (!layers[layer].empty() && !SameRhythm(document, layers[0], layers[layer])) return kRhythmsDiffer;
  }
  // Entries are paired by index across layers, which relies on the rhythm check having made the
  // counts equal. Pitches in more than one layer count once: layer 1 {C, E} with layer 2 {E, G}
  // makes 3.
  for (std::size_t i = 0; i < layers[0].size(); ++i) {
    std::vector<std::pair<std::int16_t, std::int16_t>> pitches;
    for (const std::vector<EXENTRY>& entries : layers) {
      if (entries.empty() || !IsNoteEntry(entries[i])) continue;
      for (int k = 0; k < entries[i].noteCount; ++k) {
        const auto pitch = std::make_pair(entries[i].notes[k].displacement, entries[i].notes[k].raiseLower);
        if (std::find(pitches.begin(), pitches.end(), pitch) == pitches.end()) pitches.push_back(pitch);
      }
    }
    if (pitches.size() > kMostNotes) return kChordTooLargeToImplode;
  }
  // A shape of another layer's entry whose other end lies outside the selected measures.
  std::set<std::uint32_t> loaded;
  std::set<std::uint32_t> others;
  for (const Layers& measureLayers : picture.measures)
    for (std::size_t layer = 0; layer < measureLayers.size(); ++layer)
      for (const EXENTRY& entry : measureLayers[layer]) loaded.insert(entry.entryNumber);
  for (std::size_t layer = 1; layer < layers.size(); ++layer)
    for (const EXENTRY& entry : layers[layer]) others.insert(entry.entryNumber);
  for (const simhost::EntryShape& shape : _shapes) {
    const std::uint32_t start = std::uint32_t(shape.startEntry);
    const std::uint32_t end = std::uint32_t(shape.endEntry);
    // A shape blocks when one end lies in this measure's other layers and its other end is not
    // among the pictured entries.
    if ((others.count(start) != 0 && loaded.count(end) == 0) || (others.count(end) != 0 && loaded.count(start) == 0))
      return kShapeLeavesSelection;
  }
  return kRefusedCall;
}

bool ImplodeObserver::WithinSelection(std::int16_t measure, const EXENTRY& entry) const {
  // Only the first and last measures are bounded by position; every measure between them lies
  // wholly inside.
  if (measure == _selection.startMeasure && entry.measurePos < _selection.startPos) return false;
  if (measure == _selection.endMeasure && entry.measurePos > _selection.endPos) return false;
  return true;
}

}  // namespace tools
