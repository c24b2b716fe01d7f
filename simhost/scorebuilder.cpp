/*
 * Turns a compact text notation for one layer's entries into document records, and writes stored
 * entries back out in the same notation. Layer splits the notation into whitespace tokens. A token
 * starting with '{' opens a tuplet. Trailing '}' close the latest open tuplets and trailing '(' or
 * ')' mark slurs; ParseEntry reads the rest into an entry with its notes and articulation letters.
 * Once every token is read, the slurs are checked, the tuplets are sorted and PlaceEntries sets
 * positions; then the entries, tuplets, articulations and slurs go to the document, in that order.
 * Describe reverses this, using the same value and mark tables.
 */
#include "simhost/scorebuilder.h"

#include <algorithm>
#include <numeric>
#include <sstream>

#include "simhost/pitch.h"

namespace simhost {
namespace {

// The written durations of the value digits: "1" a whole note ... "128".
struct ValueRow {
  const char* digits;
  std::int32_t duration;
};
// Each halving of the digits halves the duration, from 4096 for a whole note to 32 for a 128th;
// DurationOfValue and ValueOfDuration both search this table.
const ValueRow kValues[] = {{"1", 4096}, {"2", 2048}, {"4", 1024}, {"8", 512},
                            {"16", 256}, {"32", 128}, {"64", 64},  {"128", 32}};

// Articulation marks of the notation.
struct MarkRow {
  char letter;
  ArticulationKind kind;
};
// ParseEntry accepts only these letters after '@'; Describe maps an articulation kind back through
// the same rows, and writes '?' for a kind that has no row.
const MarkRow kMarks[] = {{'s', ArticulationKind::kStaccato},
                          {'a', ArticulationKind::kAccent},
                          {'t', ArticulationKind::kTenuto},
                          {'m', ArticulationKind::kMarcato},
                          {'i', ArticulationKind::kStaccatissimo},
                          {'f', ArticulationKind::kFermata},
                          {'n', ArticulationKind::kInvertedFermata},
                          {'d', ArticulationKind::kDetachedLegato},
                          {'p', ArticulationKind::kSpiccato},
                          {'e', ArticulationKind::kStress},
                          {'u', ArticulationKind::kUnstress},
                          {'o', ArticulationKind::kSoftAccent},
                          {'b', ArticulationKind::kBreathMark},
                          {'c', ArticulationKind::kCaesura}};

// A fraction of time units, to place entries under tuplets without drift.
struct Fraction {
  std::int64_t numerator = 0;
  std::int64_t denominator = 1;

