#include "musicxml/hostexport/mxhostexport.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "musicxml/score/mxcanonical.h"
#include "musicxml/host/mxhostrests.h"
#include "musicxml/hostexport/mxmarkingexport.h"
#include "musicxml/host/mxhostdirections.h"
#include "musicxml/host/mxhosttexts.h"
#include "musicxml/host/mxhoststaves.h"
#include "musicxml/host/mxharmony.h"
#include "musicxml/host/mxhostnumbering.h"
#include "musicxml/writing/mxnotewriter.h"
#include "musicxml/reading/mxpartlayout.h"
#include "musicxml/writing/mxtremolo.h"
#include "musicxml/hostexport/mxvoicenumbers.h"
#include "simhost/pitch.h"

namespace musicxml {
namespace {

bool SameEntries(const std::vector<EXENTRY>& a, const std::vector<EXENTRY>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(EXENTRY)) == 0);
}

// Whether entries keep the rhythm of the stored ones: the same count, positions and values.
bool SameRhythm(const std::vector<EXENTRY>& entries, const std::vector<EXENTRY>& stored) {
  if (entries.size() != stored.size()) return false;
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i].measurePos != stored[i].measurePos || entries[i].duration != stored[i].duration ||
        ((entries[i].flags ^ stored[i].flags) & kEntryGraceFlag) != 0)
      return false;
  return true;
}

// Answers whether `source` is the element of one of the event's notes.
bool IsOwnNote(const MxEvent& event, pugi::xml_node source) {
  for (const MxNote& note : event.notes)
    if (note.source == source) return true;
  return false;
}

MxNoteValue ValueOfUnits(std::int32_t units) {
  // The entries of a score share a few durations: the last answer is kept.
  thread_local std::int32_t lastUnits = -1;
  thread_local MxNoteValue lastValue;
  if (units != lastUnits) {
    lastValue = NoteValueOfLength(MxFraction(units, kHostUnitsPerQuarter));
    lastUnits = units;
  }
  return lastValue;
}

// The markings of a note's source that stay with the chord (layer 1 after a split).
void CollectMarkings(const MxNote& note, std::vector<pugi::xml_node>* markings) {
  // They are in its notations and lyrics, which the reader found: most notes have neither.
  if (!note.notations && !note.lyric) return;
  for (pugi::xml_node child : note.source.children()) {
    if (child.type() != pugi::node_element) continue;
    const char* name = child.name();
    if (name[0] != 'n' && name[0] != 'l') continue;
    if (std::strcmp(name, "notations") == 0) {
      for (pugi::xml_node notation : child.children())
        if (notation.type() == pugi::node_element &&
            NoteChildRole(notation.name(), true) == MxNoteChildRole::kMarkings)
          markings->push_back(notation);
    } else if (std::strcmp(name, "lyric") == 0) {
      markings->push_back(child);
    }
  }
}

// Answers whether markings of this name are of the kinds the host holds as records of an entry.
bool IsHostRecordKind(const char* name) {
  return std::strcmp(name, "slur") == 0 || std::strcmp(name, "articulations") == 0 ||
         std::strcmp(name, "fermata") == 0;
}

// Answers the index of the chord's lowest (`highest` false) or highest note.
std::size_t OuterNote(const std::vector<MxNote>& notes, bool highest) {
  std::size_t found = 0;
  for (std::size_t k = 1; k < notes.size(); ++k) {
    const std::int32_t a = notes[k].pitch.DiatonicNumber();
    const std::int32_t b = notes[found].pitch.DiatonicNumber();
    const bool above = a != b ? a > b : notes[k].pitch.alter > notes[found].pitch.alter;
    if (above == highest) found = k;
  }
  return found;
}

