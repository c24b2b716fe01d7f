/*
 * Carries <harmony> elements into the host as chord symbols and, on the way back, keeps only those
 * the host still holds. Import numbers the harmonies of each measure from 0 in item order and
 * stores that ordinal as the chord's source. Export collects the sources held on all of the part's
 * staves in that measure and filters the items by the same count, so both sides must see the same
 * items in the same order.
 */
#include "musicxml/host/mxharmony.h"

#include <algorithm>

#include <cmath>
#include <cstring>
#include <set>
#include <utility>

#include "musicxml/score/mxnotevalue.h"
#include "musicxml/reading/mxtext.h"
#include "simhost/celldetails.h"

namespace musicxml {
namespace {

// The <kind> values, in the order of the host's chord-kind codes (from 1).
const char* const kKinds[] = {
    "major",
    "minor",
    "augmented",
    "diminished",
    "dominant",
    "major-seventh",
    "minor-seventh",
    "diminished-seventh",
    "augmented-seventh",
    "half-diminished",
    "major-minor",
    "major-sixth",
    "minor-sixth",
    "dominant-ninth",
    "major-ninth",
    "minor-ninth",
    "dominant-11th",
    "major-11th",
    "minor-11th",
    "dominant-13th",
    "major-13th",
    "minor-13th",
    "suspended-second",
    "suspended-fourth",
    "Neapolitan",
    "Italian",
    "French",
    "German",
    "pedal",
    "power",
    "Tristan",
    "other",
    "none",
};

bool IsHarmony(const MxItem& item) {
  return item.kind == MxItem::Kind::kElement && std::strcmp(item.element.name(), "harmony") == 0;
}

// A diatonic step letter as 0 (C) to 6 (B); -1 for anything else.
std::int16_t StepOf(pugi::xml_node step) {
  static const char kSteps[] = "CDEFGAB";
  const std::string text = TrimmedText(step);
  if (text.size() != 1) return -1;
  const char* found = std::strchr(kSteps, text[0]);
  // The *found check rejects strchr's match on the terminating NUL; "E" gives 2, while a lowercase
  // "e" or a two-letter "Bb" gives -1.
  return found != nullptr && *found != 0 ? std::int16_t(found - kSteps) : -1;
}

// Whole semitones of an alteration; 0 when absent or not whole.
std::int16_t AlterOf(pugi::xml_node alter) {
  std::int64_t value = 0;
  // Text that is no whole number in -9..9 gives 0.
  return ParseWholeNumber(TrimmedText(alter).c_str(), -9, 9, &value) ? std::int16_t(value) : 0;
}

// The staff a harmony is written for (from 1); staff 1 when it names none the
// part has.
std::int32_t StaffOf(pugi::xml_node harmony, std::int32_t staves) {
  std::int64_t staff = 1;
  // A number outside 1..staves, such as 3 in a two-staff part, falls back to staff 1.
  if (!ParseWholeNumber(TrimmedText(harmony.child("staff")).c_str(), 1, staves, &staff)) staff = 1;
  return std::int32_t(staff);
}

// Host units from the start of the measure to the harmony: its place plus its
// <offset>.
std::int32_t PositionOf(const MxItem& item) {
  MxFraction quarters = item.position;
  std::int64_t offset = 0;
  // The offset is counted in divisions, so with divisions 4 an offset of 2 adds half a quarter;
  // without positive divisions the offset is ignored.
  if (ParseWholeNumber(TrimmedText(item.element.child("offset")).c_str(), -0x7FFFFFFF, 0x7FFFFFFF, &offset) &&
      item.divisions > 0)
    quarters += MxFraction(offset, item.divisions);
  if (!quarters.IsValid()) return 0;
  // llround rounds to the nearest host unit; an invalid fraction, checked first, gives position 0.
  const long double units = (long double)quarters.Numerator() * kHostUnitsPerQuarter / quarters.Denominator();
  return std::int32_t(std::llround(units));
}

}  // namespace

std::int16_t MxHarmonies::KindCode(const char* kind) {
  // Matching is exact after trimming and case-sensitive: "major" is 1, "none" is 33, and "Major"
  // or a null kind is 0.
  const std::string text = Trimmed(kind != nullptr ? kind : "");
  for (std::size_t i = 0; i < std::size(kKinds); ++i)
    if (text == kKinds[i]) return std::int16_t(i + 1);
  return 0;
}

const char* MxHarmonies::KindName(std::int16_t code) {
  return code >= 1 && std::size_t(code) <= std::size(kKinds) ? kKinds[code - 1] : nullptr;
}

simhost::ChordSymbol MxHarmonies::ChordOf(pugi::xml_node harmony, std::int32_t position, std::int16_t ordinal) {
  simhost::ChordSymbol chord;
  chord.position = position;
  chord.rootStep = StepOf(harmony.child("root").child("root-step"));
  chord.rootAlter = AlterOf(harmony.child("root").child("root-alter"));
  chord.kind = KindCode(harmony.child("kind").child_value());
  chord.bassStep = StepOf(harmony.child("bass").child("bass-step"));
  chord.bassAlter = AlterOf(harmony.child("bass").child("bass-alter"));
  chord.source = ordinal;
  return chord;
}

MxResult MxHarmonies::Import(const MxScore& score, const MxHostBinding& binding, simhost::Document* document) {
  for (std::size_t p = 0; p < score.parts.size(); ++p) {
    const MxPart& part = score.parts[p];
    for (std::size_t m = 0; m < part.measures.size(); ++m) {
      std::int16_t ordinal = 0;
      for (const MxItem& item : part.measures[m].items) {
        if (!IsHarmony(item)) continue;
        const std::int16_t staff = binding.HostStaff(std::int32_t(p), StaffOf(item.element, part.staves));
        const simhost::ChordSymbol chord = ChordOf(item.element, PositionOf(item), ordinal++);
        // The host measure is the measure's index plus one, not its number attribute; on a refusal
        // the loop returns at once, leaving the chords added so far in the document.
        if (simhost::AddChordSymbol(*document, staff, std::int16_t(m + 1), chord) < 0)
          return MxResult::Fail(MxStatus::kHostError, "the host refused a chord symbol", score.fileName,
                                score.LineOf(item.element));
      }
    }
  }
  return MxResult();
}

void MxHarmonies::Export(const simhost::Document& document, const MxHostBinding& binding, MxScore* score) {
  for (std::size_t p = 0; p < score->parts.size(); ++p) {
    MxPart& part = score->parts[p];
    for (std::size_t m = 0; m < part.measures.size(); ++m) {
      std::vector<MxItem>& items = part.measures[m].items;
      if (std::none_of(items.begin(), items.end(), IsHarmony)) continue;
      const std::int16_t number = std::int16_t(m + 1);
      std::set<std::int16_t> held;
      // Sources are gathered over every staff of the part, so a harmony is kept wherever the host
      // holds its ordinal in this measure.
      for (std::int32_t s = 1; s <= part.staves; ++s)
        for (const simhost::ChordSymbol& chord :
             simhost::ChordSymbols(document, binding.HostStaff(std::int32_t(p), s), number))
          held.insert(chord.source);
      std::vector<MxItem> kept;
      kept.reserve(items.size());
      std::int16_t ordinal = 0;
      for (MxItem& item : items)
        if (!IsHarmony(item) || held.count(ordinal++) != 0) kept.push_back(std::move(item));
      items = std::move(kept);
    }
  }
}

}  // namespace musicxml