  // Cross-multiplies and then reduces by the gcd, so sums of tuplet shares stay exact: 2048/3
  // added three times gives 4096/3 and then 18432/9, which reduces to 2048/1.
  void Add(std::int64_t num, std::int64_t den) {
    numerator = numerator * den + num * denominator;
    denominator *= den;
    const std::int64_t divisor = std::gcd(numerator, denominator);
    if (divisor > 1) {
      numerator /= divisor;
      denominator /= divisor;
    }
  }
  // Integer division truncates toward zero.
  std::int32_t Floor() const { return std::int32_t(numerator / denominator); }
};

// The indexes refer to the layer's parsed entries; lastIndex stays -1 until the tuplet's '}' is
// read, and unitGiven false means the first entry inside will supply the unit.
struct PendingTuplet {
  std::int32_t firstIndex = 0;
  std::int32_t lastIndex = -1;
  TupletRatio ratio;
  bool unitGiven = false;
};

// The record to store, plus the marks and slurs that can be added only after the document has
// numbered the entry.
struct ParsedEntry {
  EXENTRY entry{};
  std::vector<ArticulationKind> marks;
  std::int32_t slurEnds = 0;    // ')' after the entry: slurs that end here
  std::int32_t slurStarts = 0;  // '(' after the entry: slurs that start here
};

// Takes the slur marks off the end of an entry token.
void TakeSlurMarks(std::string* token, ParsedEntry* parsed) {
  // Strips any mix of trailing '(' and ')', counting each, so "c/8)(" ends one slur and starts
  // one.
  while (!token->empty() && (token->back() == '(' || token->back() == ')')) {
    ++(token->back() == '(' ? parsed->slurStarts : parsed->slurEnds);
    token->pop_back();
  }
}

// Reads one entry token (without tuplet braces) into `parsed`; false with `error` set.
bool ParseEntry(const std::string& token, std::uint16_t key, std::int32_t* lastDuration, ParsedEntry* parsed,
                std::string* error) {
  // Splits the token at the first '@' (marks) and then at the first '/' (value); for "gc~-e/8.@sa"
  // the head is "gc~-e", the value is "8." and the marks are "sa".
  std::string head = token, value, marks;
  const std::size_t at = head.find('@');
  if (at != std::string::npos) {
    marks = head.substr(at + 1);
    head.resize(at);
  }
  const std::size_t slash = head.find('/');
  if (slash != std::string::npos) {
    value = head.substr(slash + 1);
    head.resize(slash);
  }
  EXENTRY& entry = parsed->entry;
  if (!head.empty() && head[0] == 'g') {
    entry.flags |= kEntryGraceFlag;
    head.erase(0, 1);
  }
  // With no value, the entry keeps the previous entry's duration, so in "c/8 d" the d is also an
  // eighth.
  if (!value.empty()) {
    *lastDuration = DurationOfValue(value);
    if (*lastDuration == 0) {
      *error = "bad value in \"" + token + "\"";
      return false;
    }
  }
  entry.duration = std::int16_t(*lastDuration);
  // Also matches "gr", because the grace 'g' has already been removed.
  if (head == "r") {
    entry.noteCount = 0;
  } else {
    entry.flags |= kEntryNoteFlag;
    // getline yields no empty piece for a trailing '-', so without this check "c-" would pass as a
    // single note.
    if (head.empty() || head.back() == '-') {
      *error = "no note at the end of \"" + token + "\"";
      return false;
    }
    std::istringstream pitches(head);
    std::string text;
    while (std::getline(pitches, text, '-')) {
      // A '~' after a pitch ties that note.
      const bool tied = !text.empty() && text.back() == '~';
      if (tied) text.pop_back();
      Pitch pitch;
      // Also refuses any note after the first kMaxEntryNotes.
      if (!ParsePitch(text, &pitch) || entry.noteCount >= kMaxEntryNotes) {
        *error = "bad note \"" + text + "\" in \"" + token + "\"";
        return false;
      }
      EXNOTE note = NoteFromPitch(pitch, key);
      // Note IDs count from 1 in written order, and each is also packed into the note flags from
      // bit 16.
      note.noteID = std::int16_t(entry.noteCount + 1);
      note.flags = kNoteCreatedFlag | ((std::uint32_t(note.noteID) << 16) & kNoteIDBitsMask) |
                   (tied ? std::uint32_t(kNoteTieFlag) : 0u);
      entry.notes[entry.noteCount++] = note;
    }
    if (entry.noteCount == 0) {
      *error = "no note in \"" + token + "\"";
      return false;
    }
  }
  // Each letter adds one articulation, so a repeated letter such as "@ss" adds it twice.
  for (char letter : marks) {
    bool known = false;
    for (const MarkRow& row : kMarks)
      if (row.letter == letter) {
        parsed->marks.push_back(row.kind);
        known = true;
      }
    if (!known) {
      *error = "bad mark in \"" + token + "\"";
      return false;
    }
  }
  return true;
}

// Reads "{3:2" or "{3:2/8" into a pending tuplet.
bool ParseTupletOpen(const std::string& token, PendingTuplet* tuplet) {
  // Reads the part after '{'; for "{3:2/8" this gives counts 3 and 2, and the "/8" sets both units
  // to 512.
  int actual = 0, normal = 0;
  char colon = 0;
  std::istringstream in(token.substr(1));
  if (!(in >> actual >> colon >> normal) || colon != ':' || actual <= 0 || normal <= 0) return false;
  tuplet->ratio.actualCount = std::int16_t(actual);
  tuplet->ratio.normalCount = std::int16_t(normal);
  std::string rest;
  std::getline(in, rest);
  if (rest.empty()) return true;
  // Anything after the ratio other than a '/' value makes the token invalid.
  if (rest[0] != '/') return false;
  const std::int32_t unit = DurationOfValue(rest.substr(1));
  if (unit == 0) return false;
  tuplet->ratio.actualUnit = tuplet->ratio.normalUnit = std::int16_t(unit);
  tuplet->unitGiven = true;
  return true;
}

// Gives every entry its measure position: written durations scaled by the
// tuplets around it, grace notes taking no time.
void PlaceEntries(std::vector<ParsedEntry>& entries, const std::vector<PendingTuplet>& tuplets) {
  // Each entry starts at the floor of the exact time elapsed before it, so rounding never builds
  // up inside tuplets.
  Fraction elapsed;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXENTRY& entry = entries[i].entry;
    entry.measurePos = elapsed.Floor();
    // A grace entry gets a position but adds no time, so it shares its position with the entry
    // that follows.
    if ((entry.flags & kEntryGraceFlag) != 0) continue;
    // Nested tuplets multiply their factors together.
    std::int64_t num = entry.duration, den = 1;
    for (const PendingTuplet& tuplet : tuplets)
      if (std::int32_t(i) >= tuplet.firstIndex && std::int32_t(i) <= tuplet.lastIndex) {
        num *= tuplet.ratio.ElapsedSpan();
        den *= tuplet.ratio.WrittenSpan();
      }
    elapsed.Add(num, den);
  }
}

// The slur marks of an entry: ')' for every slur that ends there, then '(' for every one that starts.
std::string SlurMarks(const std::vector<EntryShape>& shapes, std::int32_t entryNumber) {
  // Ends are written before starts because AddSlurs closes slurs before it opens new ones on the
  // same entry.
  std::string ends, starts;
  for (const EntryShape& shape : shapes) {
    if (!IsSlurType(shape.type)) continue;
    if (shape.endEntry == entryNumber) ends += ')';
    if (shape.startEntry == entryNumber) starts += '(';
  }
  return ends + starts;
}

// Answers whether every ')' of the entries closes a slur and every '(' is closed; false with `error` set.
bool SlursPair(const std::vector<ParsedEntry>& entries, std::string* error) {
  std::int32_t open = 0;
  for (const ParsedEntry& parsed : entries) {
    // An entry's ')' can close only slurs opened by earlier entries, because its own '(' count is
    // added afterwards; "c/4)(" on the first entry is refused.
    if (parsed.slurEnds > open) {
      *error = "')' without a slur";
      return false;
    }
    open += parsed.slurStarts - parsed.slurEnds;
  }
  if (open != 0) *error = "slur not closed";
  return open == 0;
}

// Adds the slurs the entries' marks open and close: an end closes the latest
// slur still open, and an entry ends slurs before it starts new ones.
void AddSlurs(Document& document, const LayerPlace& place, const std::vector<ParsedEntry>& entries) {
  std::vector<std::int32_t> open;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Reads the entry number the document assigned in SetEntries.
    const std::int32_t number = std::int32_t(document.Entries(place)[i].entryNumber);
    for (std::int32_t n = 0; n < entries[i].slurEnds; ++n) {
      // The stack is never empty here, because SlursPair has already passed these same counts.
      document.AddSlur(open.back(), number);
      open.pop_back();
    }
    // Pushes the entry's number once for each '(' on it.
    open.insert(open.end(), std::size_t(entries[i].slurStarts), number);
  }
}

}  // namespace