// In a chord that took in notes of other layers and is written from one of
// those, the markings of the chord's own notes (lyrics, ornaments...) move to
// the first note written, with the chord's rhythm marks: the chord's markings
// go with its first note. A non-arpeggiate mark names the end of the chord
// it belongs to, and goes to the note at that end. Nothing moves where the
// first note brings markings of its own.
void GatherChordMarkings(const MxEvent& origin, MxEvent* event) {
  std::vector<MxNote>& notes = event->notes;
  if (!notes.front().source || IsOwnNote(origin, notes.front().source)) return;
  // A first note with markings of its own (a voice's lyrics) was music of its
  // own: all stay where they are. Slurs, articulations and fermatas do not
  // tell: the host holds them, and copies them to the layers it makes.
  std::vector<pugi::xml_node> markings;
  CollectMarkings(notes.front(), &markings);
  for (pugi::xml_node marking : markings)
    if (!IsHostRecordKind(marking.name())) return;
  markings.clear();
  for (std::size_t k = 1; k < notes.size(); ++k) {
    MxNote& note = notes[k];
    if ((note.copyGroups & kCopyMarkings) == 0 || !IsOwnNote(origin, note.source)) continue;
    CollectMarkings(note, &markings);
    note.copyGroups &= ~std::uint32_t(kCopyMarkings);
  }
  for (pugi::xml_node marking : markings) {
    std::size_t target = 0;
    if (std::strcmp(marking.name(), "non-arpeggiate") == 0)
      target = OuterNote(notes, std::strcmp(marking.attribute("type").value(), "top") == 0);
    notes[target].borrowedMarkings.push_back(marking);
  }
}

// Answers whether the score writes more of its chords from the highest note
// down than from the lowest up.
bool WritesChordsDownwards(const MxScore& score) {
  std::int32_t downwards = 0;
  std::int32_t upwards = 0;
  for (const MxPart& part : score.parts)
    for (const MxMeasure& measure : part.measures)
      for (const MxEvent& event : measure.events) {
        if (event.rest || event.notes.size() < 2) continue;
        const MxPitch& first = event.notes.front().pitch;
        const MxPitch& last = event.notes.back().pitch;
        const std::int32_t a = first.DiatonicNumber();
        const std::int32_t b = last.DiatonicNumber();
        if (a != b) ++(a > b ? downwards : upwards);
      }
  return downwards > upwards;
}

// Answers a copy of the measure that takes its events, tuplets and items, and
// leaves it the rest to be filled again.
MxMeasure TakeContent(MxMeasure* measure) {
  std::vector<MxEvent> events = std::move(measure->events);
  std::vector<MxTuplet> tuplets = std::move(measure->tuplets);
  std::vector<MxItem> items = std::move(measure->items);
  measure->events.clear();
  measure->tuplets.clear();
  measure->items.clear();
  MxMeasure content = *measure;
  content.events = std::move(events);
  content.tuplets = std::move(tuplets);
  content.items = std::move(items);
  return content;
}

// Answers how many entries the host holds in the layers of a part's staves in one measure.
std::size_t HostEventCount(const simhost::Document& document, const MxHostBinding& binding, std::int32_t part,
                           std::int32_t staves, std::int16_t measure) {
  std::size_t count = 0;
  for (std::int32_t s = 1; s <= staves; ++s)
    for (std::int16_t layer = 0; layer < binding.layers; ++layer)
      count += document.Entries(simhost::LayerPlace{binding.HostStaff(part, s), measure, layer}).size();
  return count;
}

// Per original event, which of its notes a host note of one staff's layers
// was already found to be, shared by the layers of a staff in a measure: a
// flag per note of the measure, the notes of each event side by side.
class ClaimedNotes {
 public:
  explicit ClaimedNotes(const MxMeasure& original) : _events(original.events.data()) {
    _firstFlag.reserve(original.events.size());
    std::size_t flags = 0;
    for (const MxEvent& event : original.events) {
      _firstFlag.push_back(flags);
      flags += event.notes.size();
    }
    _flags.assign(flags, 0);
  }

