/*
 * Predicts, before the command runs, what it will do to each selected staff, and afterwards
 * compares the document to tell what happened. Before stores the selection and the layer count,
 * plus one Picture per staff: the expected report from Judge, any passages from FindPassages,
 * copies of every measure's entries by layer when the staff is split, and a digest. After digests
 * the same staves in the same order and refines each report. Split staves go through
 * JudgePassagesAfter and changed staves through DescribeExplosion, while a staff expected to
 * explode that stayed the same becomes Refused. After indexes pictures and digests by position, so
 * it needs the pictures Before made.
 */
#include "tools/report/explodeobserver.h"

#include <algorithm>
#include <cstring>

namespace tools {
namespace {

// The command explodes chords of two to four notes.
constexpr std::int32_t kLargestChordExploded = 4;

bool IsNoteEntry(const EXENTRY& entry) { return (entry.flags & kEntryNoteFlag) != 0; }

// Appends a measure to spans kept in ascending order, joining neighbours.
void AddMeasure(std::vector<MeasureSpan>* spans, std::int32_t measure) {
  // Joins only with the last span, so measures must arrive in ascending order: 3 after 1–2 gives
  // 1–3, while 5 starts a new span.
  if (!spans->empty() && spans->back().last + 1 == measure) {
    spans->back().last = measure;
    return;
  }
  spans->push_back(MeasureSpan{measure, measure});
}

// Answers the staff as left alone by a refused call, without the details of another outcome.
StaffReport Refused(const StaffReport& staff) {
  // Only slot, staff and changed carry over; layers, measures, passages and the rest go back to
  // their defaults.
  StaffReport refused;
  refused.slot = staff.slot;
  refused.staff = staff.staff;
  refused.changed = staff.changed;
  refused.outcome = StaffOutcome::kHostRefused;
  return refused;
}

}  // namespace

void ExplodeObserver::Before(const simhost::Host& host, const EREGION& selection, bool wherePossible) {
  _selection = selection;
  _wherePossible = wherePossible;
  // The command reads the host's answer as a 16-bit number.
  _layerCount = std::int16_t(host.settings.maxLayersAnswer & 0xFFFF);
  _pictures.clear();
  for (std::int32_t slot = selection.startSlot; slot <= selection.endSlot; ++slot) {
    // Slots map to staves through the selection's staff list; a slot with no staff gets no
    // picture.
    const std::int16_t staff = host.document.SlotToStaff(std::int16_t(slot), selection.startStaffList);
    if (staff <= 0) continue;
    Picture picture;
    picture.expected = Judge(host, staff, selection);
    picture.expected.slot = slot;
    const StaffOutcome outcome = picture.expected.outcome;
    // Passages are sought only for these two outcomes, where parts of the selection may still
    // qualify.
    if (outcome == StaffOutcome::kOtherLayerHoldsMusic || outcome == StaffOutcome::kChordTooLarge)
      FindPassages(host, &picture.expected);
    // Entries are stored measure by measure with the layers inside, so measure m, layer l sits at
    // (m - startMeasure) * _layerCount + l, the layout JudgePassagesAfter reads.
    if (picture.expected.split)
      for (std::int16_t measure = selection.startMeasure; measure <= selection.endMeasure; ++measure)
        for (std::int16_t layer = 0; layer < _layerCount; ++layer)
          picture.entries.push_back(host.document.Entries(staff, measure, layer));
    _pictures.push_back(std::move(picture));
  }
  // The staves are pictured together: a digest per staff would walk the whole document once for each.
  const std::vector<simhost::StaffDigest> digests = simhost::DigestStaves(host.document, Staves());
  // DigestStaves answers in the order of Staves(), so digest i belongs to picture i.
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
    // Split staves are judged passage by passage whether or not the whole staff changed.
    if (report.split) {
      JudgePassagesAfter(host.document, picture, &report);
    } else if (report.changed) {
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
StaffReport ExplodeObserver::Judge(const simhost::Host& host, std::int16_t staff, const EREGION& selection) const {
  const simhost::Document& document = host.document;
  StaffReport report;
  report.staff = staff;
  auto leftAlone = [&report](StaffOutcome outcome) {
    report.outcome = outcome;
    return report;
  };
  // Fewer than two layers is checked before anything else.
  if (_layerCount < 2) {
    report.layers = _layerCount;
    return leftAlone(StaffOutcome::kTooFewLayers);
  }
  const std::vector<bool>& hidden = host.settings.hiddenLayers;
  if (!hidden.empty() && hidden[0]) return leftAlone(StaffOutcome::kLayerHidden);

  const std::int16_t first = selection.startMeasure;
  const std::int16_t last = selection.endMeasure;
  bool layerOneHoldsMusic = false;
  // When the selection starts below measure 1 this loop does not run, and the staff is judged to
  // have nothing selected.
  for (std::int16_t measure = first; measure >= 1 && measure <= last; ++measure)
    layerOneHoldsMusic = layerOneHoldsMusic || !document.Entries(staff, measure, 0).empty();
  if (!layerOneHoldsMusic) return leftAlone(StaffOutcome::kNothingSelected);

  // The first non-empty higher layer wins, searched layer by layer and then measure by measure;
  // report.layer counts from 1.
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
      // Positions within the selection matter only for the anyWithin test; largest counts every
      // note entry of the measures, including those outside.
      anyWithin = anyWithin || EntryWithinSelection(selection, measure, entry);
      if (!IsNoteEntry(entry)) continue;
      // Records the first measure with a chord of more than four notes, which the kChordTooLarge
      // report names.
      if (entry.noteCount > kLargestChordExploded && report.measure == 0) report.measure = measure;
      largest = std::max<std::int32_t>(largest, entry.noteCount);
    }
  if (!anyWithin) {
    report.measure = 0;
    return leftAlone(StaffOutcome::kNothingSelected);
  }
  // With 4 layers, a largest chord of 3 explodes into 3 layers; with 2 layers it is too few
  // layers; a chord of 5 is too large, whatever the layers.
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
  // For each measure this finds the highest layer holding entries and whether a layer above the
  // first holds notes and not just rests. With layers 1 to 3 filled and notes in layer 2,
  // layersHoldingMusic is 3 and the measure is recorded.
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
  // Clears the pre-run details that only left-alone outcomes use.
  report->layer = 0;
  report->measure = 0;
  report->notes = 0;
}

bool ExplodeObserver::EntryWithinSelection(const EREGION& selection, std::int16_t measure, const EXENTRY& entry) {
  // Positions are checked only in the first and last measure, and measures between lie wholly
  // inside; in a one-measure selection both checks apply.
  if (measure == selection.startMeasure && entry.measurePos < selection.startPos) return false;
  if (measure == selection.endMeasure && entry.measurePos > selection.endPos) return false;
  return true;
}

void ExplodeObserver::FindPassages(const simhost::Host& host, StaffReport* report) const {
  const simhost::Document& document = host.document;
  const std::int16_t staff = std::int16_t(report->staff);
  // Per measure, the reason it belongs to no passage, in the order the command judges.
  auto reasonOf = [&](std::int16_t measure, std::int32_t* layer) {
    for (std::int16_t other = 1; other < _layerCount; ++other)
      if (!document.Entries(staff, measure, other).empty()) {
        *layer = other + 1;
        return StaffOutcome::kOtherLayerHoldsMusic;
      }
    const std::vector<EXENTRY>& entries = document.Entries(staff, measure, 0);
    if (entries.empty()) return StaffOutcome::kNothingSelected;
    for (const EXENTRY& entry : entries)
      if (IsNoteEntry(entry) && entry.noteCount > kLargestChordExploded) return StaffOutcome::kChordTooLarge;
    return StaffOutcome::kExploded;
  };
  std::vector<MeasureSpan> passages;
  // Measures passing all three checks join passages; the others group into left-alone spans,
  // joined when adjacent and sharing reason and layer.
  for (std::int16_t measure = _selection.startMeasure; measure <= _selection.endMeasure; ++measure) {
    std::int32_t layer = 0;
    const StaffOutcome reason = reasonOf(measure, &layer);
    if (reason == StaffOutcome::kExploded) {
      AddMeasure(&passages, measure);
      continue;
    }
    std::vector<LeftAloneSpan>& spans = report->leftAlone;
    if (!spans.empty() && spans.back().measures.last + 1 == measure && spans.back().reason == reason &&
        spans.back().layer == layer)
      spans.back().measures.last = measure;
    else
      spans.push_back(LeftAloneSpan{MeasureSpan{measure, measure}, reason, layer});
  }
  for (const MeasureSpan& span : passages) {
    EREGION narrowed = _selection;
    // A passage not starting at the selection's first measure starts at its measure's beginning,
    // and one not ending at the last runs to kEndOfMeasure, so inner measures are judged whole.
    if (span.first != _selection.startMeasure) narrowed.startPos = 0;
    if (span.last != _selection.endMeasure) narrowed.endPos = kEndOfMeasure;
    narrowed.startMeasure = std::int16_t(span.first);
    narrowed.endMeasure = std::int16_t(span.last);
    // Judge reruns on each passage to get its own outcome from the full checks, such as chord size
    // against the layers.
    const StaffReport judged = Judge(host, staff, narrowed);
    PassageReport passage;
    passage.measures = span;
    passage.outcome = judged.outcome;
    // Judge sets layers only for these two outcomes.
    passage.layers = judged.outcome == StaffOutcome::kExploded || judged.outcome == StaffOutcome::kTooFewLayers
                         ? judged.layers
                         : 0;
    passage.notes = judged.notes;
    report->passages.push_back(passage);
  }
  // Passages are always recorded, but the staff is split only when the command was asked to work
  // where possible.
  report->split = _wherePossible;
}

void ExplodeObserver::JudgePassagesAfter(const simhost::Document& document, const Picture& picture,
                                         StaffReport* report) const {
  const std::int16_t staff = std::int16_t(report->staff);
  const std::int16_t first = _selection.startMeasure;
  bool anyExploded = false;
  bool anyRefused = false;
  // Only passages expected to explode are checked; the others keep their outcome.
  for (PassageReport& passage : report->passages) {
    if (passage.outcome != StaffOutcome::kExploded) continue;
    bool changed = false;
    std::int32_t layers = 0;
    for (std::int32_t measure = passage.measures.first; measure <= passage.measures.last; ++measure)
      for (std::int16_t layer = 0; layer < _layerCount; ++layer) {
        const std::vector<EXENTRY>& now = document.Entries(staff, std::int16_t(measure), layer);
        // Reads the layout Before stored, counting from the selection's first measure.
        const std::vector<EXENTRY>& before =
            picture.entries[std::size_t((measure - first) * _layerCount + layer)];
        // A layer counts as changed when its entry count differs or its entries' raw bytes differ.
        changed = changed || now.size() != before.size() ||
                  (!now.empty() && std::memcmp(now.data(), before.data(), now.size() * sizeof(EXENTRY)) != 0);
        if (!now.empty()) layers = std::max<std::int32_t>(layers, layer + 1);
      }
    // A passage stays exploded only when it changed and two or more layers now hold entries;
    // otherwise the host refused it.
    if (changed && layers >= 2) {
      passage.layers = layers;
      anyExploded = true;
    } else {
      passage.outcome = StaffOutcome::kHostRefused;
      passage.layers = 0;
      anyRefused = true;
    }
  }
  if (anyExploded) {
    // DescribeExplosion rewrites the whole report, so passages and left-alone spans are saved
    // first and restored after it.
    const std::vector<PassageReport> passages = report->passages;
    const std::vector<LeftAloneSpan> leftAlone = report->leftAlone;
    DescribeExplosion(document, report);
    report->split = true;
    report->passages = passages;
    report->leftAlone = leftAlone;
    // Layers and measures of the passages alone: the measures left alone may hold other layers' music.
    report->layers = 0;
    std::vector<MeasureSpan> measures;
    // Keeps only the measures with new notes that lie in an exploded passage, with layers the
    // largest of those passages: new notes in 1–4 and an exploded passage 2–3 leave measures 2–3.
    for (const MeasureSpan& span : report->measures)
      for (std::int32_t measure = span.first; measure <= span.last; ++measure)
        for (const PassageReport& passage : passages)
          if (passage.outcome == StaffOutcome::kExploded && measure >= passage.measures.first &&
              measure <= passage.measures.last) {
            AddMeasure(&measures, measure);
            report->layers = std::max(report->layers, passage.layers);
            break;
          }
    report->measures = std::move(measures);
  } else if (anyRefused) {
    // No passage exploded yet one was refused, so the whole staff reads as refused; with no
    // passage checked, the expected outcome stands.
    report->outcome = StaffOutcome::kHostRefused;
  }
}

}  // namespace tools
