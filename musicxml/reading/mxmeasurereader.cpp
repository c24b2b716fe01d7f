/*
 * Turns one <measure> into events, items and the staff settings it starts with, by walking its
 * child elements in document order while moving a time cursor. Notes become events placed at the
 * cursor, and a <chord/> note joins the previous event instead of starting one. Backup and forward
 * only move the cursor, and every other element is kept as an item at the cursor. Attributes
 * change the MxPartState, which the caller keeps and passes across calls so it carries into later
 * measures. Events and items gather in scratch vectors that Read moves into the measure once the
 * measure ends.
 */
#include "musicxml/reading/mxmeasurereader.h"

#include <cstring>
#include <iterator>
#include <utility>

#include "musicxml/score/mxnameindex.h"
#include "musicxml/reading/mxtext.h"

namespace musicxml {
namespace {

// Upper bound for parsed durations and divisions, the largest 32-bit signed value, so divisions
// survive the cast to std::int32_t.
constexpr std::int64_t kMaxWhole = 0x7FFFFFFF;
// Bounds every staff number read here (staves, the number attributes, a note's <staff>), so
// GrowStaves never sizes the per-staff vectors beyond this.
constexpr std::int32_t kMaxStaves = 64;
// Key signatures are held only from 7 flats (-7) to 7 sharps (7).
constexpr std::int32_t kMaxKeyFifths = 7;

// Default line of a clef sign when the clef gives none.
std::int32_t DefaultClefLine(char sign) {
  switch (sign) {
    case 'G': return 2;
    case 'F': return 4;
    case 'C': return 3;
    case 'T': return 5;
    default: return 3;
  }
}

// Matches the exact text, so callers pass trimmed text. A result of 0 means an unknown sign, which
// ReadClef rejects.
char ClefSignLetter(const std::string& sign) {
  if (sign == "G" || sign == "F" || sign == "C") return sign[0];
  if (sign == "percussion") return 'P';
  if (sign == "TAB") return 'T';
  if (sign == "jianpu") return 'J';
  if (sign == "none") return 'N';
  return 0;
}

// Keeps `child` in `*slot` when it is the first child of its name.
void TakeFirst(pugi::xml_node child, pugi::xml_node* slot) {
  // Later children of the same name are ignored, so the first one wins.
  if (!*slot) *slot = child;
}

// The children of <note> the reader looks at.
enum class NoteChild { kAccidental, kChord, kCue, kDot, kDuration, kGrace, kLyric, kNotations, kPitch, kRest, kStaff,
                       kTie, kTimeModification, kType, kUnpitched, kVoice };

struct NoteChildName {
  const char* name;
  NoteChild child;
};

// Find on the index answers a position in this array, or a negative number for a name not listed,
// and the entry at that position gives the enum value.
constexpr NoteChildName kNoteChildNames[] = {
    {"accidental", NoteChild::kAccidental}, {"chord", NoteChild::kChord},
    {"cue", NoteChild::kCue},               {"dot", NoteChild::kDot},
    {"duration", NoteChild::kDuration},     {"grace", NoteChild::kGrace},
    {"lyric", NoteChild::kLyric},
    {"notations", NoteChild::kNotations},   {"pitch", NoteChild::kPitch},
    {"rest", NoteChild::kRest},             {"staff", NoteChild::kStaff},
    {"tie", NoteChild::kTie},               {"time-modification", NoteChild::kTimeModification},
    {"type", NoteChild::kType},             {"unpitched", NoteChild::kUnpitched},
    {"voice", NoteChild::kVoice},
};
constexpr MxNameIndex<sizeof(kNoteChildNames) / sizeof(kNoteChildNames[0])> kNoteChildIndex(kNoteChildNames);

// The children of <pitch>, in the order ReadPitch keeps them.
constexpr const char* kPitchChildNames[] = {"step", "alter", "octave"};
// Positions 0, 1 and 2 match the order of the `kept` array in ReadPitch, so both must be reordered
// together.
constexpr MxNameIndex<sizeof(kPitchChildNames) / sizeof(kPitchChildNames[0])> kPitchChildIndex(kPitchChildNames);

// The children of <measure> the reader treats apart from the elements it keeps.
enum class MeasureChild { kNote, kBackup, kForward, kAttributes, kOther };

struct MeasureChildName {
  const char* name;
  MeasureChild child;
};

// Names missing here come out as kOther, which Read keeps as plain element items.
constexpr MeasureChildName kMeasureChildNames[] = {
    {"note", MeasureChild::kNote},
    {"backup", MeasureChild::kBackup},
    {"forward", MeasureChild::kForward},
    {"attributes", MeasureChild::kAttributes},
};
constexpr MxNameIndex<sizeof(kMeasureChildNames) / sizeof(kMeasureChildNames[0])> kMeasureChildIndex(
    kMeasureChildNames);

MeasureChild MeasureChildOf(pugi::xml_node child) {
  const std::int32_t found = kMeasureChildIndex.Find(child.name());
  return found >= 0 ? kMeasureChildNames[found].child : MeasureChild::kOther;
}

// Moves what `scratch` holds into `kept`, which takes no more room than that; `scratch` keeps its room for reuse.
template <typename T>
void KeepExactly(std::vector<T>* scratch, std::vector<T>* kept) {
  // Clearing and shrinking drops the buffer left from an earlier use before reserving the scratch
  // size. Example: 3 events in a scratch vector of capacity 64 give a kept vector reserved for 3.
  kept->clear();
  kept->shrink_to_fit();
  kept->reserve(scratch->size());
  std::move(scratch->begin(), scratch->end(), std::back_inserter(*kept));
  // Only the elements go; the scratch vector keeps its capacity for the next measure.
  scratch->clear();
}

// Answers the element's text when it is one character once trimmed, '?' otherwise (also for no element).
char SingleLetter(pugi::xml_node node) {
  // Example: " C\n" gives 'C', while "Cb" or empty text gives '?'. StepIndex then rejects '?'.
  auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  const char* text = node.text().get();
  while (isBlank(*text)) ++text;
  if (*text == 0) return '?';
  const char letter = *text++;
  while (isBlank(*text)) ++text;
  return *text == 0 ? letter : '?';
}

}  // namespace

// The children of a <note> the reader looks at, found in one pass over them:
// the first of each name (as child(name) would find it), and the ties and dots among all of them.
struct MxMeasureReader::NoteChildren {
  pugi::xml_node accidental, chord, grace, cue, pitch, unpitched, rest, staff, voice, type, timeModification, duration,
      notations, lyric;
  // Set when any <tie> child has type "start" or "stop". A note can have both at once.
  bool tieStart = false;
  bool tieStop = false;
  // Counts every <dot> child, not only the first one.
  std::int32_t dots = 0;