  // Answers the flags of the notes of `event`, one of the measure's original events.
  std::uint8_t* Of(const MxEvent* event) { return _flags.data() + _firstFlag[std::size_t(event - _events)]; }
  // Forgets every note found, for the layers of the next staff.
  void Clear() { std::fill(_flags.begin(), _flags.end(), std::uint8_t(0)); }

 private:
  const MxEvent* _events;
  std::vector<std::size_t> _firstFlag;  // per event, where its notes' flags begin
  std::vector<std::uint8_t> _flags;     // 1 where a note was found
};

// One layer of one staff in one measure, rebuilt from the host.
class LayerExport {
 public:
  LayerExport(const simhost::Document& document, const MxMeasure& original, std::int32_t staff, std::int16_t layer,
              std::uint16_t key, ClaimedNotes* claimed, const simhost::LayerPlace& place)
      : _document(document),
        _original(original),
        _staff(staff),
        _layer(layer),
        _key(key),
        _claimed(claimed),
        _place(place) {}

  // Appends the layer's events (and tuplets) to `measure`, taking what the
  // host does not hold from `origins` (the original events behind each entry, or empty).
  void Append(const std::vector<EXENTRY>& entries, const std::vector<std::int32_t>& origins, bool ownLayer,
              MxMeasure* measure, std::vector<std::int32_t>* added) const;
  // Names the original events of other layers whose notes the layer's entries
  // took in (imploded into them): the layer then empty, its rhythm theirs.
  void SetMergedLayers(std::vector<const std::vector<std::int32_t>*> merged) { _merged = std::move(merged); }
  // Writes the chords that took in notes of other layers from the highest note down.
  void SetChordsDownwards(bool downwards) { _downwards = downwards; }

 private:
  MxEvent EventOf(const EXENTRY& entry, const std::vector<TupletInfo>& items, std::size_t index,
                  const MxEvent* origin, bool ownLayer) const;
  void FillNotes(const EXENTRY& entry, const MxEvent* origin, bool ownLayer, std::size_t index, MxEvent* event) const;

  const simhost::Document& _document;
  const MxMeasure& _original;
  std::int32_t _staff;
  std::int16_t _layer;
  std::uint16_t _key;
  ClaimedNotes* _claimed;
  simhost::LayerPlace _place;  // the host's staff, measure and layer
  std::vector<const std::vector<std::int32_t>*> _merged;
  bool _downwards = false;
};

MxEvent LayerExport::EventOf(const EXENTRY& entry, const std::vector<TupletInfo>& items, std::size_t index,
                             const MxEvent* origin, bool ownLayer) const {
  MxEvent event;
  event.staff = _staff;
  event.layer = _layer + 1;
  event.voice = origin != nullptr && ownLayer ? origin->voice : (_staff - 1) * 4 + _layer + 1;
  event.rest = (entry.flags & kEntryNoteFlag) == 0;
  event.grace = (entry.flags & kEntryGraceFlag) != 0;
  event.cue = origin != nullptr && origin->cue;
  event.value = ValueOfUnits(entry.duration);
  if (origin != nullptr && !origin->value.HasType()) {
    std::int64_t units = 0;
    if (origin->duration.ToUnits(kHostUnitsPerQuarter, &units) && units == entry.duration) event.value = MxNoteValue();
  }
  // The tuplets around the entry give its time-modification; the innermost its unit.
  std::int64_t actual = 1;
  std::int64_t normal = 1;
  std::int32_t innermostFirst = -1;
  MxNoteValue unit;
  for (const TupletInfo& item : items) {
    if (std::size_t(item.firstEntry) > index || std::size_t(item.lastEntry) < index) continue;
    const simhost::TupletRatio ratio = simhost::ReadTupletRatio(item.tuplet);
    actual *= ratio.actualCount;
    normal *= ratio.normalCount;
    if (item.firstEntry >= innermostFirst) {
      innermostFirst = item.firstEntry;
      unit = ValueOfUnits(ratio.actualUnit);
    }
  }
  if (innermostFirst >= 0 && !event.grace) {
    event.timeModification.present = true;
    event.timeModification.actual = std::int32_t(actual);
    event.timeModification.normal = std::int32_t(normal);
    if (unit != event.value) event.timeModification.normalValue = unit;
    // The host keeps one unit per tuplet; a note of another value in it that
    // the score gave the same ratio keeps the score's own spelling of it.
    const MxTimeModification* own = origin != nullptr ? &origin->timeModification : nullptr;
    if (own != nullptr && own->present && origin->value == event.value && own->actual == actual &&
        own->normal == normal)
      event.timeModification.normalValue = own->normalValue;
  }
  const bool sameRhythm = origin != nullptr && origin->value == event.value && origin->grace == event.grace &&
                          origin->timeModification.actual == event.timeModification.actual &&
                          origin->timeModification.normal == event.timeModification.normal;
  // The score's own elapsed time and position are exact where the host's units round.
  if (sameRhythm) {
    event.duration = origin->duration;
  } else if (!event.grace) {
    const MxFraction written =
        event.value.HasType() ? NoteValueLength(event.value) : MxFraction(entry.duration, kHostUnitsPerQuarter);
    event.duration = written * MxFraction(normal, actual);
  }
  event.position = origin != nullptr ? origin->position : MxFraction(entry.measurePos, kHostUnitsPerQuarter);
  FillNotes(entry, origin, ownLayer, index, &event);
  return event;
}

