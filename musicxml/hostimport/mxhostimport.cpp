/*
 * Builds an empty host document from a read score. It first checks that no staff needs more layers
 * than the host holds, then adds one host staff per staff of each part, and one measure per
 * measure with the time and key of the first part. Each layer is then filled with entries and
 * tuplets, and the binding records which score events each host layer came from. Layers made only
 * of unprinted rests are kept in the binding as placeholders and never written. Markings go in
 * before the entries are stored, so the stored copies carry their flags; directions, texts,
 * numbering and harmonies follow.
 */
#include "musicxml/hostimport/mxhostimport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "musicxml/host/mxharmony.h"
#include "musicxml/host/mxhostclefs.h"
#include "musicxml/host/mxhostrests.h"
#include "musicxml/host/mxhostdirections.h"
#include "musicxml/host/mxhostnumbering.h"
#include "musicxml/host/mxhosttexts.h"
#include "musicxml/host/mxhoststaves.h"
#include "musicxml/hostimport/mxmarkingimport.h"
#include "musicxml/reading/mxpartlayout.h"
#include "simhost/pitch.h"

namespace musicxml {
namespace {

// The product is formed in long double before dividing, so it does not overflow integer
// arithmetic, and llround gives the nearest whole unit when the fraction does not divide evenly.
std::int32_t HostUnits(const MxFraction& quarters) {
  const long double value = (long double)quarters.Numerator() * kHostUnitsPerQuarter / quarters.Denominator();
  return std::int32_t(std::llround(value));
}

// The staff is named only for parts with more than one staff: part "P1" staff 2 gives `part "P1"
// staff 2`, and a one-staff part gives just `part "P1"`.
std::string Where(const MxScore& score, std::size_t part, std::size_t staff) {
  const MxPart& p = score.parts[part];
  return "part \"" + p.id + "\"" + (p.staves > 1 ? " staff " + std::to_string(staff) : std::string());
}

// Joins with ", ": {1, 5} gives "1, 5".
std::string VoiceList(const std::vector<std::int32_t>& voices) {
  std::string text;
  for (std::int32_t voice : voices) text += (text.empty() ? "" : ", ") + std::to_string(voice);
  return text;
}

// Answers whether the events of one layer are all rests the score does not
// print, outside any tuplet: a placeholder that holds no music.
bool IsPlaceholder(const MxMeasure& measure, const std::vector<std::int32_t>& stream) {
  // An empty layer is not a placeholder, so it is written as an empty layer.
  if (stream.empty()) return false;
  for (std::int32_t index : stream) {
    const MxEvent& event = measure.events[std::size_t(index)];
    // A grace, cue or tuplet rest is music the host must hold, even when unprinted.
    if (!event.rest || event.grace || event.cue || event.timeModification.present) return false;
    // Only the first note's print-object is read, and only an explicit "no" counts as unprinted.
    if (std::strcmp(event.notes.front().source.attribute("print-object").value(), "no") != 0) return false;
  }
  return true;
}

}  // namespace

// Stops at the first staff of a measure whose deepest layer exceeds `layers`. The message counts
// distinct voices, which may differ from the layer depth. For example, with 4 layers, a staff
// whose events reach layer 5 fails here.
MxResult MxHostImport::CheckLayers(const MxScore& score, std::int16_t layers) {
  for (std::size_t p = 0; p < score.parts.size(); ++p)
    for (std::size_t m = 0; m < score.parts[p].measures.size(); ++m) {
      const MxMeasure& measure = score.parts[p].measures[m];
      for (std::int32_t s = 1; s <= score.parts[p].staves; ++s) {
        std::vector<std::int32_t> voices;
        std::int32_t deepest = 0;
        for (const MxEvent& event : measure.events) {
          if (event.staff != s) continue;
          deepest = std::max(deepest, event.layer);
          if (std::find(voices.begin(), voices.end(), event.voice) == voices.end()) voices.push_back(event.voice);
        }
        if (deepest <= layers) continue;
        std::sort(voices.begin(), voices.end());
        return MxResult::Fail(MxStatus::kTooManyLayers,
                              Where(score, p, std::size_t(s)) + " has " + std::to_string(voices.size()) +
                                  " voices in measure " + std::to_string(m + 1) + " (" + VoiceList(voices) +
                                  "); the host holds " + std::to_string(layers) + " layers per staff",
                              score.fileName, score.LineOf(measure.source));
      }
    }
  return MxResult();
}

// The measure's length is the longest content of that measure across all parts, while the
// signature itself comes from the first part only. A beat type that does not divide a whole note
// in host units leaves the default signature.
simhost::TimeSignature MxHostImport::HostTime(const MxScore& score, std::size_t measure) {
  const MxMeasure& first = score.parts.front().measures[measure];
  MxFraction length;
  for (const MxPart& part : score.parts)
    if (length < part.measures[measure].duration) length = part.measures[measure].duration;
  simhost::TimeSignature time;
  if (first.time.present && first.time.beatType > 0 && (4 * kHostUnitsPerQuarter) % first.time.beatType == 0) {
    time.beats = std::int16_t(first.time.beats);
    time.beatDuration = std::int16_t(4 * kHostUnitsPerQuarter / first.time.beatType);
  }
  const std::int32_t content = HostUnits(length);
  // A signature matching the content, or a measure with no content, is kept as it is.
  if (content <= 0 || content == time.Duration()) return time;
  // A measure whose content is not as long as its time signature gets a time signature of its length.
  if (time.beatDuration > 0 && content % time.beatDuration == 0 && content / time.beatDuration <= 0x7FFF) {
    time.beats = std::int16_t(content / time.beatDuration);
  } else if (content <= 0x7FFF) {
    time.beats = 1;
    time.beatDuration = std::int16_t(content);
  }
  return time;
}

MxResult MxHostImport::EntryOf(const MxScore& score, const MxEvent& event, std::uint16_t key, std::int16_t clef,
                               EXENTRY* entry) {
  // The record is zeroed first, so fields not set below read as zero, including noteCount for an
  // unplaced rest.
  std::memset(entry, 0, sizeof(EXENTRY));
  const std::int32_t line = event.notes.front().line;
  std::int32_t duration = HostDurationOf(event.value);
  // Whole-measure rests carry no type, so their written duration is used, but only when positive
  // and within 16 bits.
  if (duration == 0 && event.rest) {
    // A rest without a type lasts what it takes (whole-measure rests).
    std::int64_t units = 0;
    if (event.duration.ToUnits(kHostUnitsPerQuarter, &units) && units > 0 && units <= 0x7FFF)
      duration = std::int32_t(units);
  }
  if (duration == 0)
    return MxResult::Fail(MxStatus::kUnsupported, "the host cannot hold the value of this note", score.fileName, line);
  entry->duration = std::int16_t(duration);
  entry->measurePos = HostUnits(event.position);
  entry->clefIndex = clef;
  if (event.grace) entry->flags |= kEntryGraceFlag;
  if (!event.rest) entry->flags |= kEntryNoteFlag;
  const bool placedRest = event.rest && event.notes.front().hasPitch;
  // A rest without a display pitch needs no note records.
  if (event.rest && !placedRest) return MxResult();
  entry->noteCount = std::int16_t(event.notes.size());
  for (std::size_t i = 0; i < event.notes.size(); ++i) {
    const MxNote& note = event.notes[i];
    const simhost::Pitch pitch{note.pitch.step, std::int16_t(note.pitch.alter), std::int16_t(note.pitch.octave)};
    EXNOTE& record = entry->notes[i];
    record = simhost::NoteFromPitch(pitch, key);
    // A placed rest's single record gets the movable-rest id; notes of a chord get ids 1, 2 and so
    // on in the order read.
    record.noteID = placedRest ? kMovableRestNoteID : std::int16_t(i + 1);
    record.flags = kNoteCreatedFlag;
    if (note.tieStart) record.flags |= kNoteTieFlag;
    if (note.accidental) record.flags |= kNoteAccidentalFlag;
  }
  return MxResult();
}

// Tuplets whose first event lies in another layer's stream are skipped here, and are added when
// that layer is written. Entry positions are indexes into this stream.
MxResult MxHostImport::AddTuplets(const MxScore& score, const MxMeasure& measure,
                                  const std::vector<std::int32_t>& stream, const simhost::LayerPlace& place,
                                  simhost::Document* document) {
  auto indexInStream = [&stream](std::int32_t event) {
    for (std::size_t i = 0; i < stream.size(); ++i)
      if (stream[i] == event) return std::int32_t(i);
    return std::int32_t(-1);
  };
  std::vector<std::pair<std::int32_t, std::int32_t>> expected;
  for (const MxTuplet& tuplet : measure.tuplets) {
    const std::int32_t first = indexInStream(tuplet.first);
    if (first < 0) continue;
    const std::int32_t line = measure.events[std::size_t(tuplet.first)].notes.front().line;
    const std::int32_t unit = HostDurationOf(tuplet.unit);
    if (unit <= 0 || tuplet.actual > 0x7FFF || tuplet.normal > 0x7FFF)
      return MxResult::Fail(MxStatus::kUnsupported, "the host cannot hold the ratio of this tuplet", score.fileName,
                            line);
    // Both sides of the ratio use the tuplet's unit: a 3:2 eighth tuplet is three eighths in the
    // time of two.
    const simhost::TupletRatio ratio{std::int16_t(tuplet.actual), std::int16_t(unit), std::int16_t(tuplet.normal),
                                     std::int16_t(unit)};
    if (document->AddTuplet(simhost::EntryPlace{place, first}, ratio) < 0)
      return MxResult::Fail(MxStatus::kHostError, "the host refused a tuplet", score.fileName, line);
    // Records first and last stream indexes, which are compared with what the host reports.
    expected.emplace_back(first, indexInStream(tuplet.last));
  }
  // The host ends a tuplet where the written values fill it: it must end where the score's does.
  const std::vector<TupletInfo> items = document->TupletItems(document->Entries(place));
  std::vector<std::pair<std::int32_t, std::int32_t>> held;
  for (const TupletInfo& item : items) held.emplace_back(item.firstEntry, item.lastEntry);
  std::sort(expected.begin(), expected.end());
  std::sort(held.begin(), held.end());
  if (expected != held) {
    // The line of the first mismatching expected tuplet is reported. It stays 0 when every
    // expected pair matched and the host held extra tuplets.
    std::int32_t line = 0;
    for (std::size_t i = 0; i < expected.size() && line == 0; ++i)
      if (i >= held.size() || expected[i] != held[i])
        line = measure.events[std::size_t(stream[std::size_t(expected[i].first)])].notes.front().line;
    return MxResult::Fail(MxStatus::kUnsupported,
                          "a tuplet whose notes do not fill it cannot be held (the host would end it elsewhere)",
                          score.fileName, line);
  }
  return MxResult();
}

MxResult MxHostImport::Import(const MxScore& score, std::int16_t layers, simhost::Document* document,
                              MxHostBinding* binding) {
  // Host staff and measure numbers are assumed to start at 1, so the document must be empty.
  if (document->StaffCount() != 0 || document->MeasureCount() != 0)
    return MxResult::Fail(MxStatus::kHostError, "the host's document is not empty", score.fileName);
  MxResult result = CheckLayers(score, layers);
  if (!result) return result;
  // Measure numbers are stored as int16, hence the 32767 limit. The measure count comes from the
  // first part.
  if (score.parts.front().measures.size() > 0x7FFF)
    return MxResult::Fail(MxStatus::kUnsupported, "the host holds at most 32767 measures", score.fileName);
  *binding = MxHostBinding();
  binding->layers = layers;
  for (std::size_t p = 0; p < score.parts.size(); ++p)
    for (std::int32_t s = 1; s <= score.parts[p].staves; ++s) {
      if (document->AddStaff() == 0)
        return MxResult::Fail(MxStatus::kHostError, "the host refused a staff", score.fileName);
      // The binding's staff list follows the order in which host staves were added: part by part,
      // staff by staff.
      binding->staves.push_back(MxHostBinding::Staff{std::int32_t(p), s});
    }
  const std::size_t measures = score.parts.front().measures.size();
  for (std::size_t m = 0; m < measures; ++m)
    document->AddMeasure(HostTime(score, m), simhost::MakeKeyValue(score.parts.front().measures[m].keys.front().fifths,
                                                                   score.parts.front().measures[m].keys.front().minor));
  result = MxHostStaves::Import(score, *binding, document);
  if (!result) return result;
  for (std::size_t p = 0; p < score.parts.size(); ++p) {
    const MxPart& part = score.parts[p];
    for (std::int32_t s = 1; s <= part.staves; ++s) {
      const std::int16_t staff = binding->HostStaff(std::int32_t(p), s);
      // Starting at -1 makes the first measure always set its clef. After that, a clef is set only
      // where it changes.
      std::int16_t previousClef = -1;
      for (std::size_t m = 0; m < measures; ++m) {
        const MxMeasure& measure = part.measures[m];
        const std::int16_t number = std::int16_t(m + 1);
        const std::int16_t clef = MxHostClefs::IndexOf(measure.clefs[std::size_t(s - 1)], document);
        if (clef != previousClef) document->SetClef(staff, number, clef);
        previousClef = clef;
        // The key is read back from the host after the staves import, so each staff's own key
        // setting applies.
        const std::uint16_t key = MxHostStaves::KeyAt(*document, staff, number);
        auto streams = MxPartLayout::LayerStreams(measure, s);
        for (std::size_t layer = 0; layer < streams.size(); ++layer) {
          const simhost::LayerPlace place{staff, number, std::int16_t(layer)};
          // A placeholder layer stays empty in the host, but its events stay in the binding.
          if (IsPlaceholder(measure, streams[layer])) {
            binding->placeholders.emplace(place, std::move(streams[layer]));
            continue;
          }
          std::vector<EXENTRY> entries(streams[layer].size());
          for (std::size_t i = 0; i < entries.size(); ++i) {
            const MxEvent& event = measure.events[std::size_t(streams[layer][i])];
            result = EntryOf(score, event, key, MxHostClefs::IndexOf(event.clef, document), &entries[i]);
            if (!result) return result;
            // A placed rest keeps its display position under the clef, key and transposition in effect.
            if (event.rest && event.notes.front().hasPitch)
              MxHostRests::PlaceAt(*document, staff, number, event.notes.front().pitch, &entries[i]);
          }
          if (!document->SetEntries(place, entries))
            return MxResult::Fail(MxStatus::kHostError, "the host refused the entries of a layer", score.fileName);
          // Tuplets go in after the entries, since AddTuplets reads the layer's entries back from
          // the host.
          result = AddTuplets(score, measure, streams[layer], place, document);
          if (!result) return result;
          // Places come in ascending order: each goes in at the end of the map.
          binding->events.insert_or_assign(binding->events.end(), place, std::move(streams[layer]));
        }
      }
    }
  }
  // Markings set flags on the entries, which is why they come before the snapshot into `stored`.
  MxMarkingImport::Import(score, document, binding);
  // The entries are kept once their markings' flags are set: as the command finds them.
  for (const auto& layer : binding->events) binding->stored.Set(layer.first, document->Entries(layer.first));
  MxHostDirections::Import(score, document, binding);
  MxHostTexts::Import(score, document, binding);
  MxHostNumbering::Import(score, *binding, document);
  return MxHarmonies::Import(score, *binding, document);
}

}  // namespace musicxml