// Each trailing dot adds half of the previous addition: "4.." gives 1024 + 512 + 256 = 1792.
std::int32_t DurationOfValue(const std::string& value) {
  std::size_t dots = 0;
  while (dots < value.size() && value[value.size() - 1 - dots] == '.') ++dots;
  const std::string digits = value.substr(0, value.size() - dots);
  for (const ValueRow& row : kValues)
    if (digits == row.digits) {
      std::int32_t duration = row.duration, add = row.duration;
      for (std::size_t i = 0; i < dots; ++i) duration += (add /= 2);
      return duration;
    }
  // Digits missing from the table, an empty value, or a value made only of dots all give 0, which
  // callers treat as an error.
  return 0;
}

// Tries each table value with zero to three dots and answers the first that matches; a duration
// such as 1000 gives "".
std::string ValueOfDuration(std::int32_t duration) {
  for (const ValueRow& row : kValues)
    for (std::string dots; dots.size() <= 3; dots += '.')
      if (DurationOfValue(row.digits + dots) == duration) return row.digits + dots;
  return "";
}

ScoreBuilder& ScoreBuilder::Staves(std::int16_t count) {
  for (std::int16_t i = 0; i < count; ++i) _document.AddStaff();
  return *this;
}

ScoreBuilder& ScoreBuilder::Measures(std::int16_t count, TimeSignature time, std::uint16_t key) {
  _document.AddMeasures(count, time, key);
  return *this;
}