  static NoteChildren Of(pugi::xml_node note) {
    NoteChildren found;
    // One pass over the children replaces a child(name) search for each name.
    for (pugi::xml_node child = note.first_child(); child; child = child.next_sibling()) found.Classify(child);
    return found;
  }

 private:
  void Classify(pugi::xml_node child) {
    const std::int32_t found = kNoteChildIndex.Find(child.name());
    // Children the reader does not look at are skipped.
    if (found < 0) return;
    switch (kNoteChildNames[found].child) {
      case NoteChild::kAccidental: TakeFirst(child, &accidental); break;
      case NoteChild::kChord: TakeFirst(child, &chord); break;
      case NoteChild::kCue: TakeFirst(child, &cue); break;
      case NoteChild::kDot: ++dots; break;
      case NoteChild::kDuration: TakeFirst(child, &duration); break;
      case NoteChild::kGrace: TakeFirst(child, &grace); break;
      case NoteChild::kLyric: TakeFirst(child, &lyric); break;
      case NoteChild::kNotations: TakeFirst(child, &notations); break;
      case NoteChild::kPitch: TakeFirst(child, &pitch); break;
      case NoteChild::kRest: TakeFirst(child, &rest); break;
      case NoteChild::kStaff: TakeFirst(child, &staff); break;
      case NoteChild::kTie: NoteTie(child); break;
      case NoteChild::kTimeModification: TakeFirst(child, &timeModification); break;
      case NoteChild::kType: TakeFirst(child, &type); break;
      case NoteChild::kUnpitched: TakeFirst(child, &unpitched); break;
      case NoteChild::kVoice: TakeFirst(child, &voice); break;
    }
  }