void LayerExport::FillNotes(const EXENTRY& entry, const MxEvent* origin, bool ownLayer, std::size_t index,
                            MxEvent* event) const {
  const MxNote* lead = origin != nullptr ? &origin->notes.front() : nullptr;
  std::uint8_t* const used = origin != nullptr ? _claimed->Of(origin) : nullptr;
  auto samePitch = [&](const MxNote& note, const EXNOTE& record) {
    const simhost::Pitch pitch{note.pitch.step, std::int16_t(note.pitch.alter), std::int16_t(note.pitch.octave)};
    const EXNOTE held = simhost::NoteFromPitch(pitch, _key);
    return held.displacement == record.displacement && held.raiseLower == record.raiseLower;
  };
  // Finds the original note of a host note, by its pitch as the host holds
  // it. Notes of one pitch are told apart: the chord's own layer still holds
  // the note IDs the import gave (the position in the chord); a split chord
  // sends its earlier notes of one pitch to the higher layers, which come
  // later here, so a cloned layer takes the last one not found yet. A note
  // that came from another layer (imploded) is that layer's note at the same
  // place. A note no layer holds alone (a duplicated unison) is a copy of the first.
  auto match = [&](const EXNOTE& record) -> const MxNote* {
    if (origin == nullptr || origin->rest != event->rest) return nullptr;
    const std::size_t count = origin->notes.size();
    const std::size_t numbered = std::size_t(record.noteID > 0 ? record.noteID - 1 : count);
    if (ownLayer && numbered < count && !used[numbered] && samePitch(origin->notes[numbered], record)) {
      used[numbered] = true;
      return &origin->notes[numbered];
    }
    for (std::size_t k = 0; k < count; ++k) {
      const std::size_t i = ownLayer ? k : count - 1 - k;
      if (used[i] || !samePitch(origin->notes[i], record)) continue;
      used[i] = true;
      return &origin->notes[i];
    }
    for (const std::vector<std::int32_t>* layer : _merged) {
      if (index >= layer->size()) continue;
      const MxEvent& other = _original.events[std::size_t((*layer)[index])];
      std::uint8_t* const taken = _claimed->Of(&other);
      for (std::size_t i = 0; i < other.notes.size(); ++i) {
        if (other.rest || taken[i] || !samePitch(other.notes[i], record)) continue;
        taken[i] = true;
        return &other.notes[i];
      }
    }
    for (std::size_t i = 0; i < count; ++i)
      if (samePitch(origin->notes[i], record)) return &origin->notes[i];
    return nullptr;
  };
  if (event->rest) {
    MxNote rest;
    rest.displayStaff = _staff;
    if (MxHostRests::IsMovableRest(entry)) {
      rest.hasPitch = true;
      rest.pitch = MxHostRests::DisplayOf(_document, _place.staff, _place.measure, entry);
    }
    if (lead != nullptr) {
      rest.source = lead->source;
      rest.notations = lead->notations;
      rest.lyric = lead->lyric;
      rest.displayStaff = lead->displayStaff;
      // A rest that took the place of a note keeps only the entry's rhythm marks.
      rest.copyGroups = origin->rest && ownLayer ? kCopyAll : kCopyRhythm;
    }
    event->notes.push_back(rest);
    return;
  }
  event->notes.reserve(std::size_t(std::max<std::int16_t>(entry.noteCount, 0)));
  bool identical = origin != nullptr && ownLayer && std::size_t(entry.noteCount) == origin->notes.size();
  for (std::int16_t k = 0; k < entry.noteCount; ++k) {
    const EXNOTE& record = entry.notes[k];
    const simhost::Pitch pitch = simhost::PitchFromNote(record, _key);
    MxNote note;
    note.hasPitch = true;
    note.pitch = MxPitch{pitch.step, pitch.alter, pitch.octave};
    note.tieStart = (record.flags & kNoteTieFlag) != 0;
    note.displayStaff = _staff;
    const MxNote* found = match(record);
    identical = identical && found == &origin->notes[std::size_t(k)];
    if (found != nullptr) {
      const MxNote& source = *found;
      note.source = source.source;
      note.notations = source.notations;
      note.lyric = source.lyric;
      note.unpitched = source.unpitched;
      note.tieStop = source.tieStop;
      note.displayStaff = source.displayStaff;
      note.line = source.line;
    }
    event->notes.push_back(note);
  }
  if (identical || origin == nullptr) return;
  // The host holds a gathered chord rising; the file's own chords tell which way it writes them.
  if (_downwards && ownLayer &&
      std::any_of(event->notes.begin(), event->notes.end(),
                  [origin](const MxNote& note) { return note.source && !IsOwnNote(*origin, note.source); }))
    std::reverse(event->notes.begin(), event->notes.end());
  // A chord split by the command: each note keeps what is its own, the first
  // note of each entry the rhythm marks of the chord, and the first note of the
  // chord's own layer the markings of the notes that left it.
  for (std::size_t k = 0; k < event->notes.size(); ++k) {
    MxNote& note = event->notes[k];
    if (ownLayer) {
      note.copyGroups = k == 0 ? kCopyAll : (kCopyPerNote | kCopyStem | kCopyMarkings);
    } else {
      note.copyGroups = k == 0 ? (kCopyPerNote | kCopyRhythm) : kCopyPerNote;
    }
    if (k == 0 && note.source != lead->source) note.rhythmSource = lead->source;
    // A note taken back from another layer lost its stem there: it takes the chord's.
    if (ownLayer && note.source && !note.source.child("stem") && lead->source.child("stem") &&
        !IsOwnNote(*origin, note.source))
      note.stemSource = lead->source;
  }
  if (!ownLayer) return;
  GatherChordMarkings(*origin, event);
  std::set<std::string> present;
  std::vector<pugi::xml_node> own;
  for (const MxNote& note : event->notes) CollectMarkings(note, &own);
  for (pugi::xml_node marking : own) present.insert(CanonicalXml(marking));
  for (std::size_t i = 0; i < origin->notes.size(); ++i) {
    if (used[i]) continue;
    std::vector<pugi::xml_node> markings;
    CollectMarkings(origin->notes[i], &markings);
    for (pugi::xml_node marking : markings)
      if (present.insert(CanonicalXml(marking)).second) event->notes.front().borrowedMarkings.push_back(marking);
  }
}

