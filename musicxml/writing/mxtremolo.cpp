/*
 * Decides, for each fingered tremolo that a split or layering has moved, whether it keeps its
 * start or stop mark or becomes a plain note, and edits written notes to match. MarksOf reads each
 * event's mark once; PartnerOf pairs a start with the stop that follows it in the same voice;
 * Rewrite uses both on each written layer. It then either gives the mark to a note with KeepMark
 * or clears it with WritePlain. RemoveMarks and AddMark work on notes that are already written.
 */
#include "musicxml/writing/mxtremolo.h"

#include <algorithm>
#include <cstring>

#include "musicxml/writing/mxnotewriter.h"

namespace musicxml {
namespace {

// Only "start" and "stop" count; a missing type or any other type, such as "single", gives kNone.
MxTremolo::Mark MarkOfElement(pugi::xml_node tremolo) {
  const char* type = tremolo.attribute("type").value();
  if (std::strcmp(type, "start") == 0) return MxTremolo::Mark::kStart;
  if (std::strcmp(type, "stop") == 0) return MxTremolo::Mark::kStop;
  return MxTremolo::Mark::kNone;
}

bool HasElementChildren(pugi::xml_node node) {
  for (pugi::xml_node child : node.children())
    if (child.type() == pugi::node_element) return true;
  return false;
}

// The first fingered tremolo mark of a note's source, or none.
pugi::xml_node MarkElement(const MxNote& note) {
  // The first mark found wins, in the order ForEachNotations visits the note's <notations>.
  pugi::xml_node mark;
  ForEachNotations(note, [&mark](pugi::xml_node notations) {
    for (pugi::xml_node ornaments : notations.children("ornaments"))
      for (pugi::xml_node tremolo : ornaments.children("tremolo"))
        if (!mark && MarkOfElement(tremolo) != MxTremolo::Mark::kNone) mark = tremolo;
  });
  return mark;
}

// Whether the writer copies a fingered tremolo mark into the note.
bool WritesMark(const MxNote& note) {
  // withoutTremolo, set by WritePlain, overrides every other way a mark could reach the note.
  if (note.withoutTremolo) return false;
  if (note.tremolo || ((note.copyGroups & kCopyMarkings) != 0 && MarkElement(note))) return true;
  for (pugi::xml_node marking : note.borrowedMarkings)
    if (std::strcmp(marking.name(), "ornaments") == 0)
      for (pugi::xml_node tremolo : marking.children("tremolo"))
        if (MarkOfElement(tremolo) != MxTremolo::Mark::kNone) return true;
  return false;
}

void WritePlain(MxEvent* event) {
  // A member without its partner is written as what it lasts. Its time
  // modification, most often the 2:1 of the tremolo itself, goes with the
  // mark where a plain value lasts as long: readers take a time modification
  // without its partner at the written value.
  const MxNoteValue own = NoteValueOfLength(event->duration);
  // Example: when the event's own duration has a note value, that value replaces the tremolo value
  // and the time modification goes. Otherwise the duration is scaled by actual/normal, so 1/3
  // under 3:2 gives 1/2, and the modification is kept with the new value.
  if (own.HasType()) {
    event->value = own;
    event->timeModification = MxTimeModification();
  } else {
    MxFraction notated = event->duration;
    if (event->timeModification.present)
      notated = notated * MxFraction(event->timeModification.actual, event->timeModification.normal);
    const MxNoteValue value = NoteValueOfLength(notated);
    if (value.HasType()) event->value = value;
  }
  // Every note, not just the marked one, is cleared, so WritesMark answers false for the whole
  // chord.
  for (MxNote& note : event->notes) {
    note.withoutTremolo = true;
    note.tremolo = pugi::xml_node();
  }
}

void KeepMark(const MxEvent& origin, MxEvent* event) {
  // A note that already writes a mark is enough; a second copy is not added.
  for (const MxNote& note : event->notes)
    if (WritesMark(note)) return;
  for (const MxNote& note : origin.notes)
    if (pugi::xml_node mark = MarkElement(note)) {
      // The mark goes to the first note of the event, the one written without <chord/>.
      event->notes.front().tremolo = mark;
      return;
    }
}

}  // namespace

MxTremolo::Mark MxTremolo::MarkOf(const MxEvent& event) {
  for (const MxNote& note : event.notes)
    if (pugi::xml_node mark = MarkElement(note)) return MarkOfElement(mark);
  return Mark::kNone;
}

std::vector<MxTremolo::Mark> MxTremolo::MarksOf(const MxMeasure& measure) {
  std::vector<Mark> marks;
  marks.reserve(measure.events.size());
  for (const MxEvent& event : measure.events) marks.push_back(MarkOf(event));
  return marks;
}

std::int32_t MxTremolo::PartnerOf(const MxMeasure& measure, const std::vector<Mark>& marks, std::int32_t index) {
  const MxEvent& event = measure.events[std::size_t(index)];
  const Mark mark = marks[std::size_t(index)];
  // Grace notes take no time, so they neither have a partner nor serve as one.
  if (mark == Mark::kNone || event.grace) return -1;
  for (std::size_t i = 0; i < measure.events.size(); ++i) {
    const MxEvent& other = measure.events[i];
    if (other.voice != event.voice || other.grace || std::int32_t(i) == index) continue;
    // Example: a start at 0 lasting 1/4 pairs with a stop at 1/4; the first such event in measure
    // order is taken.
    if (mark == Mark::kStart && other.position == event.End() && marks[i] == Mark::kStop) return std::int32_t(i);
    if (mark == Mark::kStop && other.End() == event.position && marks[i] == Mark::kStart) return std::int32_t(i);
  }
  return -1;
}

void MxTremolo::Rewrite(const MxMeasure& original, const std::vector<Mark>& marks,
                        const std::vector<std::int32_t>& origins, const std::vector<std::int32_t>& written,
                        MxMeasure* measure) {
  const std::size_t count = std::min(origins.size(), written.size());
  auto isNote = [&](std::size_t i) { return !measure->events[std::size_t(written[i])].rest; };
  for (std::size_t i = 0; i < count; ++i) {
    const std::int32_t partner = PartnerOf(original, marks, origins[i]);
    if (partner < 0) continue;
    const MxEvent& origin = original.events[std::size_t(origins[i])];
    // marks is indexed by the original event, not by the layer position i.
    const bool start = marks[std::size_t(origins[i])] == Mark::kStart;
    const std::size_t beside = start ? i + 1 : i - 1;
    // The bounds test comes first, so beside is only used when it is inside the layer. A rest on
    // either side breaks the pair as well.
    const bool paired = (start ? i + 1 < count : i > 0) && origins[beside] == partner && isNote(i) && isNote(beside);
    MxEvent* event = &measure->events[std::size_t(written[i])];
    if (paired) {
      KeepMark(origin, event);
    } else {
      WritePlain(event);
    }
  }
}

void MxTremolo::RemoveMarks(pugi::xml_node note) {
  for (pugi::xml_node notations = note.child("notations"); notations;) {
    // The next sibling is taken before the current node can be removed, since a removed node no
    // longer links to its siblings.
    const pugi::xml_node nextNotations = notations.next_sibling("notations");
    for (pugi::xml_node ornaments = notations.child("ornaments"); ornaments;) {
      const pugi::xml_node nextOrnaments = ornaments.next_sibling("ornaments");
      for (pugi::xml_node tremolo = ornaments.child("tremolo"); tremolo;) {
        const pugi::xml_node nextTremolo = tremolo.next_sibling("tremolo");
        // Tremolos of any other type stay.
        if (MarkOfElement(tremolo) != Mark::kNone) ornaments.remove_child(tremolo);
        tremolo = nextTremolo;
      }
      // Only element children count, so an <ornaments> left with just text or comments is removed.
      if (!HasElementChildren(ornaments)) notations.remove_child(ornaments);
      ornaments = nextOrnaments;
    }
    if (!HasElementChildren(notations)) note.remove_child(notations);
    notations = nextNotations;
  }
}

void MxTremolo::AddMark(pugi::xml_node note, pugi::xml_node mark) {
  pugi::xml_node notations = note.child("notations");
  if (!notations) {
    // <notations> comes before lyrics, playback and elements of later versions.
    pugi::xml_node before;
    for (pugi::xml_node child : note.children()) {
      if (child.type() != pugi::node_element) continue;
      const char* name = child.name();
      // A new <notations> goes before the first lyric, play, listen or unknown child; with none of
      // these, it goes last.
      if (std::strcmp(name, "lyric") == 0 || std::strcmp(name, "play") == 0 || std::strcmp(name, "listen") == 0 ||
          !IsKnownNoteChild(name)) {
        before = child;
        break;
      }
    }
    notations = before ? note.insert_child_before("notations", before) : note.append_child("notations");
  }
  pugi::xml_node ornaments = notations.child("ornaments");
  if (!ornaments) ornaments = notations.append_child("ornaments");
  // A copy is added, so the source element stays where it was read.
  ornaments.append_copy(mark);
}

}  // namespace musicxml
