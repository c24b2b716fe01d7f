#include "tools/explodeobserver.h"

#include <algorithm>

namespace tools {
namespace {

// The command explodes chords of two to four notes.
constexpr std::int32_t kLargestChordExploded = 4;

bool IsNoteEntry(const EXENTRY& entry) { return (entry.flags & kEntryNoteFlag) != 0; }

// Appends a measure to spans kept in ascending order, joining neighbours.
void AddMeasure(std::vector<MeasureSpan>* spans, std::int32_t measure) {
  if (!spans->empty() && spans->back().last + 1 == measure) {
    spans->back().last = measure;
    return;
  }
  spans->push_back(MeasureSpan{measure, measure});
}

// Answers the staff as left alone by a refused call, without the details of another outcome.
StaffReport Refused(const StaffReport& staff) {
  StaffReport refused;
  refused.slot = staff.slot;
  refused.staff = staff.staff;
  refused.changed = staff.changed;
  refused.outcome = StaffOutcome::kHostRefused;
  return refused;
}

}  // namespace

void ExplodeObserver::Before(const simhost::Host& host, const EREGION& selection) {
  _selection = selection;
  // The command reads the host's answer as a 16-bit number.
  _layerCount = std::int16_t(host.settings.maxLayersAnswer & 0xFFFF);
  _pictures.clear();
  for (std::int32_t slot = selection.startSlot; slot <= selection.endSlot; ++slot) {
    const std::int16_t staff = host.document.SlotToStaff(std::int16_t(slot), selection.startStaffList);
    if (staff <= 0) continue;
    Picture picture;
    picture.expected = Judge(host, staff);
    picture.expected.slot = slot;
    _pictures.push_back(std::move(picture));
  }
  // The staves are pictured together: a digest per staff would walk the whole document once for each.
  const std::vector<simhost::StaffDigest> digests = simhost::DigestStaves(host.document, Staves());
  for (std::size_t i = 0; i < _pictures.size(); ++i) _pictures[i].digest = digests[i];
}

std::vector<std::int16_t> ExplodeObserver::Staves() const {
  std::vector<std::int16_t> staves;
  staves.reserve(_pictures.size());
  for (const Picture& picture : _pictures) staves.push_back(std::int16_t(picture.expected.staff));
  return staves;
}

std::vector<StaffReport> ExplodeObserver::After(const simhost::Host& host) const {
  std::vector<StaffReport> reports;
  const std::vector<simhost::StaffDigest> digests = simhost::DigestStaves(host.document, Staves());
  for (std::size_t i = 0; i < _pictures.size(); ++i) {
    const Picture& picture = _pictures[i];
    StaffReport report = picture.expected;
    report.changed = digests[i] != picture.digest;
    if (report.changed) {
      DescribeExplosion(host.document, &report);
    } else if (report.outcome == StaffOutcome::kExploded) {
      // The staff qualified and yet nothing changed: the command gave up on a refused call.
      report = Refused(report);
    }
    reports.push_back(std::move(report));
  }
  return reports;
}

// The checks follow the command's own order, so that a staff with several
// reasons gets the one the command stops at.
StaffReport ExplodeObserver::Judge(const simhost::Host& host, std::int16_t staff) const {
  const simhost::Document& document = host.document;
  StaffReport report;
  report.staff = staff;
  auto leftAlone = [&report](StaffOutcome outcome) {
    report.outcome = outcome;
    return report;
  };
  if (_layerCount < 2) {
    report.layers = _layerCount;
    return leftAlone(StaffOutcome::kTooFewLayers);
  }
  const std::vector<bool>& hidden = host.settings.hiddenLayers;
  if (!hidden.empty() && hidden[0]) return leftAlone(StaffOutcome::kLayerHidden);

  const std::int16_t first = _selection.startMeasure;
  const std::int16_t last = _selection.endMeasure;
  bool layerOneHoldsMusic = false;
  for (std::int16_t measure = first; measure >= 1 && measure <= last; ++measure)
    layerOneHoldsMusic = layerOneHoldsMusic || !document.Entries(staff, measure, 0).empty();
  if (!layerOneHoldsMusic) return leftAlone(StaffOutcome::kNothingSelected);

  for (std::int16_t layer = 1; layer < _layerCount; ++layer)
    for (std::int16_t measure = first; measure <= last; ++measure)
      if (!document.Entries(staff, measure, layer).empty()) {
        report.layer = layer + 1;
        report.measure = measure;
        return leftAlone(StaffOutcome::kOtherLayerHoldsMusic);
      }

  bool anyWithin = false;
  std::int32_t largest = 0;
  for (std::int16_t measure = first; measure <= last; ++measure)
    for (const EXENTRY& entry : document.Entries(staff, measure, 0)) {
      anyWithin = anyWithin || EntryWithinSelection(measure, entry);
      if (!IsNoteEntry(entry)) continue;
      if (entry.noteCount > kLargestChordExploded && report.measure == 0) report.measure = measure;
      largest = std::max<std::int32_t>(largest, entry.noteCount);
    }
  if (!anyWithin) {
    report.measure = 0;
    return leftAlone(StaffOutcome::kNothingSelected);
  }
  report.notes = largest;
  if (largest < 2) return leftAlone(StaffOutcome::kNoChords);
  if (largest > kLargestChordExploded) return leftAlone(StaffOutcome::kChordTooLarge);
  if (largest > _layerCount) {
    report.layers = _layerCount;
    return leftAlone(StaffOutcome::kTooFewLayers);
  }
  report.outcome = StaffOutcome::kExploded;
  report.layers = largest;
  return report;
}

void ExplodeObserver::DescribeExplosion(const simhost::Document& document, StaffReport* report) const {
  const std::int16_t staff = std::int16_t(report->staff);
  std::int32_t layersHoldingMusic = 0;
  std::vector<MeasureSpan> measures;
  for (std::int16_t measure = _selection.startMeasure; measure >= 1 && measure <= _selection.endMeasure; ++measure) {
    bool newLayerHoldsNotes = false;
    for (std::int16_t layer = 0; layer < _layerCount; ++layer) {
      const std::vector<EXENTRY>& entries = document.Entries(staff, measure, layer);
      if (entries.empty()) continue;
      layersHoldingMusic = std::max<std::int32_t>(layersHoldingMusic, layer + 1);
      if (layer > 0)
        newLayerHoldsNotes = newLayerHoldsNotes || std::any_of(entries.begin(), entries.end(), IsNoteEntry);
    }
    if (newLayerHoldsNotes) AddMeasure(&measures, measure);
  }
  if (layersHoldingMusic < 2) {
    // Changed, yet no new layer: only a refused call in the middle of the command leaves that.
    *report = Refused(*report);
    return;
  }
  report->outcome = StaffOutcome::kExploded;
  report->layers = layersHoldingMusic;
  report->measures = std::move(measures);
  report->layer = 0;
  report->measure = 0;
  report->notes = 0;
}

bool ExplodeObserver::EntryWithinSelection(std::int16_t measure, const EXENTRY& entry) const {
  if (measure == _selection.startMeasure && entry.measurePos < _selection.startPos) return false;
  if (measure == _selection.endMeasure && entry.measurePos > _selection.endPos) return false;
  return true;
}

}  // namespace tools