  void NoteTie(pugi::xml_node tie) {
    const char* kind = tie.attribute("type").value();
    // The flags only ever turn on, so a stop tie followed by a start tie leaves both set. A <tie>
    // without a type sets neither.
    tieStart = tieStart || std::strcmp(kind, "start") == 0;
    tieStop = tieStop || std::strcmp(kind, "stop") == 0;
  }
};

MxMeasureReader::MxMeasureReader(const MxScore& score, MxPartState* state, std::vector<std::int32_t>* divisionsUsed)
    : _score(score), _state(state), _divisionsUsed(divisionsUsed) {
  // Sizes the per-staff vectors to the state's staff count before anything indexes them. A fresh
  // MxPartState has 1 staff and empty vectors.
  GrowStaves(_state->staves);
}

MxResult MxMeasureReader::Fail(MxStatus status, const std::string& description, pugi::xml_node where) const {
  // The description carries the score's file name and the source line of `where`.
  return MxResult::Fail(status, description, _score.fileName, _score.LineOf(where));
}

// Only grows, never shrinks. New staffTimes entries copy the part's current time, while new keys
// and clefs are default-constructed. Example: going from 1 to 3 staves under 3/4 adds two 3/4
// entries.
void MxMeasureReader::GrowStaves(std::int32_t staves) {
  if (staves > _state->staves) _state->staves = staves;
  if (std::int32_t(_state->keys.size()) < _state->staves) _state->keys.resize(std::size_t(_state->staves));
  if (std::int32_t(_state->clefs.size()) < _state->staves) _state->clefs.resize(std::size_t(_state->staves));
  if (std::int32_t(_state->staffTimes.size()) < _state->staves)
    _state->staffTimes.resize(std::size_t(_state->staves), _state->time);
}

void MxMeasureReader::Advance(const MxFraction& amount) {
  _cursor += amount;
  // The measure's duration is the furthest point the cursor has reached, so a later backup never
  // shortens it. Example: 4 divisions of notes, a backup of 4, then 2 more leave the duration at
  // 4.
  if (_measure->duration < _cursor) _measure->duration = _cursor;
}

MxResult MxMeasureReader::ReadDuration(pugi::xml_node owner, pugi::xml_node node, MxFraction* duration) const {
  if (!node) return Fail(MxStatus::kBadValue, std::string("<") + owner.name() + "> without <duration>", owner);
  std::int64_t value = 0;
  // The lower bound lets negative numbers parse, so they get their own message below. Values above
  // kMaxWhole and non-numbers fail here.
  if (!ParseWholeNumber(node.text().get(), INT64_MIN / 2, kMaxWhole, &value))
    return Fail(MxStatus::kBadValue, "duration \"" + TrimmedText(node) + "\" is not a whole number of divisions", node);
  if (value == 0) return Fail(MxStatus::kBadValue, "a duration of 0", node);
  if (value < 0) return Fail(MxStatus::kBadValue, "a negative duration (" + std::to_string(value) + ")", node);
  *duration = MxFraction(value, _state->divisions);
  return MxResult();
}

MxResult MxMeasureReader::Read(pugi::xml_node element, MxMeasure* measure, std::vector<MxClefChange>* clefChanges) {
  // Resets all per-measure reading state, so the same reader can be reused measure after measure.
  _measure = measure;
  _events.clear();
  _items.clear();
  _cursor = MxFraction();
  _lastEvent = -1;
  measure->source = element;
  measure->duration = MxFraction();
  // The measure starts with the part's current keys, clefs and times, so a measure without
  // attributes inherits them.
  measure->keys = _state->keys;
  measure->clefs = _state->clefs;
  measure->time = _state->time;
  measure->staffTimes = _state->staffTimes;
  for (pugi::xml_node child : element.children()) {
    // Skips text, comments and other non-element nodes.
    if (child.type() != pugi::node_element) continue;
    const MeasureChild kind = MeasureChildOf(child);
    if (kind == MeasureChild::kNote) {
      MxResult result = AddNote(child);
      if (!result) return result;
      continue;
    }
    if (kind == MeasureChild::kBackup || kind == MeasureChild::kForward) {
      MxFraction amount;
      MxResult result = ReadDuration(child, child.child("duration"), &amount);
      if (!result) return result;
      if (kind == MeasureChild::kBackup) {
        // A backup past the start of the measure (a known exporter fault) stops at the start, as readers do.
        _cursor -= amount;
        if (_cursor.IsNegative()) _cursor = MxFraction();
      } else {
        Advance(amount);
      }
      // Checked after both branches because forward can overflow the fraction.
      if (!_cursor.IsValid()) return Fail(MxStatus::kUnsupported, "time values grow too large", child);
      // A <chord/> note after backup or forward starts a new event instead of joining one from
      // before the jump.
      _lastEvent = -1;
      continue;
    }
    // Every element other than note, backup and forward is kept, attributes included, at the
    // cursor and with the divisions in force.
    MxItem item;
    item.kind = MxItem::Kind::kElement;
    item.element = child;
    item.position = _cursor;
    item.divisions = _state->divisions;
    _items.push_back(item);
    if (kind == MeasureChild::kAttributes) {
      // The item is pushed first so its index can go into the clef changes.
      MxResult result = ReadAttributes(child, std::int32_t(_items.size()) - 1, clefChanges);
      if (!result) return result;
      // Attributes may change the divisions, so the item records the value in force after them.
      _items.back().divisions = _state->divisions;
    }
  }
  KeepExactly(&_events, &measure->events);
  KeepExactly(&_items, &measure->items);
  // A chord's notes grew one by one: let each event keep no more room than its notes take.
  for (MxEvent& event : measure->events)
    if (event.notes.capacity() > event.notes.size()) event.notes.shrink_to_fit();
  // Attributes inside the measure may have added staves. The new entries get defaults, with
  // staffTimes copying the measure's time.
  measure->keys.resize(std::size_t(_state->staves));
  measure->clefs.resize(std::size_t(_state->staves));
  measure->staffTimes.resize(std::size_t(_state->staves), measure->time);
  return MxResult();
}

MxResult MxMeasureReader::ReadAttributes(pugi::xml_node element, std::int32_t item,
                                         std::vector<MxClefChange>* clefChanges) {
  // Divisions and staves are read before key, time and clef, so an unnumbered key or time covers
  // the new staff count.
  if (pugi::xml_node divisions = element.child("divisions")) {
    std::int64_t value = 0;
    if (!ParseWholeNumber(divisions.text().get(), 1, kMaxWhole, &value))
      return Fail(MxStatus::kBadValue, "divisions \"" + TrimmedText(divisions) + "\" is not a positive whole number",
                  divisions);
    _state->divisions = std::int32_t(value);
    // Every divisions element is recorded, repeats included.
    _divisionsUsed->push_back(_state->divisions);
  }
  if (pugi::xml_node staves = element.child("staves")) {
    std::int64_t value = 0;
    if (!ParseWholeNumber(staves.text().get(), 1, kMaxStaves, &value))
      return Fail(MxStatus::kBadValue, "staves \"" + TrimmedText(staves) + "\" is not a number of staves", staves);
    GrowStaves(std::int32_t(value));
  }
  // Attributes at the very start of the measure set what the measure begins with.
  const bool atStart = _cursor.IsZero();
  for (pugi::xml_node key : element.children("key")) {
    MxResult result = ReadKey(key);
    if (!result) return result;
  }
  // Changes after the start go only into the part state, so they show from the next measure on;
  // clefs are also recorded as clef changes.
  if (atStart) _measure->keys = _state->keys;
  for (pugi::xml_node time : element.children("time")) {
    MxResult result = ReadTime(time);
    if (!result) return result;
  }
  if (atStart) {
    _measure->time = _state->time;
    _measure->staffTimes = _state->staffTimes;
  }
  for (pugi::xml_node clef : element.children("clef")) {
    MxResult result = ReadClef(clef, item, clefChanges);
    if (!result) return result;
  }
  if (atStart) _measure->clefs = _state->clefs;
  return MxResult();
}

MxResult MxMeasureReader::ReadKey(pugi::xml_node key) {
  std::int32_t first = 0;
  // With no number attribute, the key applies to every staff.
  std::int32_t last = _state->staves - 1;
  if (pugi::xml_attribute number = key.attribute("number")) {
    std::int64_t staff = 0;
    if (!ParseWholeNumber(number.value(), 1, kMaxStaves, &staff))
      return Fail(MxStatus::kBadValue, "key number \"" + std::string(number.value()) + "\" is not a staff", key);
    GrowStaves(std::int32_t(staff));
    first = last = std::int32_t(staff) - 1;
  }
  MxKey value;
  // A key without <fifths> stores a default MxKey, and the mode is then not read either.
  if (pugi::xml_node fifths = key.child("fifths")) {
    std::int64_t count = 0;
    if (!ParseWholeNumber(fifths.text().get(), -kMaxKeyFifths, kMaxKeyFifths, &count))
      return Fail(MxStatus::kUnsupported, "a key of " + TrimmedText(fifths) + " fifths cannot be held", fifths);
    value.fifths = std::int32_t(count);
    // Example: fifths -3 with mode "minor" stores fifths -3 with minor set.
    value.minor = TrimmedText(key.child("mode")) == "minor";
  }
  for (std::int32_t staff = first; staff <= last; ++staff) _state->keys[std::size_t(staff)] = value;
  return MxResult();
}

MxResult MxMeasureReader::ReadTime(pugi::xml_node time) {
  MxTime value;
  MxResult result = ParseTime(time, &value);
  if (!result) return result;
  // A time without a number is the whole part's; with one, that staff's alone.
  std::int32_t first = 0;
  std::int32_t last = _state->staves - 1;
  if (pugi::xml_attribute number = time.attribute("number")) {
    std::int64_t staff = 0;
    if (!ParseWholeNumber(number.value(), 1, kMaxStaves, &staff))
      return Fail(MxStatus::kBadValue, "time number \"" + std::string(number.value()) + "\" is not a staff", time);
    GrowStaves(std::int32_t(staff));
    first = last = std::int32_t(staff) - 1;
  }
  // The part's time changes only for an unnumbered time or one numbered 1, which keeps it equal to
  // staff 1's time.
  if (first == 0) _state->time = value;
  for (std::int32_t staff = first; staff <= last; ++staff) _state->staffTimes[std::size_t(staff)] = value;
  return MxResult();
}

MxResult MxMeasureReader::ParseTime(pugi::xml_node time, MxTime* parsed) const {
  if (time.child("senza-misura")) {
    *parsed = MxTime();
    return MxResult();
  }
  // Several beats/beat-type pairs (and "3+2" beats) add up over a common beat type.
  std::int64_t beats = 0;
  // Starting the common beat type at 1 makes the first least common multiple equal that pair's own
  // beat type.
  std::int64_t beatType = 1;
  pugi::xml_node beatsNode = time.child("beats");
  for (; beatsNode; beatsNode = beatsNode.next_sibling("beats")) {
    // Each <beats> pairs with the <beat-type> that follows it.
    pugi::xml_node typeNode = beatsNode.next_sibling("beat-type");
    std::int64_t type = 0;
    if (!ParseWholeNumber(typeNode.text().get(), 1, 1024, &type))
      return Fail(MxStatus::kBadValue, "beat-type \"" + TrimmedText(typeNode) + "\" is not a note value",
                  typeNode ? typeNode : beatsNode);
    std::int64_t count = 0;
    std::string text = TrimmedText(beatsNode);
    std::size_t start = 0;
    // Splits the text at each '+' and sums the terms. Example: "3+2" gives 5.
    while (start <= text.size()) {
      const std::size_t plus = text.find('+', start);
      const std::string term = text.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
      std::int64_t value = 0;
      if (!ParseWholeNumber(term.c_str(), 0, 1024, &value))
        return Fail(MxStatus::kBadValue, "beats \"" + text + "\" is not a count of beats", beatsNode);
      count += value;
      if (plus == std::string::npos) break;
      start = plus + 1;
    }
    // The least common multiple is capped at 1 << 20, and a result of 0 is treated as a time that
    // cannot be held.
    const std::int64_t common = LeastCommonMultiple(beatType, type, 1 << 20);
    if (common == 0) return Fail(MxStatus::kUnsupported, "this time signature cannot be held", time);
    // Rescales the running sum to the common beat type. Example: 3/8 then 2/4 gives common 8 and
    // beats 3, then common 8 and 3 + 2*2 = 7, which is 7/8.
    beats = beats * (common / beatType) + count * (common / type);
    beatType = common;
  }
  // The summed beats must lie between 1 and 0x7FFF.
  if (beats <= 0 || beats > 0x7FFF) return Fail(MxStatus::kUnsupported, "this time signature cannot be held", time);
  parsed->beats = std::int32_t(beats);
  parsed->beatType = std::int32_t(beatType);
  parsed->present = true;
  return MxResult();
}

MxResult MxMeasureReader::ReadClef(pugi::xml_node clef, std::int32_t item, std::vector<MxClefChange>* clefChanges) {
  // Unlike key and time, an unnumbered clef applies only to staff 1.
  std::int32_t staff = 1;
  if (pugi::xml_attribute number = clef.attribute("number")) {
    std::int64_t value = 0;
    if (!ParseWholeNumber(number.value(), 1, kMaxStaves, &value))
      return Fail(MxStatus::kBadValue, "clef number \"" + std::string(number.value()) + "\" is not a staff", clef);
    staff = std::int32_t(value);
    GrowStaves(staff);
  }
  MxClef value;
  value.sign = ClefSignLetter(TrimmedText(clef.child("sign")));
  if (value.sign == 0)
    return Fail(MxStatus::kBadValue, "clef sign \"" + TrimmedText(clef.child("sign")) + "\" is unknown", clef);
  value.line = DefaultClefLine(value.sign);
  // `number` is shared by the line and the octave change.
  std::int64_t number = 0;
  if (pugi::xml_node line = clef.child("line")) {
    if (!ParseWholeNumber(line.text().get(), 1, 9, &number))
      return Fail(MxStatus::kBadValue, "clef line \"" + TrimmedText(line) + "\" is not a staff line", line);
    value.line = std::int32_t(number);
  }
  if (pugi::xml_node change = clef.child("clef-octave-change")) {
    if (!ParseWholeNumber(change.text().get(), -4, 4, &number))
      return Fail(MxStatus::kBadValue, "clef-octave-change \"" + TrimmedText(change) + "\" is out of range", change);
    value.octaveChange = std::int32_t(number);
  }
  // Updates the running clef. The change is also recorded with its position and attributes item,
  // even at the start of the measure.
  _state->clefs[std::size_t(staff - 1)] = value;
  clefChanges->push_back(MxClefChange{staff, _cursor, item, value});
  return MxResult();
}

MxResult MxMeasureReader::ReadNote(pugi::xml_node element, MxNote* note, MxEvent* event, bool* chord) const {
  // Gathers the children in one pass, then reads each one that is present.
  const NoteChildren children = NoteChildren::Of(element);
  note->source = element;
  note->notations = children.notations;
  note->lyric = children.lyric;
  note->accidental = bool(children.accidental);
  note->line = _score.LineOf(element);
  *chord = bool(children.chord);
  event->grace = bool(children.grace);
  event->cue = bool(children.cue);
  // Placement comes first: a note without pitch, unpitched or rest fails before anything else is
  // checked.
  MxResult result = ReadNotePlace(element, children, note, event);
  if (!result) return result;
  note->tieStart = children.tieStart;
  note->tieStop = children.tieStop;
  std::int64_t number = 0;
  if (children.staff) {
    if (!ParseWholeNumber(children.staff.text().get(), 1, kMaxStaves, &number))
      return Fail(MxStatus::kBadValue, "staff \"" + TrimmedText(children.staff) + "\" is not a staff number",
                  children.staff);
    // displayStaff is set only when a <staff> child is present.
    note->displayStaff = std::int32_t(number);
  }
  if (children.voice) {
    if (!ParseWholeNumber(children.voice.text().get(), 1, 1 << 20, &number))
      return Fail(MxStatus::kUnsupported, "voice \"" + TrimmedText(children.voice) + "\" is not a voice number",
                  children.voice);
    event->voice = std::int32_t(number);
  }
  if (children.type) {
    result = ReadNoteType(children.type, children.dots, &event->value);
    if (!result) return result;
  }
  if (children.timeModification) {
    result = ReadTimeModification(children.timeModification, &event->timeModification);
    if (!result) return result;
  }
  // Only non-grace notes need a <duration>. A grace note must have a <type> instead, since its
  // value cannot be derived from a duration.
  if (!event->grace) return ReadDuration(element, children.duration, &event->duration);
  if (!event->value.HasType())
    return Fail(MxStatus::kUnsupported, "a grace note without <type> cannot be held", element);
  return MxResult();
}

MxResult MxMeasureReader::ReadNotePlace(pugi::xml_node element, const NoteChildren& children, MxNote* note,
                                        MxEvent* event) const {
  // A pitch takes priority over unpitched and rest.
  if (children.pitch) return ReadPitch(children.pitch, note);
  const pugi::xml_node placed = children.unpitched ? children.unpitched : children.rest;
  if (!placed) return Fail(MxStatus::kBadValue, "<note> without <pitch>, <unpitched> or <rest>", element);
  // When both are present, unpitched wins over rest, and the note counts as a rest only when it
  // has no unpitched.
  event->rest = !children.unpitched;
  note->unpitched = !event->rest;
  pugi::xml_node step = placed.child("display-step");
  // With no display-step, a rest keeps hasPitch unset.
  if (step) {
    note->hasPitch = true;
    note->pitch.step = SingleLetter(step);
    if (StepIndex(note->pitch.step) < 0)
      return Fail(MxStatus::kBadValue, "display-step \"" + TrimmedText(step) + "\" is no note letter", step);
    std::int64_t octave = 0;
    // display-octave is required once display-step is given.
    if (!ParseWholeNumber(placed.child("display-octave").text().get(), 0, 9, &octave))
      return Fail(MxStatus::kBadValue, "display-octave is missing or out of range", placed);
    note->pitch.octave = std::int32_t(octave);
  } else if (note->unpitched) {
    // An unpitched note without a display position sits on the middle line of a treble staff.
    note->hasPitch = true;
    note->pitch = MxPitch{'B', 0, 4};
  }
  return MxResult();
}

MxResult MxMeasureReader::ReadPitch(pugi::xml_node pitch, MxNote* note) const {
  pugi::xml_node step;
  pugi::xml_node alter;
  pugi::xml_node octave;
  pugi::xml_node* const kept[] = {&step, &alter, &octave};  // in the order of kPitchChildNames
  for (pugi::xml_node child = pitch.first_child(); child; child = child.next_sibling()) {
    const std::int32_t found = kPitchChildIndex.Find(child.name());
    if (found >= 0) TakeFirst(child, kept[found]);
  }
  note->hasPitch = true;
  // A missing step gives '?', which StepIndex rejects.
  note->pitch.step = SingleLetter(step);
  if (StepIndex(note->pitch.step) < 0)
    return Fail(MxStatus::kBadValue, "step \"" + TrimmedText(step) + "\" is no note letter", pitch);
  std::int64_t number = 0;
  // Alter is optional and is held only from -3 to 3.
  if (alter) {
    if (!ParseWholeNumber(alter.text().get(), -3, 3, &number))
      return Fail(MxStatus::kUnsupported,
                  "alter \"" + TrimmedText(alter) + "\" (a microtone or more than a triple accidental) cannot be held",
                  alter);
    note->pitch.alter = std::int32_t(number);
  }
  // A missing octave fails the parse, so every pitch needs one.
  if (!ParseWholeNumber(octave.text().get(), 0, 9, &number))
    return Fail(MxStatus::kBadValue, "octave \"" + TrimmedText(octave) + "\" is out of range", pitch);
  note->pitch.octave = std::int32_t(number);
  return MxResult();
}

MxResult MxMeasureReader::ReadNoteType(pugi::xml_node type, std::int32_t dots, MxNoteValue* value) const {
  // Most files write the name alone; trimming, which copies the text, is for the others.
  value->type = NoteTypeFromName(type.text().get());
  // Names wrapped in whitespace miss the first lookup and match once trimmed.
  if (value->type < 0) value->type = NoteTypeFromName(TrimmedText(type).c_str());
  if (value->type < 0) return Fail(MxStatus::kBadValue, "note type \"" + TrimmedText(type) + "\" is unknown", type);
  value->dots = dots;
  // A host duration of 0 marks a value and dot combination the host cannot hold.
  if (HostDurationOf(*value) == 0)
    return Fail(MxStatus::kUnsupported,
                "the note value \"" + TrimmedText(type) + "\" with " + std::to_string(value->dots) +
                    " dot(s) cannot be held",
                type);
  return MxResult();
}

MxResult MxMeasureReader::ReadTimeModification(pugi::xml_node modification, MxTimeModification* tm) const {
  // Both actual-notes and normal-notes must lie between 1 and 4096.
  tm->present = true;
  std::int64_t actual = 0;
  std::int64_t normal = 0;
  if (!ParseWholeNumber(modification.child("actual-notes").text().get(), 1, 4096, &actual) ||
      !ParseWholeNumber(modification.child("normal-notes").text().get(), 1, 4096, &normal))
    return Fail(MxStatus::kBadValue, "time-modification without usable actual-notes and normal-notes", modification);
  tm->actual = std::int32_t(actual);
  tm->normal = std::int32_t(normal);
  if (pugi::xml_node normalType = modification.child("normal-type")) {
    tm->normalValue.type = NoteTypeFromName(TrimmedText(normalType).c_str());
    if (tm->normalValue.type < 0)
      return Fail(MxStatus::kBadValue, "normal-type \"" + TrimmedText(normalType) + "\" is unknown", normalType);
    // Normal dots are counted only when a normal-type is given.
    for (pugi::xml_node dot = modification.child("normal-dot"); dot; dot = dot.next_sibling("normal-dot"))
      ++tm->normalValue.dots;
  }
  return MxResult();
}

MxResult MxMeasureReader::AddNote(pugi::xml_node element) {
  MxNote note;
  MxEvent event;
  bool chord = false;
  MxResult result = ReadNote(element, &note, &event, &chord);
  if (!result) return result;
  // A note joins only when it is marked chord, an event exists since the last backup or forward,
  // and neither one is a rest. Otherwise it starts a new event.
  if (chord && _lastEvent >= 0 && !event.rest && !_events[std::size_t(_lastEvent)].rest) {
    MxEvent& lead = _events[std::size_t(_lastEvent)];
    // The note values are compared only when the joining note gives a <type>.
    if (lead.duration != event.duration || (event.value.HasType() && lead.value != event.value) ||
        lead.grace != event.grace)
      return Fail(MxStatus::kUnsupported, "chord notes of different values or durations cannot be held", element);
    // The check runs before the push, so a chord holds at most 12 notes.
    if (lead.notes.size() >= 12) return Fail(MxStatus::kUnsupported, "a chord of more than 12 notes cannot be held", element);
    lead.notes.push_back(std::move(note));
    // A joined note does not move the cursor.
    return MxResult();
  }
  // Without a <type>, the value is derived from the duration scaled by actual/normal. Example: a
  // duration of 1/3 under a 3:2 time modification gives 1/3 * 3/2 = 1/2.
  if (!event.value.HasType() && !event.rest) {
    MxFraction notated = event.duration;
    if (event.timeModification.present)
      notated = notated * MxFraction(event.timeModification.actual, event.timeModification.normal);
    event.value = NoteValueOfLength(notated);
    if (!event.value.HasType() || HostDurationOf(event.value) == 0)
      return Fail(MxStatus::kUnsupported, "a note without <type> whose duration is no note value cannot be held", element);
  }
  // The event is placed at the cursor before it advances.
  event.position = _cursor;
  event.notes.push_back(std::move(note));
  _events.push_back(std::move(event));
  _lastEvent = std::int32_t(_events.size()) - 1;
  MxItem item;
  item.kind = MxItem::Kind::kEvent;
  // The item refers to the event by its index in _events, which stays valid once KeepExactly moves
  // the events.
  item.event = _lastEvent;
  item.position = _cursor;
  item.divisions = _state->divisions;
  _items.push_back(item);
  // The cursor moves by the event's duration, so the next note starts where this one ends.
  Advance(_events.back().duration);
  if (!_cursor.IsValid()) return Fail(MxStatus::kUnsupported, "time values grow too large", element);
  return MxResult();
}

}  // namespace musicxml