void LayerExport::Append(const std::vector<EXENTRY>& entries, const std::vector<std::int32_t>& origins, bool ownLayer,
                         MxMeasure* measure, std::vector<std::int32_t>* added) const {
  const std::vector<TupletInfo> items = _document.TupletItems(entries);
  const std::int32_t base = std::int32_t(measure->events.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const MxEvent* origin = i < origins.size() ? &_original.events[std::size_t(origins[i])] : nullptr;
    measure->events.push_back(EventOf(entries[i], items, i, origin, ownLayer));
    added->push_back(base + std::int32_t(i));
  }
  for (const TupletInfo& item : items) {
    const simhost::TupletRatio ratio = simhost::ReadTupletRatio(item.tuplet);
    MxTuplet tuplet;
    tuplet.first = base + item.firstEntry;
    tuplet.last = base + item.lastEntry;
    tuplet.actual = ratio.actualCount;
    tuplet.normal = ratio.normalCount;
    tuplet.unit = ValueOfUnits(ratio.actualUnit);
    measure->tuplets.push_back(tuplet);
  }
}

// Answers the original events of the layers whose notes layer 1's entries
// took in: each once held entries of this rhythm and is empty now.
std::vector<const std::vector<std::int32_t>*> MergedLayers(const simhost::Document& document,
                                                           const MxHostBinding& binding,
                                                           const simhost::LayerPlace& first,
                                                           const std::vector<EXENTRY>& entries) {
  std::vector<const std::vector<std::int32_t>*> merged;
  for (std::int16_t layer = 1; layer < binding.layers; ++layer) {
    const simhost::LayerPlace place{first.staff, first.measure, layer};
    const std::vector<EXENTRY>* stored = binding.stored.Find(place);
    if (stored != nullptr && document.Entries(place).empty() && SameRhythm(entries, *stored))
      merged.push_back(&binding.events.at(place));
  }
  return merged;
}


