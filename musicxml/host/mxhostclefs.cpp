/*
 * Maps MxClef values to host clef indices and back, and reads and writes <clef> elements. Clefs in
 * kHostClefs take the host's fixed indices. Any other clef gets a kClefDef record, keyed by an
 * index from kClefCount up, whose first two bytes hold the staff position of middle C under it.
 * IndexOf may add such records, while Matches and ClefOf only read them.
 */
#include "musicxml/host/mxhostclefs.h"

#include <cstring>
#include <string>

namespace musicxml {
namespace {

// Diatonic numbers count 7 per octave from C0, so C4 is 4 * 7.
constexpr std::int32_t kMiddleC = 28;  // diatonic number of C4

struct HostClef {
  MxClef clef;
  std::int16_t index;
};

// The clefs the host defines itself.
const HostClef kHostClefs[] = {
    {{'G', 2, 0}, simhost::kClefTreble},     {{'C', 3, 0}, simhost::kClefAlto},
    {{'C', 4, 0}, simhost::kClefTenor},      {{'F', 4, 0}, simhost::kClefBass},
    {{'P', 3, 0}, simhost::kClefPercussion}, {{'G', 2, -1}, simhost::kClefTreble8vb},
    {{'F', 4, -1}, simhost::kClefBass8vb},   {{'G', 2, 1}, simhost::kClefTreble8va},
};

// The clef signs MusicXML names, their letters here and their default lines.
struct SignRow {
  const char* name;
  char letter;
  std::int32_t line;
};
// Parse matches names case-sensitively and takes the line here when <line> is absent; Write maps a
// letter back to its name.
const SignRow kSigns[] = {{"G", 'G', 2},          {"F", 'F', 4},     {"C", 'C', 3},     {"percussion", 'P', 3},
                          {"TAB", 'T', 5},        {"jianpu", 'J', 3}, {"none", 'N', 3}};

std::string Trimmed(const char* text) {
  std::string value(text);
  const std::size_t first = value.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  return value.substr(first, value.find_last_not_of(" \t\r\n") - first + 1);
}

// The first two bytes, read in the machine's byte order, are the position; a missing or shorter
// record reads as 0.
std::int16_t StoredPosition(std::int16_t index, const simhost::Document& document) {
  const simhost::RecordBytes* found = document.Records().Find(simhost::tags::kClefDef, simhost::NumberKey(index));
  std::int16_t stored = 0;
  if (found != nullptr && found->size() >= 2) std::memcpy(&stored, found->data(), 2);
  return stored;
}

// Answers the host's own index of the clef, or -1 when the host has no definition of its own.
std::int16_t OwnIndexOf(const MxClef& clef) {
  for (const HostClef& host : kHostClefs)
    if (host.clef == clef) return host.index;
  if (clef.sign == 'P') return simhost::kClefPercussion;
  return -1;
}

}  // namespace

bool MxHostClefs::Matches(const MxClef& clef, std::int16_t index, const simhost::Document& document) {
  const std::int16_t own = OwnIndexOf(clef);
  // A clef the host has none of matches only an added index, at kClefCount or above, whose stored
  // position equals its own.
  if (own >= 0) return own == index;
  return index >= simhost::kClefCount && StoredPosition(index, document) == MiddleCPosition(clef);
}

MxClef MxHostClefs::ClefOf(std::int16_t index, const simhost::Document& document) {
  for (const HostClef& host : kHostClefs)
    if (host.index == index) return host.clef;
  const std::int16_t position = StoredPosition(index, document);
  for (char sign : {'C', 'F', 'G'})
    for (std::int32_t line = 1; line <= 5; ++line) {
      const MxClef candidate{sign, line, 0};
      if (MiddleCPosition(candidate) == position) return candidate;
    }
  return MxClef();
}

bool MxHostClefs::Parse(pugi::xml_node element, MxClef* clef) {
  const std::string sign = Trimmed(element.child("sign").text().get());
  const SignRow* row = nullptr;
  for (const SignRow& candidate : kSigns)
    if (sign == candidate.name) row = &candidate;
  if (row == nullptr) return false;
  clef->sign = row->letter;
  clef->line = element.child("line") ? element.child("line").text().as_int(row->line) : row->line;
  clef->octaveChange = element.child("clef-octave-change").text().as_int(0);
  return true;
}

void MxHostClefs::Write(const MxClef& clef, pugi::xml_node element) {
  const char* name = "G";
  for (const SignRow& row : kSigns)
    if (row.letter == clef.sign) name = row.name;
  // A missing <sign> is put first and a missing <line> right after it; existing ones stay where
  // they are.
  pugi::xml_node sign = element.child("sign") ? element.child("sign") : element.prepend_child("sign");
  sign.text().set(name);
  pugi::xml_node line = element.child("line") ? element.child("line") : element.insert_child_after("line", sign);
  line.text().set(clef.line);
  pugi::xml_node octave = element.child("clef-octave-change");
  if (clef.octaveChange == 0) {
    if (octave) element.remove_child(octave);
  } else {
    if (!octave) octave = element.insert_child_after("clef-octave-change", line);
    octave.text().set(clef.octaveChange);
  }
}

std::int32_t MxHostClefs::MiddleCPosition(const MxClef& clef) {
  // The pitch that sits on the clef's own line: G4, F3, C4. Other signs read like a treble clef.
  std::int32_t reference = 32;
  std::int32_t line = clef.line;
  if (clef.sign == 'F') reference = 24;
  if (clef.sign == 'C') reference = 28;
  if (clef.sign != 'G' && clef.sign != 'F' && clef.sign != 'C') line = 2;
  const std::int32_t linePosition = -8 + 2 * (line - 1);
  return linePosition + (kMiddleC - reference) - 7 * clef.octaveChange;
}

std::int16_t MxHostClefs::IndexOf(const MxClef& clef, simhost::Document* document) {
  const std::int16_t own = OwnIndexOf(clef);
  if (own >= 0) return own;
  const std::int16_t position = std::int16_t(MiddleCPosition(clef));
  simhost::RecordStore& records = document->Records();
  std::int16_t index = simhost::kClefCount;
  // Added definitions are taken as contiguous: the scan stops at the first missing index, which is
  // then where a new one is saved.
  for (;; ++index) {
    const simhost::RecordBytes* found = records.Find(simhost::tags::kClefDef, simhost::NumberKey(index));
    if (found == nullptr) break;
    std::int16_t stored = 0;
    if (found->size() >= 2) std::memcpy(&stored, found->data(), 2);
    if (stored == position) return index;
  }
  simhost::RecordBytes definition(std::size_t(simhost::kClefDefSize), 0);
  std::memcpy(definition.data(), &position, 2);
  records.Save(simhost::tags::kClefDef, simhost::NumberKey(index), definition);
  return index;
}

}  // namespace musicxml
