/*
 * Builds the normalised line list of a score and compares two such lists. Of walks the root's
 * attributes and header elements, then each part and measure in turn: the measure's attributes,
 * its kept elements with divisions turned into quarter fractions, its events staff by staff and
 * layer by layer, and then its tuplets. DescribeEvent produces each event line. With withPreserved
 * it also appends, per note, whatever of the note's source the host does not hold.
 * NotesWithoutLayers gives a sorted per-note view, and Compare reports the first differing line.
 */
#include "musicxml/score/mxeventlist.h"

#include <algorithm>
#include <cstring>

#include "musicxml/score/mxcanonical.h"
#include "musicxml/writing/mxnotewriter.h"
#include "musicxml/reading/mxpartlayout.h"
#include "musicxml/reading/mxtext.h"

namespace musicxml {
namespace {

// A value without a type prints as "-"; otherwise the type name is followed by one dot per
// augmentation dot.
std::string ValueText(const MxNoteValue& value) {
  if (!value.HasType()) return "-";
  return std::string(NoteTypeName(value.type)) + std::string(std::size_t(value.dots), '.');
}

// Alterations become repeated signs before the octave: step 'B', alter -2, octave 3 gives "Bbb3";
// a note without pitch prints as "default".
std::string PitchText(const MxNote& note) {
  if (!note.hasPitch) return "default";
  std::string text(1, note.pitch.step);
  text += std::string(std::size_t(note.pitch.alter > 0 ? note.pitch.alter : 0), '#');
  text += std::string(std::size_t(note.pitch.alter < 0 ? -note.pitch.alter : 0), 'b');
  return text + std::to_string(note.pitch.octave);
}

// Everything of a note element the host does not hold: its attributes, the
// attributes of the host's own children, and the other children whole.
std::string Preserved(pugi::xml_node source) {
  if (!source) return "{}";
  std::string text = CanonicalAttributes(source);
  for (pugi::xml_node child : OrderedNoteChildren(source)) {
    const char* name = child.name();
    // Children whose role is not host are added whole; host children add at most their attributes,
    // in the branch below.
    if (NoteChildRole(name, false) != MxNoteChildRole::kHost) {
      text += CanonicalXml(child);
    } else if (std::strcmp(name, "dot") == 0 ||
               ((std::strcmp(name, "grace") == 0 || std::strcmp(name, "rest") == 0 || std::strcmp(name, "type") == 0) &&
                source.child(name) == child)) {
      // The writer keeps the attributes of these host elements (only the first of a name, as it reads them).
      if (child.first_attribute()) text += CanonicalAttributes(child);
    }
  }
  return "{" + text + "}";
}

// An element kept at its position, without what depends on the divisions.
std::string ElementText(const MxItem& item) {
  // Works on a copy, so removing and rewriting children leaves the score's own element untouched.
  pugi::xml_document copy;
  pugi::xml_node element = copy.append_copy(item.element);
  element.remove_child("divisions");
  for (pugi::xml_node child : element.children()) {
    // Only <offset> and <duration> children count in divisions; each is rewritten in quarters, so
    // duration 6 under divisions 4 reads "3/2". Text that does not parse as a whole number within
    // a quarter of the 64-bit range stays as written.
    if (std::strcmp(child.name(), "offset") != 0 && std::strcmp(child.name(), "duration") != 0) continue;
    std::int64_t number = 0;
    if (ParseWholeNumber(child.text().get(), INT64_MIN / 4, INT64_MAX / 4, &number))
      child.text().set(MxFraction(number, item.divisions).ToString().c_str());
  }
  return CanonicalXml(element);
}

// Places count from 1: part index 0 and measure index 2 give "P1 m3".
std::string Place(std::size_t part, std::size_t measure) {
  return "P" + std::to_string(part + 1) + " m" + std::to_string(measure + 1);
}

}  // namespace

std::string MxEventList::DescribeEvent(const MxEvent& event, bool withPreserved) {
  std::string text = event.rest ? "rest" : "note";
  text += " value=" + ValueText(event.value) + " elapsed=" + event.duration.ToString();
  if (event.grace) text += " grace";
  if (event.cue) text += " cue";
  // A ratio without its own normal type is shown with the event's value, so a bare
  // <time-modification> and one naming the same type give the same line.
  if (event.timeModification.present) {
    const MxTimeModification& tm = event.timeModification;
    text += " tm=" + std::to_string(tm.actual) + ":" + std::to_string(tm.normal) + "/" +
            ValueText(tm.normalValue.HasType() ? tm.normalValue : event.value);
  }
  for (const MxNote& note : event.notes) {
    text += " [" + PitchText(note) + (note.unpitched ? " unpitched" : "") + " shown=" + std::to_string(note.displayStaff);
    if (note.tieStop) text += " tie-stop";
    if (note.tieStart) text += " tie-start";
    if (withPreserved) text += " " + Preserved(note.source);
    text += "]";
  }
  return text;
}

std::vector<std::string> MxEventList::Of(const MxScore& score) {
  std::vector<std::string> lines;
  // The version is the writer's own (4.0); the root's other attributes are kept.
  pugi::xml_document root;
  // A fresh element copies the root's name and every attribute except version, so scores that
  // differ only in version give the same root line.
  pugi::xml_node copy = root.append_child(score.Root().name());
  for (pugi::xml_attribute attribute : score.Root().attributes())
    if (std::strcmp(attribute.name(), "version") != 0) copy.append_attribute(attribute.name()) = attribute.value();
  lines.push_back("root " + CanonicalAttributes(copy));
  // Every element child of the root other than <part> becomes a header line, in document order.
  for (pugi::xml_node child : score.Root().children())
    if (child.type() == pugi::node_element && std::strcmp(child.name(), "part") != 0)
      lines.push_back("header " + CanonicalXml(child));
  for (std::size_t p = 0; p < score.parts.size(); ++p) {
    const MxPart& part = score.parts[p];
    lines.push_back("part " + std::to_string(p + 1) + " " + CanonicalAttributes(part.source) +
                    " staves=" + std::to_string(part.staves));
    for (std::size_t m = 0; m < part.measures.size(); ++m) {
      const MxMeasure& measure = part.measures[m];
      const std::string place = Place(p, m);
      // A measure without the number the schema requires is written with its place as number.
      pugi::xml_document holder;
      pugi::xml_node attributes = holder.append_child("measure");
      for (pugi::xml_attribute attribute : measure.source.attributes())
        attributes.append_attribute(attribute.name()) = attribute.value();
      if (!attributes.attribute("number")) attributes.append_attribute("number") = std::to_string(m + 1).c_str();
      lines.push_back(place + " " + CanonicalAttributes(attributes) + " length=" + measure.duration.ToString());
      for (const MxItem& item : measure.items) {
        if (item.kind != MxItem::Kind::kElement) continue;
        const std::string text = ElementText(item);
        // Attributes that only gave divisions hold no music.
        if (text != "<attributes></attributes>") lines.push_back(place + " @" + item.position.ToString() + " " + text);
      }
      for (std::int32_t staff = 1; staff <= part.staves; ++staff) {
        // Events are listed in the order of their layer streams, and the layer number comes from
        // the stream's index plus one rather than from the event.
        const auto streams = MxPartLayout::LayerStreams(measure, staff);
        for (std::size_t layer = 0; layer < streams.size(); ++layer)
          for (std::int32_t index : streams[layer]) {
            const MxEvent& event = measure.events[std::size_t(index)];
            lines.push_back(place + " s" + std::to_string(staff) + " L" + std::to_string(layer + 1) + " @" +
                            event.position.ToString() + " " + DescribeEvent(event, true));
          }
      }
      for (const MxTuplet& tuplet : measure.tuplets) {
        // A tuplet line takes its staff and layer from its first event and names the positions of
        // its first and last events.
        const MxEvent& first = measure.events[std::size_t(tuplet.first)];
        const MxEvent& last = measure.events[std::size_t(tuplet.last)];
        lines.push_back(place + " s" + std::to_string(first.staff) + " L" + std::to_string(first.layer) + " tuplet " +
                        std::to_string(tuplet.actual) + ":" + std::to_string(tuplet.normal) + "/" +
                        ValueText(tuplet.unit) + " from @" + first.position.ToString() + " to @" +
                        last.position.ToString());
      }
    }
  }
  return lines;
}

std::vector<std::string> MxEventList::NotesWithoutLayers(const MxScore& score) {
  std::vector<std::string> lines;
  for (std::size_t p = 0; p < score.parts.size(); ++p)
    for (std::size_t m = 0; m < score.parts[p].measures.size(); ++m)
      for (const MxEvent& event : score.parts[p].measures[m].events) {
        if (event.rest) continue;
        // Rests are skipped. Each note of a chord becomes its own line: the event is copied and
        // its note list replaced by that one note, so the rest of the event's description repeats
        // on every line.
        MxEvent single = event;
        for (const MxNote& note : event.notes) {
          single.notes.assign(1, note);
          // The staff a voice belongs to follows from its voice's notes, which
          // change when layers change; the staff a note is shown on does not.
          lines.push_back(Place(p, m) + " @" + event.position.ToString() + " " + DescribeEvent(single, false));
        }
      }
  // Sorting is plain string order over whole lines, so lines are grouped by their place text
  // rather than by numeric measure order.
  std::sort(lines.begin(), lines.end());
  return lines;
}

std::string MxEventList::Compare(const std::vector<std::string>& expected, const std::vector<std::string>& actual) {
  const std::size_t common = std::min(expected.size(), actual.size());
  for (std::size_t i = 0; i < common; ++i)
    if (expected[i] != actual[i])
      return "line " + std::to_string(i + 1) + " differs:\n  expected: " + expected[i] + "\n  actual:   " + actual[i];
  // Once the common prefix matches, a length difference is reported with the first line the longer
  // list has beyond it.
  if (expected.size() != actual.size())
    return "the lists differ in length (" + std::to_string(expected.size()) + " and " + std::to_string(actual.size()) +
           "); first extra line: " + (expected.size() > common ? expected[common] : actual[common]);
  return std::string();
}

}  // namespace musicxml