// Answers whether an element says it belongs to a staff other than `staff`
// (from 1): by its <staff>, or for attributes by the numbers of their clefs,
// keys and the like, when none of them is the staff's.
bool NamesOtherStaff(pugi::xml_node element, std::int32_t staff) {
  const pugi::xml_node named = element.child("staff");
  if (named) return named.text().as_int() != staff;
  if (std::strcmp(element.name(), "attributes") != 0) return false;
  bool other = false;
  for (pugi::xml_node child : element.children()) {
    const pugi::xml_attribute number = child.attribute("number");
    if (!number) continue;
    if (number.as_int() == staff) return false;
    other = true;
  }
  return other;
}

// Answers the measure's items: elements keep their places, events of
// unchanged staves keep theirs, and a changed staff's layers go where its
// first event stood. A changed staff written as one voice takes in, at their
// time positions, the elements that stood among its events (up to the next
// event of another staff) and do not name another staff: as one voice is
// written, with no backup for them.
std::vector<MxItem> OrderItems(const MxMeasure& original, const std::vector<MxEvent>& events,
                               const std::vector<bool>& changed,
                               const std::vector<std::vector<std::int32_t>>& changedStreams,
                               const std::vector<bool>& oneVoice, const std::vector<std::int32_t>& renumbered) {
  std::vector<MxItem> items;
  items.reserve(original.items.size() + events.size());
  auto eventItem = [&events](std::int32_t index) {
    MxItem item;
    item.kind = MxItem::Kind::kEvent;
    item.event = index;
    item.position = events[std::size_t(index)].position;
    return item;
  };
  std::vector<bool> placed(changed.size(), false);
  // The staff whose voice takes in the elements met, and how far into it the items have come.
  std::size_t gathering = changed.size();
  std::size_t next = 0;
  // The elements met while gathering that name another staff: they follow the voice.
  std::vector<MxItem> others;
  auto finishGathering = [&]() {
    if (gathering == changed.size()) return;
    const std::vector<std::int32_t>& stream = changedStreams[gathering];
    for (; next < stream.size(); ++next) items.push_back(eventItem(stream[next]));
    items.insert(items.end(), others.begin(), others.end());
    others.clear();
    gathering = changed.size();
  };
  for (const MxItem& item : original.items) {
    if (item.kind == MxItem::Kind::kElement) {
      if (gathering != changed.size()) {
        if (NamesOtherStaff(item.element, std::int32_t(gathering + 1))) {
          others.push_back(item);
          continue;
        }
        // The element goes before the voice's first event at or after its position.
        const std::vector<std::int32_t>& stream = changedStreams[gathering];
        for (; next < stream.size() && events[std::size_t(stream[next])].position < item.position; ++next)
          items.push_back(eventItem(stream[next]));
      }
      items.push_back(item);
      continue;
    }
    const std::size_t staffIndex = std::size_t(original.events[std::size_t(item.event)].staff - 1);
    if (gathering != staffIndex) finishGathering();
    if (!changed[staffIndex]) {
      if (renumbered[std::size_t(item.event)] < 0) continue;
      MxItem moved = item;
      moved.event = renumbered[std::size_t(item.event)];
      items.push_back(moved);
      continue;
    }
    if (placed[staffIndex]) continue;
    placed[staffIndex] = true;
    if (oneVoice[staffIndex]) {
      gathering = staffIndex;
      next = 0;
      continue;
    }
    for (std::int32_t index : changedStreams[staffIndex]) items.push_back(eventItem(index));
  }
  finishGathering();
  // A changed staff that had no events before (filled by the command) goes last.
  for (std::size_t s = 0; s < placed.size(); ++s)
    if (changed[s] && !placed[s])
      for (std::int32_t index : changedStreams[s]) items.push_back(eventItem(index));
  return items;
}
}  // namespace