bool ScoreBuilder::Layer(std::int16_t staff, std::int16_t measure, std::int16_t userLayer,
                         const std::string& notation) {
  // The caller counts layers from 1, while the document place counts them from 0.
  const LayerPlace place{staff, measure, std::int16_t(userLayer - 1)};
  if (!_document.IsValidLayer(place)) {
    _error = "no such staff, measure or layer";
    return false;
  }
  const std::uint16_t key = _document.KeyAt(staff, measure);
  std::vector<ParsedEntry> entries;
  std::vector<PendingTuplet> tuplets, open;
  // Until a token gives a value, entries take kQuarterNote.
  std::int32_t lastDuration = kQuarterNote;
  std::istringstream tokens(notation);
  std::string token;
  while (tokens >> token) {
    // Operator >> never yields an empty token, so token[0] exists; '{' must stand as a token of
    // its own.
    if (token[0] == '{') {
      PendingTuplet tuplet;
      // A tuplet starts at the next entry to be read.
      tuplet.firstIndex = std::int32_t(entries.size());
      if (!ParseTupletOpen(token, &tuplet)) {
        _error = "bad tuplet \"" + token + "\"";
        return false;
      }
      open.push_back(tuplet);
      continue;
    }
    // The '}' characters are removed before the slur marks, so an entry token is written as notes,
    // value, marks, slurs and then braces.
    std::size_t closes = 0;
    while (!token.empty() && token.back() == '}') {
      token.pop_back();
      ++closes;
    }
    ParsedEntry parsed;
    TakeSlurMarks(&token, &parsed);
    if (!ParseEntry(token, key, &lastDuration, &parsed, &_error)) return false;
    parsed.entry.clefIndex = _document.ClefAt(staff, measure);
    // When no unit was given, every open tuplet that starts at this entry, including nested ones
    // that share it, takes this entry's duration.
    for (PendingTuplet& tuplet : open)
      if (!tuplet.unitGiven && tuplet.firstIndex == std::int32_t(entries.size())) {
        tuplet.ratio.actualUnit = tuplet.ratio.normalUnit = parsed.entry.duration;
        tuplet.unitGiven = true;
      }
    entries.push_back(parsed);
    for (; closes > 0; --closes) {
      if (open.empty()) {
        _error = "'}' without a tuplet";
        return false;
      }
      // A '}' closes the innermost open tuplet at the entry just added.
      open.back().lastIndex = std::int32_t(entries.size()) - 1;
      tuplets.push_back(open.back());
      open.pop_back();
    }
  }
  if (!open.empty()) {
    _error = "tuplet not closed";
    return false;
  }
  if (!SlursPair(entries, &_error)) return false;
  // Outer tuplets first, as they open: they are the lower incis of a shared first entry.
  std::stable_sort(tuplets.begin(), tuplets.end(), [](const PendingTuplet& a, const PendingTuplet& b) {
    return a.firstIndex < b.firstIndex || (a.firstIndex == b.firstIndex && a.lastIndex > b.lastIndex);
  });
  // Positions can be set only once every tuplet's span is known.
  PlaceEntries(entries, tuplets);

  std::vector<EXENTRY> records;
  for (const ParsedEntry& parsed : entries) records.push_back(parsed.entry);
  // Measure positions exist only after PlaceEntries, so each entry's clef is read at its own
  // position.
  for (EXENTRY& record : records) record.clefIndex = _document.ClefAtPosition(staff, measure, record.measurePos);
  // Stored first, because tuplets refer to entries by index and articulations and slurs by the
  // numbers given here.
  _document.SetEntries(place, std::move(records));
  // In sorted order, an outer tuplet is added before an inner tuplet that shares its first entry.
  for (const PendingTuplet& tuplet : tuplets) _document.AddTuplet(EntryPlace{place, tuplet.firstIndex}, tuplet.ratio);
  for (std::size_t i = 0; i < entries.size(); ++i)
    for (ArticulationKind kind : entries[i].marks)
      _document.AddArticulation(std::int32_t(_document.Entries(place)[i].entryNumber),
                                _document.ArticulationDefinition(kind));
  AddSlurs(_document, place, entries);
  return true;
}


