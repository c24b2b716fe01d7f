/*
 * Turns the host's articulation records and slur shapes back into markings on the events being
 * written, reusing the score's own elements where the host still holds exactly what was imported.
 * The constructor indexes every slur shape of the document under both of its entries and counts
 * the imported slur ends per entry. Fill then handles each entry in one of two ways: it leaves an
 * unchanged event to be written from its sources, or it lists the held source elements in hostHeld
 * so they are not copied and adds host markings in their place. NumberSlurs runs after all events
 * are filled and gives the start and stop of each slur the host made a number.
 */
#include "musicxml/mxmarkingexport.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>

namespace musicxml {
namespace {

constexpr std::int32_t kSlurNumbers = 16;  // the format numbers slurs 1 to 16

// The elements of a note's notations (and of a borrowed marking) that the host holds.
void CollectHeld(pugi::xml_node node, const std::set<pugi::xml_node>& held, std::vector<pugi::xml_node>* found) {
  // Recursion goes on below a held element too, so held elements nested inside it are listed as
  // well.
  if (held.count(node) != 0) found->push_back(node);
  for (pugi::xml_node child : node.children()) {
    if (child.type() != pugi::node_element) continue;
    // Below a <note>, only <notations> is searched; below any other element, including a borrowed
    // marking, every element child is searched.
    if (std::strcmp(node.name(), "note") == 0 && std::strcmp(child.name(), "notations") != 0) continue;
    CollectHeld(child, held, found);
  }
}

// Whether the event is written from the sources it was read from, unchanged.
bool WrittenAsRead(const MxEvent* origin, bool ownLayer, const MxEvent& event) {
  // An event counts as unchanged only when it sits in its own layer and each note, index by index,
  // keeps the same source, copies every group, takes no rhythm from elsewhere and borrows no
  // markings; any difference makes Fill rebuild its markings.
  if (origin == nullptr || !ownLayer || origin->notes.size() != event.notes.size()) return false;
  for (std::size_t k = 0; k < event.notes.size(); ++k) {
    const MxNote& note = event.notes[k];
    if (note.source != origin->notes[k].source || note.copyGroups != kCopyAll || note.rhythmSource ||
        !note.borrowedMarkings.empty())
      return false;
  }
  return true;
}

// A time in a part: measure index and position.
using PartTime = std::pair<std::size_t, MxFraction>;

// The slurs the host made in a part, each with its two ends in the part.
struct MadeSlur {
  PartTime start{0, MxFraction()};         // from the start of the part when not written
  PartTime end{SIZE_MAX, MxFraction()};    // to the end of the part when not written
  // The markings written for this shape, its start, its stop or both; each one gets the number
  // chosen for the slur.
  std::vector<MxMarking*> ends;
  // Stays 0 until NumberPartSlurs assigns it; only slurs earlier in start order are compared, and
  // those are already numbered.
  std::int32_t number = 0;
};

// A missing, zero, negative or unreadable number attribute counts as slur 1, since atoi gives 0
// for it.
std::int32_t SlurNumber(pugi::xml_node slur) { return std::max(1, std::atoi(slur.attribute("number").value())); }

// The numbers of the slur elements the part's notes were read with (written or not).
std::set<std::int32_t> NumbersInElements(const MxPart& part) {
  // Numbers of the slurs kept from elements, so that slurs the host made avoid them where they
  // can.
  std::set<std::int32_t> numbers;
  for (const MxMeasure& measure : part.measures)
    for (const MxEvent& event : measure.events)
      for (const MxNote& note : event.notes) {
        for (pugi::xml_node notations : note.source.children("notations"))
          for (pugi::xml_node slur : notations.children("slur")) numbers.insert(SlurNumber(slur));
        for (pugi::xml_node marking : note.borrowedMarkings)
          if (std::strcmp(marking.name(), "slur") == 0) numbers.insert(SlurNumber(marking));
      }
  return numbers;
}

// Answers the lowest number from 1 to kSlurNumbers that is in neither set, or 0 when every number
// is used.
std::int32_t FreeNumber(const std::set<std::int32_t>& taken, const std::set<std::int32_t>& busy) {
  for (std::int32_t number = 1; number <= kSlurNumbers; ++number)
    if (taken.count(number) == 0 && busy.count(number) == 0) return number;
  return 0;
}

void NumberPartSlurs(MxPart* part) {
  // Keyed by shape, so the start and stop markings of one host slur meet in one record; markings
  // with a source are written from their element and keep its number.
  std::map<std::uint16_t, MadeSlur> made;
  for (std::size_t m = 0; m < part->measures.size(); ++m)
    for (MxEvent& event : part->measures[m].events)
      for (MxMarking& marking : event.hostMarkings) {
        if (marking.kind != MxMarking::Kind::kSlur || marking.source) continue;
        MadeSlur& slur = made[marking.shape];
        (marking.type == "start" ? slur.start : slur.end) = PartTime(m, event.position);
        slur.ends.push_back(&marking);
      }
  if (made.empty()) return;
  std::vector<MadeSlur*> order;
  for (auto& slur : made) order.push_back(&slur.second);
  // The stable sort keeps shape order among slurs that start at the same time, so the numbering
  // does not depend on how the sort breaks ties.
  std::stable_sort(order.begin(), order.end(), [](const MadeSlur* a, const MadeSlur* b) { return a->start < b->start; });
  const std::set<std::int32_t> inElements = NumbersInElements(*part);
  for (std::size_t i = 0; i < order.size(); ++i) {
    MadeSlur& slur = *order[i];
    std::set<std::int32_t> busy;
    for (std::size_t j = 0; j < i; ++j) {
      const MadeSlur& other = *order[j];
      // The overlap test is inclusive, so a slur starting where another ends still finds that
      // number busy. With element slurs using 1: A (0,0)-(1,0) gets 2; B (1,0)-(2,0) finds 2 busy
      // and gets 3; C (3,0)-(4,0) finds nothing busy and gets 2 again.
      if (other.start <= slur.end && slur.start <= other.end) busy.insert(other.number);
    }
    std::int32_t number = FreeNumber(inElements, busy);
    // When every free number is taken by element slurs, an element number is shared rather than a
    // busy one; when all 16 are busy, the slur falls back to 1.
    if (number == 0) number = FreeNumber(std::set<std::int32_t>(), busy);
    slur.number = number == 0 ? 1 : number;
    for (MxMarking* end : slur.ends) end->number = slur.number;
  }
}

}  // namespace

MxMarkingExport::MxMarkingExport(const simhost::Document& document, const MxHostBinding& binding)
    : _document(document), _binding(binding) {
  // Only slur shapes are indexed; each is listed at its start entry and at its end entry, so one
  // entry can carry several ends.
  for (const simhost::EntryShape& shape : document.EntryShapes()) {
    if (!simhost::IsSlurType(shape.type)) continue;
    _slurEnds[shape.startEntry].push_back(SlurEnd{shape.number, shape.type, true, shape.startEntry, shape.endEntry});
    _slurEnds[shape.endEntry].push_back(SlurEnd{shape.number, shape.type, false, shape.startEntry, shape.endEntry});
  }
  // Counts, per entry, the ends of imported slurs it had; HoldsWhatWasImported compares this count
  // with the ends now on the entry.
  for (const auto& slur : binding.markings.slurs) {
    ++_importedSlurEnds[slur.second.startEntry];
    ++_importedSlurEnds[slur.second.endEntry];
  }
}

// True only when the entry's articulation definitions match the imported records in count and
// order, the number of slur ends equals the imported count, and every end now on the entry belongs
// to an imported slur between the same two entries.
bool MxMarkingExport::HoldsWhatWasImported(std::int32_t entry, const std::vector<std::int16_t>& definitions) const {
  const auto imported = _binding.markings.articulations.find(entry);
  const std::size_t count = imported == _binding.markings.articulations.end() ? 0 : imported->second.size();
  if (definitions.size() != count) return false;
  for (std::size_t i = 0; i < count; ++i)
    if (imported->second[i].definition != definitions[i]) return false;
  const auto ends = _slurEnds.find(entry);
  const auto importedEnds = _importedSlurEnds.find(entry);
  const std::size_t endCount = ends == _slurEnds.end() ? 0 : ends->second.size();
  if (endCount != std::size_t(importedEnds == _importedSlurEnds.end() ? 0 : importedEnds->second)) return false;
  for (std::size_t i = 0; i < endCount; ++i) {
    const SlurEnd& end = ends->second[i];
    const auto slur = _binding.markings.slurs.find(end.shape);
    if (slur == _binding.markings.slurs.end() || slur->second.startEntry != end.startEntry ||
        slur->second.endEntry != end.endEntry)
      return false;
  }
  return true;
}

void MxMarkingExport::AddArticulations(std::int32_t entry, const std::vector<std::int16_t>& definitions,
                                       MxEvent* event) const {
  const auto imported = _binding.markings.articulations.find(entry);
  for (std::size_t i = 0; i < definitions.size(); ++i) {
    MxMarking marking;
    const simhost::ArticulationKind kind = _document.ArticulationKindOfDefinition(definitions[i]);
    // A definition the score has no element for cannot be written.
    if (!ElementOfArticulationKind(kind, &marking)) continue;
    // The source element is reused only when the record at the same position has the same
    // definition; where a chord had several elements of one kind, the first of them is written.
    if (imported != _binding.markings.articulations.end() && i < imported->second.size() &&
        imported->second[i].definition == definitions[i])
      marking.source = imported->second[i].elements.front();
    event->hostMarkings.push_back(marking);
  }
}

void MxMarkingExport::AddSlurs(std::int32_t entry, MxEvent* event) const {
  const auto ends = _slurEnds.find(entry);
  if (ends == _slurEnds.end()) return;
  // An entry ends slurs before it starts others.
  for (bool starts : {false, true})
    for (const SlurEnd& end : ends->second) {
      if (end.start != starts) continue;
      MxMarking marking;
      marking.kind = MxMarking::Kind::kSlur;
      const auto imported = _binding.markings.slurs.find(end.shape);
      // A slur still between the entries it was imported between is written from its own start or
      // stop element; any other slur gets a fresh element that carries the shape number, so
      // NumberSlurs can give both of its ends one number.
      if (imported != _binding.markings.slurs.end() && imported->second.startEntry == end.startEntry &&
          imported->second.endEntry == end.endEntry) {
        marking.source = starts ? imported->second.start : imported->second.stop;
      } else {
        marking.name = "slur";
        marking.type = starts ? "start" : "stop";
        marking.shape = end.shape;
        marking.dashed = end.type == simhost::kShapeDashedSlurDown || end.type == simhost::kShapeDashedSlurUp ||
                         end.type == simhost::kShapeDashedSlurAuto;
        // Auto slur types leave the placement empty.
        if (end.type == simhost::kShapeSlurUp || end.type == simhost::kShapeDashedSlurUp) marking.placement = "above";
        if (end.type == simhost::kShapeSlurDown || end.type == simhost::kShapeDashedSlurDown)
          marking.placement = "below";
      }
      event->hostMarkings.push_back(marking);
    }
}

void MxMarkingExport::Fill(const EXENTRY& entry, const MxEvent* origin, bool ownLayer, MxEvent* event) const {
  const std::int32_t number = std::int32_t(entry.entryNumber);
  // Articulations are read only when the entry's flag says it has any.
  const std::vector<std::int16_t> definitions = (entry.flags & kEntryArticulationFlag) != 0
                                                    ? _document.Articulations(number)
                                                    : std::vector<std::int16_t>();
  // Both tests must pass for the event to be left alone; then no host markings are added and
  // nothing is listed as held, so the notes' notations are copied as they were.
  if (WrittenAsRead(origin, ownLayer, *event) && HoldsWhatWasImported(number, definitions)) return;
  for (const MxNote& note : event->notes) {
    // Each held element found in this event's sources or borrowed markings is listed, so the
    // writer leaves it out and the host's version added below takes its place.
    CollectHeld(note.source, _binding.markings.held, &event->hostHeld);
    for (pugi::xml_node marking : note.borrowedMarkings) CollectHeld(marking, _binding.markings.held, &event->hostHeld);
  }
  AddArticulations(number, definitions, event);
  AddSlurs(number, event);
}

void MxMarkingExport::NumberSlurs(MxScore* score) {
  // Must run after every event of the score is filled, because the two ends of a slur may lie in
  // different measures.
  for (MxPart& part : score->parts) NumberPartSlurs(&part);
}

}  // namespace musicxml
