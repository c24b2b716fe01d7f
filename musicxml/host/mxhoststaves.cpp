#include "musicxml/host/mxhoststaves.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "musicxml/host/mxhostclefs.h"
#include "musicxml/score/mxnotevalue.h"
#include "simhost/pitch.h"

namespace musicxml {
namespace {

constexpr std::int32_t kWholeNote = 4 * kHostUnitsPerQuarter;

bool IsAttributes(const MxItem& item) {
  return item.kind == MxItem::Kind::kElement && std::strcmp(item.element.name(), "attributes") == 0;
}

// Answers the item's position in host units (0 when it cannot be expressed).
std::int32_t HostPosition(const MxItem& item) {
  std::int64_t units = 0;
  if (!item.position.ToUnits(kHostUnitsPerQuarter, &units) || units < 0 || units > 0x7FFFFFFF) return 0;
  return std::int32_t(units);
}

// Answers the staves (from 1) an element applies to: its `number`, or every staff of the part.
std::vector<std::int32_t> StavesOf(pugi::xml_node element, std::int32_t staves) {
  if (pugi::xml_attribute number = element.attribute("number")) return {number.as_int()};
  std::vector<std::int32_t> all;
  for (std::int32_t s = 1; s <= staves; ++s) all.push_back(s);
  return all;
}

// The number of fifths that moves a pitch by `steps` diatonic steps and
// `semitones` semitones, if the interval is a tonal one the host's nibble holds.
bool FifthsOf(std::int32_t steps, std::int32_t semitones, std::int32_t* fifths) {
  for (std::int32_t f = -8; f <= 7; ++f) {
    const std::int32_t octaves = 4 * f - steps;
    if (octaves % 7 != 0) continue;
    if (7 * f - 12 * (octaves / 7) == semitones) {
      *fifths = f;
      return true;
    }
  }
  return false;
}

// Answers the clef the host's staff has at a position of the measure; a
// position at the measure's end is the next measure's start.
std::int16_t HostClefAt(const simhost::Document& document, std::int16_t staff, std::int16_t measure,
                        std::int32_t position) {
  if (position > 0 && position >= document.MeasureDuration(staff, measure) && measure < document.MeasureCount())
    return document.ClefAt(staff, std::int16_t(measure + 1));
  return document.ClefAtPosition(staff, measure, position);
}

MxResult ImportTranspositions(const MxScore& score, std::size_t p, const MxHostBinding& binding,
                              simhost::Document* document) {
  const MxPart& part = score.parts[p];
  std::map<std::int32_t, MxHostStaves::Transposition> held;
  for (const MxMeasure& measure : part.measures)
    for (const MxItem& item : measure.items) {
      if (!IsAttributes(item)) continue;
      for (pugi::xml_node element : item.element.children("transpose")) {
        MxHostStaves::Transposition transposition;
        if (!MxHostStaves::ParseTransposition(element, &transposition))
          return MxResult::Fail(MxStatus::kUnsupported, "the host cannot hold this transposition", score.fileName,
                                score.LineOf(element));
        for (std::int32_t s : StavesOf(element, part.staves)) {
          auto found = held.find(s);
          if (found == held.end())
            held[s] = transposition;
          else if (!(found->second == transposition))
            return MxResult::Fail(MxStatus::kUnsupported,
                                  "the host holds one transposition per staff, and this one changes", score.fileName,
                                  score.LineOf(element));
        }
      }
    }
  for (const auto& staff : held) {
    const std::int16_t host = binding.HostStaff(std::int32_t(p), staff.first);
    if (host != 0) document->SetTransposition(host, staff.second.interval, staff.second.alteration);
  }
  return MxResult();
}

void ImportSignatures(const MxScore& score, std::size_t p, const MxHostBinding& binding,
                      simhost::Document* document) {
  const MxPart& part = score.parts[p];
  for (std::size_t m = 0; m < part.measures.size(); ++m) {
    const MxMeasure& measure = part.measures[m];
    const std::int16_t number = std::int16_t(m + 1);
    const MxTime& first = score.parts.front().measures[m].time;
    for (std::int32_t s = 1; s <= part.staves; ++s) {
      const std::int16_t staff = binding.HostStaff(std::int32_t(p), s);
      const MxKey& key = measure.keys[std::size_t(s - 1)];
      const std::uint16_t value = simhost::MakeKeyValue(key.fifths, key.minor);
      if (value != document->GetKey(number)) document->SetStaffKey(staff, number, value);
      // A staff in another metre than the score's (its part's, or its own
      // where a time names the staff) holds its own time signature.
      const MxTime& time =
          std::size_t(s) <= measure.staffTimes.size() ? measure.staffTimes[std::size_t(s - 1)] : measure.time;
      const bool ownTime = time.present && first.present &&
                           (time.beats != first.beats || time.beatType != first.beatType) &&
                           kWholeNote % time.beatType == 0;
      if (ownTime)
        document->SetStaffTime(staff, number,
                               simhost::TimeSignature{std::int16_t(time.beats), std::int16_t(kWholeNote / time.beatType)});
    }
  }
}

// Measure by measure: the clef each staff starts with, then the changes inside
// the measure (a change also makes the following measures start with its clef
// until the next start says otherwise).
void ImportClefs(const MxScore& score, std::size_t p, const MxHostBinding& binding, simhost::Document* document) {
  const MxPart& part = score.parts[p];
  for (std::size_t m = 0; m < part.measures.size(); ++m) {
    const std::int16_t number = std::int16_t(m + 1);
    for (std::int32_t s = 1; s <= part.staves; ++s) {
      const std::int16_t staff = binding.HostStaff(std::int32_t(p), s);
      const std::int16_t start = MxHostClefs::IndexOf(part.measures[m].clefs[std::size_t(s - 1)], document);
      if (staff != 0 && document->ClefAt(staff, number) != start) document->SetClef(staff, number, start);
    }
    for (const MxItem& item : part.measures[m].items) {
      const std::int32_t position = HostPosition(item);
      if (!IsAttributes(item) || position <= 0) continue;
      for (pugi::xml_node element : item.element.children("clef")) {
        const std::int16_t staff = binding.HostStaff(std::int32_t(p), element.attribute("number").as_int(1));
        MxClef clef;
        // A clef at the measure's end is where the next measure starts.
        if (staff == 0 || !MxHostClefs::Parse(element, &clef) || position >= document->MeasureDuration(staff, number))
          continue;
        document->SetClefChange(staff, number, position, MxHostClefs::IndexOf(clef, document));
      }
    }
  }
}

void ExportKey(const simhost::Document& document, std::int16_t staff, std::int16_t measure, pugi::xml_node element) {
  pugi::xml_node fifths = element.child("fifths");
  if (!fifths || staff == 0) return;
  const bool minor = std::string(element.child("mode").text().get()) == "minor";
  const std::uint16_t held = MxHostStaves::KeyAt(document, staff, measure);
  if (simhost::MakeKeyValue(fifths.text().as_int(), minor) == held) return;
  // Only major and minor keys are written; a key of another mode stays as it was.
  const int mode = held >> 8;
  if (mode > 1) return;
  fifths.text().set(int(std::int8_t(held & 0xFF)));
  pugi::xml_node modeNode = element.child("mode");
  if (mode == 1 && !modeNode) modeNode = element.insert_child_after("mode", fifths);
  if (modeNode) modeNode.text().set(mode == 1 ? "minor" : "major");
}

// A clef, key or transposition element of a measure, the staff (from 1) it
// applies to first and its position in host units.
struct StaffElement {
  pugi::xml_node element;
  std::int32_t staff;
  std::int32_t position;
};

// Answers the measure's clef, key and transpose elements, for each kind,
// staff and position only the last one: at one moment a staff has one clef
// and one key, which the host holds; an element overridden at once is not held.
std::vector<StaffElement> LastAtEachPlace(const MxMeasure& measure, std::int32_t staves) {
  std::vector<StaffElement> all;
  for (const MxItem& item : measure.items) {
    if (!IsAttributes(item)) continue;
    for (pugi::xml_node element : item.element.children())
      for (const char* name : {"clef", "key", "transpose"})
        if (std::strcmp(element.name(), name) == 0)
          all.push_back(StaffElement{element, StavesOf(element, staves).front(), HostPosition(item)});
  }
  std::vector<StaffElement> last;
  for (std::size_t i = 0; i < all.size(); ++i) {
    bool overridden = false;
    for (std::size_t j = i + 1; j < all.size() && !overridden; ++j)
      overridden = all[j].staff == all[i].staff && all[j].position == all[i].position &&
                   std::strcmp(all[j].element.name(), all[i].element.name()) == 0;
    if (!overridden) last.push_back(all[i]);
  }
  return last;
}

}  // namespace

bool MxHostStaves::ParseTransposition(pugi::xml_node element, Transposition* transposition) {
  const std::int32_t octaves = element.child("octave-change").text().as_int(0);
  const std::int32_t steps = -(element.child("diatonic").text().as_int(0) + 7 * octaves);
  const std::int32_t semitones = -(element.child("chromatic").text().as_int(0) + 12 * octaves);
  std::int32_t fifths = 0;
  // The host holds the steps in a signed byte and the fifths in a signed nibble.
  if (steps < -128 || steps > 127 || !FifthsOf(steps, semitones, &fifths)) return false;
  *transposition = Transposition{std::int16_t(steps), std::int16_t(fifths)};
  return true;
}

bool MxHostStaves::WriteTransposition(const Transposition& transposition, pugi::xml_node element) {
  const std::int32_t octaveSteps = 4 * transposition.alteration - transposition.interval;
  if (octaveSteps % 7 != 0) return false;
  const std::int32_t semitones = 7 * transposition.alteration - 12 * (octaveSteps / 7);
  // Written to sounding is the way back from concert to written.
  const std::int32_t octaves = -transposition.interval / 7;
  const std::int32_t diatonic = -transposition.interval - 7 * octaves;
  const std::int32_t chromatic = -semitones - 12 * octaves;
  pugi::xml_node diatonicNode = element.child("diatonic") ? element.child("diatonic") : element.prepend_child("diatonic");
  diatonicNode.text().set(diatonic);
  pugi::xml_node chromaticNode =
      element.child("chromatic") ? element.child("chromatic") : element.insert_child_after("chromatic", diatonicNode);
  chromaticNode.text().set(chromatic);
  pugi::xml_node octaveNode = element.child("octave-change");
  if (octaves == 0) {
    if (octaveNode) element.remove_child(octaveNode);
  } else {
    if (!octaveNode) octaveNode = element.insert_child_after("octave-change", chromaticNode);
    octaveNode.text().set(octaves);
  }
  return true;
}

MxResult MxHostStaves::Import(const MxScore& score, const MxHostBinding& binding, simhost::Document* document) {
  for (std::size_t p = 0; p < score.parts.size(); ++p) {
    MxResult result = ImportTranspositions(score, p, binding, document);
    if (!result) return result;
    ImportSignatures(score, p, binding, document);
    ImportClefs(score, p, binding, document);
  }
  return MxResult();
}

std::uint16_t MxHostStaves::KeyAt(const simhost::Document& document, std::int16_t staff, std::int16_t measure) {
  return document.KeyAt(staff, measure);
}

void MxHostStaves::Export(const simhost::Document& document, const MxHostBinding& binding, MxScore* score) {
  for (std::size_t p = 0; p < score->parts.size(); ++p) {
    MxPart& part = score->parts[p];
    for (std::size_t m = 0; m < part.measures.size(); ++m) {
      const std::int16_t number = std::int16_t(m + 1);
      for (const StaffElement& placed : LastAtEachPlace(part.measures[m], part.staves)) {
        const std::int16_t staff = binding.HostStaff(std::int32_t(p), placed.staff);
        pugi::xml_node element = placed.element;
        if (staff == 0) continue;
        if (std::strcmp(element.name(), "clef") == 0) {
          const std::int16_t held = HostClefAt(document, staff, number, placed.position);
          MxClef clef;
          if (MxHostClefs::Parse(element, &clef) && !MxHostClefs::Matches(clef, held, document))
            MxHostClefs::Write(MxHostClefs::ClefOf(held, document), element);
        } else if (std::strcmp(element.name(), "transpose") == 0) {
          Transposition held;
          document.GetTransposition(staff, &held.interval, &held.alteration);
          Transposition written;
          if (!ParseTransposition(element, &written) || !(written == held)) WriteTransposition(held, element);
        } else if (std::strcmp(element.name(), "key") == 0 && placed.position == 0) {
          // The host keeps a key per measure: a key changing inside one stays as it was.
          ExportKey(document, staff, number, element);
        }
      }
    }
  }
}

}  // namespace musicxml