std::string ScoreBuilder::Describe(std::int16_t staff, std::int16_t measure, std::int16_t userLayer,
                                   bool topDown) const {
  const std::vector<EXENTRY>& entries = Entries(staff, measure, userLayer);
  const std::vector<TupletInfo> tuplets = _document.TupletItems(entries);
  const std::uint16_t key = _document.KeyAt(staff, measure);
  // The shapes are fetched only when the layer has entries.
  const std::vector<EntryShape> shapes = entries.empty() ? std::vector<EntryShape>() : _document.EntryShapes();
  std::string text;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const EXENTRY& entry = entries[i];
    // Writes an opening for each tuplet that starts here, always with its unit, even when the
    // original notation left the unit out.
    for (const TupletInfo& item : tuplets)
      if (item.firstEntry == std::int16_t(i)) {
        const TupletRatio ratio = ReadTupletRatio(item.tuplet);
        text += "{" + std::to_string(ratio.actualCount) + ":" + std::to_string(ratio.normalCount) + "/" +
                ValueOfDuration(ratio.actualUnit) + " ";
      }
    if ((entry.flags & kEntryGraceFlag) != 0) text += 'g';
    if ((entry.flags & kEntryNoteFlag) == 0) {
      text += 'r';
    } else {
      // Bounds the copy to the note array, whatever noteCount holds.
      std::vector<EXNOTE> notes(entry.notes, entry.notes + std::clamp<std::int16_t>(entry.noteCount, 0, kMaxEntryNotes));
      // topDown lists the highest displacement first, breaking ties by raiseLower; otherwise the
      // notes keep their stored order.
      if (topDown)
        std::stable_sort(notes.begin(), notes.end(), [](const EXNOTE& a, const EXNOTE& b) {
          return a.displacement != b.displacement ? a.displacement > b.displacement : a.raiseLower > b.raiseLower;
        });
      for (std::size_t n = 0; n < notes.size(); ++n) {
        if (n > 0) text += '-';
        text += PitchText(PitchFromNote(notes[n], key));
        if ((notes[n].flags & kNoteTieFlag) != 0) text += '~';
      }
    }
    const std::string value = ValueOfDuration(entry.duration);
    // A duration missing from the value table is written as "[n]", which Layer cannot read back.
    text += "/" + (value.empty() ? "[" + std::to_string(entry.duration) + "]" : value);
    std::string marks;
    for (std::int16_t definition : _document.Articulations(std::int32_t(entry.entryNumber))) {
      const ArticulationKind kind = _document.ArticulationKindOfDefinition(definition);
      char letter = '?';
      for (const MarkRow& row : kMarks)
        if (row.kind == kind) letter = row.letter;
      marks += letter;
    }
    if (!marks.empty()) text += "@" + marks;
    text += SlurMarks(shapes, std::int32_t(entry.entryNumber));
    // Closing braces come last, after the value, the marks and the slurs, matching the order in
    // which Layer strips them.
    for (const TupletInfo& item : tuplets)
      if (item.lastEntry == std::int16_t(i)) text += '}';
    text += ' ';
  }
  // Drops the space left after the last entry.
  if (!text.empty()) text.pop_back();
  return text;
}

std::int32_t ScoreBuilder::EntryNumber(std::int16_t staff, std::int16_t measure, std::int16_t userLayer,
                                       std::int32_t index) const {
  const std::vector<EXENTRY>& entries = Entries(staff, measure, userLayer);
  // Answers 0 for an index outside the layer.
  if (index < 0 || std::size_t(index) >= entries.size()) return 0;
  return std::int32_t(entries[std::size_t(index)].entryNumber);
}

const std::vector<EXENTRY>& ScoreBuilder::Entries(std::int16_t staff, std::int16_t measure,
                                                  std::int16_t userLayer) const {
  return _document.Entries(LayerPlace{staff, measure, std::int16_t(userLayer - 1)});
}

bool ScoreBuilder::Clef(std::int16_t staff, std::int16_t measure, std::int16_t clef, std::int32_t position) {
  return _document.SetClefChange(staff, measure, position, clef);
}

bool ScoreBuilder::StaffKey(std::int16_t staff, std::int16_t measure, std::uint16_t key) {
  return _document.SetStaffKey(staff, measure, key);
}

bool ScoreBuilder::StaffTime(std::int16_t staff, std::int16_t measure, TimeSignature time) {
  return _document.SetStaffTime(staff, measure, time);
}

bool ScoreBuilder::Transposition(std::int16_t staff, std::int16_t interval, std::int16_t alteration) {
  return _document.SetTransposition(staff, interval, alteration);
}

}  // namespace simhost
