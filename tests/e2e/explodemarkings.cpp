/*
 * Checks, for one staff, what a run did with its markings, by comparing the document copied before
 * the run with the document after it. Staves the oracle says were not exploded are skipped. For
 * exploded ones, layer 1 must keep its entry numbers, ties, keyed records and smart shapes. Each
 * new layer must then line up entry by entry with layer 1 and hold exactly the tuplets, grace
 * flags, ties, articulations, slur copies and entry marks the rules give it. Problems come back as
 * text, and only the first one found is reported.
 */
#include "tests/e2e/explodemarkings.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

#include "tonaropdk/exentry.h"

namespace e2e {
namespace {

using simhost::Document;
using simhost::RecordBytes;
namespace tags = simhost::tags;

// One entry of a layer over the loaded measures, in layer order.
struct Placed {
  // Measure and index within that measure, kept so a problem can name where the entry sits.
  std::int16_t measure;
  std::size_t index;
  EXENTRY entry;
};

// Layers are counted from 0 here. The measure pair is inclusive, and a pair such as {1, 0} yields
// no entries.
std::vector<Placed> LayerEntries(const Document& document, std::int16_t staff, std::int16_t layer,
                                 std::pair<std::int16_t, std::int16_t> measures) {
  std::vector<Placed> entries;
  for (std::int16_t m = measures.first; m <= measures.second; ++m) {
    const std::vector<EXENTRY>& stored = document.Entries(staff, m, layer);
    for (std::size_t i = 0; i < stored.size(); ++i) entries.push_back(Placed{m, i, stored[i]});
  }
  return entries;
}

// The records of a tag keyed by an entry, inci 0 up to the first missing one.
std::vector<RecordBytes> EntryRecords(const Document& document, EXTAG tag, std::uint32_t entryNumber) {
  // Reading stops at the first inci with no record, so any record after a gap is not seen.
  std::vector<RecordBytes> records;
  for (std::int16_t inci = 0;; ++inci) {
    const RecordBytes* record = document.Records().Find(tag, simhost::EntryKey(std::int32_t(entryNumber), inci));
    if (record == nullptr) break;
    records.push_back(*record);
  }
  return records;
}

// Up and down slurs, solid or dashed, become the automatic kind of the same style in a copy. Every
// other type is copied unchanged.
std::int16_t CopiedType(std::int16_t type) {
  if (type == simhost::kShapeSlurDown || type == simhost::kShapeSlurUp) return simhost::kShapeSlurAuto;
  if (type == simhost::kShapeDashedSlurDown || type == simhost::kShapeDashedSlurUp)
    return simhost::kShapeDashedSlurAuto;
  return type;
}

using Slur = std::tuple<std::uint32_t, std::uint32_t, std::int16_t>;  // start entry, end entry, type

// The entry-attached shapes with an end among the entries, sorted.
std::vector<Slur> SlursTouching(const Document& document, const std::vector<Placed>& entries) {
  std::vector<std::uint32_t> numbers;
  for (const Placed& placed : entries) numbers.push_back(placed.entry.entryNumber);
  auto holds = [&](std::int32_t number) {
    return std::find(numbers.begin(), numbers.end(), std::uint32_t(number)) != numbers.end();
  };
  std::vector<Slur> slurs;
  for (const simhost::EntryShape& shape : document.EntryShapes())
    if (holds(shape.startEntry) || holds(shape.endEntry))
      slurs.emplace_back(std::uint32_t(shape.startEntry), std::uint32_t(shape.endEntry), shape.type);
  std::sort(slurs.begin(), slurs.end());
  return slurs;
}

// The layer argument counts from 0 and is printed from 1.
std::string Where(const StaffBefore& staff, std::int32_t layer, const Placed& placed) {
  return "staff " + std::to_string(staff.staff) + " measure " + std::to_string(placed.measure) + " layer " +
         std::to_string(layer + 1) + " entry " + std::to_string(placed.index) + ": ";
}

bool HasFlag(const EXENTRY& entry, std::uint32_t flag) { return (entry.flags & flag) != 0; }

// Answers whether every note of `entry` is a note of `chord` with the same tie.
bool NotesTiedAsIn(const EXENTRY& entry, const EXENTRY& chord) {
  if (!HasFlag(entry, kEntryNoteFlag)) return true;
  for (std::int16_t n = 0; n < entry.noteCount && n < kMaxEntryNotes; ++n) {
    const EXNOTE& note = entry.notes[n];
    bool found = false;
    for (std::int16_t c = 0; c < chord.noteCount && c < kMaxEntryNotes && !found; ++c)
      found = chord.notes[c].displacement == note.displacement && chord.notes[c].raiseLower == note.raiseLower &&
              (chord.notes[c].flags & kNoteTieFlag) == (note.flags & kNoteTieFlag);
    if (!found) return false;
  }
  return true;
}

// Layer 1 keeps its entries' numbers, the records keyed by them and its shapes.
std::string JudgeLayer1(const Document& before, const Document& after, const StaffBefore& staff,
                        const std::vector<Placed>& source, const std::vector<Placed>& now) {
  for (std::size_t i = 0; i < source.size(); ++i) {
    const std::uint32_t number = source[i].entry.entryNumber;
    if (now[i].entry.entryNumber != number) return Where(staff, 0, source[i]) + "changed its entry number";
    if (!NotesTiedAsIn(now[i].entry, source[i].entry)) return Where(staff, 0, source[i]) + "a note lost its tie";
    for (EXTAG tag : {tags::kTuplet, tags::kArticulation, tags::kShapeEntryMark})
      if (EntryRecords(before, tag, number) != EntryRecords(after, tag, number))
        return Where(staff, 0, source[i]) + "its markings changed";
  }
  // Compares every shape with an end in layer 1, so a shape lost, added or retyped there is
  // caught.
  if (SlursTouching(before, source) != SlursTouching(after, now)) return "the smart shapes of layer 1 changed";
  return "";
}

// A new layer holds the tuplets of every index, the articulations of the
// chords inside the region and copies of the shapes that start at them.
std::string JudgeNewLayer(const Document& before, const Document& after, const StaffBefore& staff,
                          const RunConditions& run, std::int32_t layer, const std::vector<Placed>& source,
                          const std::vector<Placed>& made) {
  std::map<std::uint32_t, std::size_t> sourceIndex;  // the first source entry with a number
  // emplace keeps the first index seen for a number.
  for (std::size_t i = 0; i < source.size(); ++i) sourceIndex.emplace(source[i].entry.entryNumber, i);

  std::vector<Slur> expectedSlurs;
  for (std::size_t i = 0; i < source.size(); ++i) {
    const Placed& from = source[i];
    const EXENTRY& to = made[i].entry;
    const std::string where = Where(staff, layer, made[i]);
    const std::vector<RecordBytes> tuplets = EntryRecords(before, tags::kTuplet, from.entry.entryNumber);
    if (EntryRecords(after, tags::kTuplet, to.entryNumber) != tuplets) return where + "tuplets differ from layer 1";
    if (HasFlag(to, kEntryTupletFlag) != !tuplets.empty()) return where + "tuplet flag is wrong";
    if (HasFlag(to, kEntryGraceFlag) != HasFlag(from.entry, kEntryGraceFlag)) return where + "grace flag is wrong";
    if (!NotesTiedAsIn(to, from.entry)) return where + "a note lost its tie";

    // Articulations are read from layer 1's entry in the document after the run, which JudgeLayer1
    // has already required to equal the one before.
    const bool inside = WithinRegion(run.region, from.measure, from.entry.measurePos);
    const bool holdsNote = HasFlag(to, kEntryNoteFlag);
    std::vector<std::int16_t> articulations;
    if (inside && HasFlag(from.entry, kEntryArticulationFlag) && (holdsNote || kArticulationsOnNewRests))
      articulations = after.Articulations(std::int32_t(from.entry.entryNumber));
    if (after.Articulations(std::int32_t(to.entryNumber)) != articulations)
      return where + "articulations are not those of layer 1's chord";
    if (HasFlag(to, kEntryArticulationFlag) != !articulations.empty()) return where + "articulation flag is wrong";

    // Entries outside the region get no slur copies, so their shapes are skipped.
    if (!inside) continue;
    for (const simhost::EntryShape& shape : before.EntryShapes()) {
      if (shape.startEntry != std::int32_t(from.entry.entryNumber)) continue;
      auto end = sourceIndex.find(std::uint32_t(shape.endEntry));
      if (end == sourceIndex.end()) continue;
      // For example, the slur from measure 1 entry 1 to measure 2 entry 0 expects a shape between
      // the new layer's entries at those same places, with its type mapped by CopiedType.
      expectedSlurs.emplace_back(to.entryNumber, made[end->second].entry.entryNumber, CopiedType(shape.type));
    }
  }
  std::sort(expectedSlurs.begin(), expectedSlurs.end());
  if (SlursTouching(after, made) != expectedSlurs)
    return "staff " + std::to_string(staff.staff) + " layer " + std::to_string(layer + 1) +
           ": smart shapes are not the copies of layer 1's";

  // Every end of a copy carries an entry mark naming it, and only those.
  std::map<std::uint32_t, std::vector<std::uint16_t>> expectedMarks;
  // Builds, for each new entry, the numbers of all shapes in the document after the run that start
  // or end at it.
  for (const simhost::EntryShape& shape : after.EntryShapes())
    for (std::int32_t end : {shape.startEntry, shape.endEntry})
      for (const Placed& placed : made)
        if (placed.entry.entryNumber == std::uint32_t(end)) expectedMarks[std::uint32_t(end)].push_back(shape.number);
  for (const Placed& placed : made) {
    std::vector<std::uint16_t> marks;
    for (const RecordBytes& mark : EntryRecords(after, tags::kShapeEntryMark, placed.entry.entryNumber)) {
      std::uint16_t shape = 0;
      // The first two bytes of each mark record are read as a shape number in the machine's byte
      // order.
      std::memcpy(&shape, mark.data(), sizeof(shape));
      marks.push_back(shape);
    }
    std::vector<std::uint16_t> expected = expectedMarks[placed.entry.entryNumber];
    std::sort(marks.begin(), marks.end());
    std::sort(expected.begin(), expected.end());
    if (marks != expected) return Where(staff, layer, placed) + "entry marks do not name its shapes";
    // The entry's smart-shape flag must be set exactly when it ends at least one shape.
    if (((placed.entry.flags2 & kEntrySmartShapeFlag) != 0) != !expected.empty())
      return Where(staff, layer, placed) + "smart shape flag is wrong";
  }
  return "";
}

}  // namespace

// A staff that the oracle says was not exploded passes with no check. Otherwise layer 1 is judged
// first, then each new layer in turn, and judging stops at the first problem found.
std::string JudgeMarkings(const Document& before, const Document& after, const StaffBefore& staff,
                          const RunConditions& run) {
  const std::int32_t layers = ExplodedLayers(after, staff, run);
  if (layers == 0) return "";
  const auto measures = LoadedMeasures(after, run.region);
  // Layers are counted from 0 here, so layer 0 is layer 1 of the score.
  const std::vector<Placed> source = LayerEntries(before, staff.staff, 0, measures);
  const std::vector<Placed> layer1 = LayerEntries(after, staff.staff, 0, measures);
  if (layer1.size() != source.size()) return "layer 1 changed its entry count";
  std::string problem = JudgeLayer1(before, after, staff, source, layer1);
  for (std::int16_t layer = 1; layer < layers && problem.empty(); ++layer) {
    const std::vector<Placed> made = LayerEntries(after, staff.staff, layer, measures);
    if (made.size() != source.size()) return "layer " + std::to_string(layer + 1) + " differs in entry count";
    problem = JudgeNewLayer(before, after, staff, run, layer, source, made);
  }
  return problem;
}

}  // namespace e2e