bool MxHostExport::IsUnchanged(const simhost::Document& document, const MxHostBinding& binding, std::int16_t staff,
                               std::int16_t measure) {
  for (std::int16_t layer = 0; layer < binding.layers; ++layer) {
    const simhost::LayerPlace place{staff, measure, layer};
    const std::vector<EXENTRY>* stored = binding.stored.Find(place);
    const std::vector<EXENTRY> none;
    if (!SameEntries(document.Entries(place), stored == nullptr ? none : *stored)) return false;
  }
  return true;
}

MxResult MxHostExport::Export(const simhost::Document& document, const MxHostBinding& binding, MxScore* score) {
  if (document.StaffCount() != std::int16_t(binding.staves.size()) ||
      document.MeasureCount() != std::int16_t(score->parts.front().measures.size()))
    return MxResult::Fail(MxStatus::kHostError, "the host's document no longer has the staves and measures imported",
                          score->fileName);
  const MxMarkingExport markings(document, binding);
  const bool downwards = WritesChordsDownwards(*score);
  for (std::size_t p = 0; p < score->parts.size(); ++p) {
    MxPart& part = score->parts[p];
    MxVoiceNumbers numbers(part);
    for (std::size_t m = 0; m < part.measures.size(); ++m) {
      MxMeasure& measure = part.measures[m];
      const MxMeasure original = TakeContent(&measure);
      ClaimedNotes claimed(original);
      const std::vector<MxTremolo::Mark> tremoloMarks = MxTremolo::MarksOf(original);
      const std::int16_t number = std::int16_t(m + 1);
      // Each original event's new index, for the staves that kept their shape.
      std::vector<std::int32_t> renumbered(original.events.size(), -1);
      measure.events.reserve(HostEventCount(document, binding, std::int32_t(p), part.staves, number));
      std::vector<std::vector<std::int32_t>> changedStreams(std::size_t(part.staves));
      std::vector<bool> changed(std::size_t(part.staves), false);
      // Per staff, how many layers it writes: a changed staff written as one voice places its elements in it.
      std::vector<std::int32_t> voicesWritten(std::size_t(part.staves), 0);
      for (std::int32_t s = 1; s <= part.staves; ++s) {
        const std::int16_t staff = binding.HostStaff(std::int32_t(p), s);
        changed[std::size_t(s - 1)] = !IsUnchanged(document, binding, staff, number);
        claimed.Clear();
        const std::uint16_t key = MxHostStaves::KeyAt(document, staff, number);
        for (std::int16_t layer = 0; layer < binding.layers; ++layer) {
          const simhost::LayerPlace place{staff, number, layer};
          const std::vector<EXENTRY>& entries = document.Entries(place);
          if (entries.empty()) {
            // A placeholder goes back as it was read where the layer is still empty.
            const auto placeholder = binding.placeholders.find(place);
            if (placeholder == binding.placeholders.end()) continue;
            ++voicesWritten[std::size_t(s - 1)];
            for (std::int32_t origin : placeholder->second) {
              const std::int32_t index = std::int32_t(measure.events.size());
              measure.events.push_back(original.events[std::size_t(origin)]);
              if (changed[std::size_t(s - 1)])
                changedStreams[std::size_t(s - 1)].push_back(index);
              else
                renumbered[std::size_t(origin)] = index;
            }
            continue;
          }
          // The events behind the entries: the layer's own, or layer 1's for a layer cloned from it.
          static const std::vector<std::int32_t> kNoOrigins;
          const std::vector<std::int32_t>* found = &kNoOrigins;
          bool ownLayer = true;
          const std::vector<EXENTRY>* storedOwn = binding.stored.Find(place);
          const std::vector<EXENTRY>* storedFirst = binding.stored.Find(simhost::LayerPlace{staff, number, 0});
          if (storedOwn != nullptr && SameRhythm(entries, *storedOwn)) {
            found = &binding.events.at(place);
          } else if (storedFirst != nullptr && SameRhythm(entries, *storedFirst)) {
            found = &binding.events.at(simhost::LayerPlace{staff, number, 0});
            ownLayer = layer == 0;
          }
          const std::vector<std::int32_t>& origins = *found;
          std::vector<std::int32_t> added;
          added.reserve(entries.size());
          LayerExport exporter(document, original, s, layer, key, &claimed, place);
          if (layer == 0 && found != &kNoOrigins)
            exporter.SetMergedLayers(MergedLayers(document, binding, place, entries));
          exporter.SetChordsDownwards(downwards);
          exporter.Append(entries, origins, ownLayer, &measure, &added);
          ++voicesWritten[std::size_t(s - 1)];
          for (std::size_t i = 0; i < added.size(); ++i)
            markings.Fill(entries[i], i < origins.size() ? &original.events[std::size_t(origins[i])] : nullptr,
                          ownLayer, &measure.events[std::size_t(added[i])]);
          MxTremolo::Rewrite(original, tremoloMarks, origins, added, &measure);
          if (changed[std::size_t(s - 1)]) {
            changedStreams[std::size_t(s - 1)].insert(changedStreams[std::size_t(s - 1)].end(), added.begin(),
                                                      added.end());
          } else {
            for (std::size_t i = 0; i < added.size() && i < origins.size(); ++i)
              renumbered[std::size_t(origins[i])] = added[i];
          }
        }
      }
      numbers.Number(original, changed, &measure);
      std::vector<bool> oneVoice(std::size_t(part.staves), false);
      for (std::size_t s = 0; s < oneVoice.size(); ++s) oneVoice[s] = changed[s] && voicesWritten[s] == 1;
      measure.items = OrderItems(original, measure.events, changed, changedStreams, oneVoice, renumbered);
    }
    const std::string crowded = numbers.Check(part);
    if (!crowded.empty()) return MxResult::Fail(MxStatus::kTooManyLayers, crowded, score->fileName);
  }
  MxMarkingExport::NumberSlurs(score);
  MxHostDirections::Export(document, binding, score);
  MxHostTexts::Export(document, binding, score);
  MxHostStaves::Export(document, binding, score);
  MxHarmonies::Export(document, binding, score);
  MxHostNumbering::Export(document, score);
  return MxResult();
}

}  // namespace musicxml
