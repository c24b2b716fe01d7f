#include "musicxml/hostexport/mxmarkingexport.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace musicxml {
namespace {

constexpr std::int32_t kSlurNumbers = 16;  // the format numbers slurs 1 to 16

// The elements of a note's notations (and of a borrowed marking) that the host holds.
void CollectHeld(pugi::xml_node node, const MxNodeSet& held, std::vector<pugi::xml_node>* found) {
  if (held.count(node) != 0) found->push_back(node);
  const bool isNote = std::strcmp(node.name(), "note") == 0;
  for (pugi::xml_node child : node.children()) {
    if (child.type() != pugi::node_element) continue;
    if (isNote && std::strcmp(child.name(), "notations") != 0) continue;
    CollectHeld(child, held, found);
  }
}

// The elements of a note's notations that the host holds, as CollectHeld finds
// them in its source: from the notations the reader found, without looking
// through the note's other children.
void CollectHeldOfNote(const MxNote& note, const MxNodeSet& held, std::vector<pugi::xml_node>* found) {
  if (held.count(note.source) != 0) found->push_back(note.source);
  ForEachNotations(note, [&held, found](pugi::xml_node notations) { CollectHeld(notations, held, found); });
}

// Whether the event is written from the sources it was read from, unchanged.
bool WrittenAsRead(const MxEvent* origin, bool ownLayer, const MxEvent& event) {
  if (origin == nullptr || !ownLayer || origin->notes.size() != event.notes.size()) return false;
  for (std::size_t k = 0; k < event.notes.size(); ++k) {
    const MxNote& note = event.notes[k];
    if (note.source != origin->notes[k].source || note.copyGroups != kCopyAll || note.rhythmSource ||
        !note.borrowedMarkings.empty())
      return false;
  }
  return true;
}

// A place in a part's document: measure index, and the event's place among the measure's items.
// Readers pair slur starts and stops by number in document order, not in time.
using PartTime = std::pair<std::size_t, std::size_t>;

// Answers, per event of a measure, its place among the measure's items.
std::vector<std::size_t> ItemPlaces(const MxMeasure& measure) {
  std::vector<std::size_t> places(measure.events.size(), SIZE_MAX);
  for (std::size_t i = 0; i < measure.items.size(); ++i)
    if (measure.items[i].kind == MxItem::Kind::kEvent && measure.items[i].event >= 0 &&
        std::size_t(measure.items[i].event) < places.size())
      places[std::size_t(measure.items[i].event)] = i;
  return places;
}

// A time in a part: measure index and position.
using PartClock = std::pair<std::size_t, MxFraction>;

// A slur of a part over a span of the document and of time, with its number (0 while it has none).
struct SlurSpan {
  PartTime start{0, 0};              // from the start of the part when not written
  PartTime end{SIZE_MAX, SIZE_MAX};  // to the end of the part when not written
  PartClock startTime{0, MxFraction()};
  PartClock endTime{SIZE_MAX, MxFraction()};
  std::int32_t number = 0;
  std::vector<MxMarking*> ends;  // the two ends of a slur the host made

  // Readers pair numbers in document order or in time: two slurs overlapping in either are kept apart.
  bool Overlaps(const SlurSpan& other) const {
    return (start <= other.end && other.start <= end) || (startTime <= other.endTime && other.startTime <= endTime);
  }
  void SetEnd(bool isStart, const PartTime& place, const PartClock& time) {
    (isStart ? start : end) = place;
    (isStart ? startTime : endTime) = time;
  }
};

std::int32_t SlurNumber(pugi::xml_node slur) { return std::max(1, std::atoi(slur.attribute("number").value())); }

// The slur elements an event writes as they were read.
std::vector<pugi::xml_node> SlursWrittenAsRead(const MxEvent& event) {
  std::vector<pugi::xml_node> slurs;
  for (const MxNote& note : event.notes) {
    if ((note.copyGroups & kCopyMarkings) != 0)
      ForEachNotations(note, [&slurs, &event](pugi::xml_node notations) {
        for (pugi::xml_node slur : notations.children("slur"))
          if (!IsHeld(event.hostHeld, slur)) slurs.push_back(slur);
      });
    for (pugi::xml_node marking : note.borrowedMarkings)
      if (std::strcmp(marking.name(), "slur") == 0 && !IsHeld(event.hostHeld, marking)) slurs.push_back(marking);
  }
  for (const MxMarking& marking : event.hostMarkings)
    if (marking.kind == MxMarking::Kind::kSlur && marking.source) slurs.push_back(marking.source);
  return slurs;
}

// The spans of the slurs a part writes as they were read, paired by number in time order.
std::vector<SlurSpan> SpansWrittenAsRead(const MxPart& part) {
  struct Mark {
    PartTime place;
    PartClock time;
    bool start;
    std::int32_t number;
  };
  std::vector<Mark> marks;
  for (std::size_t m = 0; m < part.measures.size(); ++m) {
    const std::vector<std::size_t> places = ItemPlaces(part.measures[m]);
    for (std::size_t e = 0; e < part.measures[m].events.size(); ++e)
      for (pugi::xml_node slur : SlursWrittenAsRead(part.measures[m].events[e])) {
        const std::string type = slur.attribute("type").value();
        if (type == "start" || type == "stop")
          marks.push_back(Mark{PartTime(m, places[e]), PartClock(m, part.measures[m].events[e].position),
                               type == "start", SlurNumber(slur)});
      }
  }
  // On one note, slurs end before others start.
  std::stable_sort(marks.begin(), marks.end(), [](const Mark& a, const Mark& b) {
    return a.place < b.place || (a.place == b.place && !a.start && b.start);
  });
  std::vector<SlurSpan> spans;
  std::map<std::int32_t, Mark> open;
  for (const Mark& mark : marks) {
    const auto started = open.find(mark.number);
    SlurSpan span;
    span.number = mark.number;
    if (started != open.end()) span.SetEnd(true, started->second.place, started->second.time);
    if (mark.start) {
      // A start while its number is open leaves the earlier one open to the end.
      if (started != open.end()) spans.push_back(span);
      open[mark.number] = mark;
      continue;
    }
    if (started != open.end()) open.erase(started);
    span.SetEnd(false, mark.place, mark.time);
    spans.push_back(span);
  }
  for (const auto& started : open) {
    SlurSpan span;
    span.number = started.first;
    span.SetEnd(true, started.second.place, started.second.time);
    spans.push_back(span);
  }
  return spans;
}

void NumberPartSlurs(MxPart* part) {
  std::map<std::uint16_t, SlurSpan> made;
  for (std::size_t m = 0; m < part->measures.size(); ++m) {
    const std::vector<std::size_t> places = ItemPlaces(part->measures[m]);
    for (std::size_t e = 0; e < part->measures[m].events.size(); ++e)
      for (MxMarking& marking : part->measures[m].events[e].hostMarkings) {
        if (marking.kind != MxMarking::Kind::kSlur || marking.source) continue;
        SlurSpan& slur = made[marking.shape];
        slur.SetEnd(marking.type == "start", PartTime(m, places[e]),
                    PartClock(m, part->measures[m].events[e].position));
        slur.ends.push_back(&marking);
      }
  }
  if (made.empty()) return;
  std::vector<SlurSpan*> order;
  for (auto& slur : made) order.push_back(&slur.second);
  std::stable_sort(order.begin(), order.end(),
                   [](const SlurSpan* a, const SlurSpan* b) { return a->start < b->start; });
  // A slur's start and its time lie in one measure. Slurs written as read wait
  // until a slur reaches their first measure (in the document or in time);
  // numbered slurs are dropped once they end, both ways, before the measure
  // where the next slur starts: later slurs start no earlier.
  std::vector<SlurSpan> waiting = SpansWrittenAsRead(*part);
  std::stable_sort(waiting.begin(), waiting.end(),
                   [](const SlurSpan& a, const SlurSpan& b) { return a.start.first < b.start.first; });
  std::size_t nextWaiting = 0;
  std::vector<SlurSpan> numbered;
  // Each takes the smallest number no overlapping slur has (readers keep few numbers apart).
  for (SlurSpan* slur : order) {
    const std::size_t reach = std::max(slur->end.first, slur->endTime.first);
    for (; nextWaiting < waiting.size() && waiting[nextWaiting].start.first <= reach; ++nextWaiting)
      numbered.push_back(waiting[nextWaiting]);
    const std::size_t measure = slur->start.first;
    numbered.erase(std::remove_if(numbered.begin(), numbered.end(),
                                  [slur, measure](const SlurSpan& other) {
                                    return other.end < slur->start && other.endTime.first < measure;
                                  }),
                   numbered.end());
    // Bit n stands for number n; numbers past the format's are never given, so never asked about.
    std::uint32_t busy = 0;
    for (const SlurSpan& other : numbered)
      if (other.number >= 1 && other.number <= kSlurNumbers && other.Overlaps(*slur))
        busy |= std::uint32_t(1) << other.number;
    slur->number = 1;
    for (std::int32_t number = kSlurNumbers; number >= 1; --number)
      if ((busy & (std::uint32_t(1) << number)) == 0) slur->number = number;
    for (MxMarking* end : slur->ends) end->number = slur->number;
    numbered.push_back(*slur);
  }
}

}  // namespace

MxMarkingExport::MxMarkingExport(const simhost::Document& document, const MxHostBinding& binding)
    : _document(document), _binding(binding) {
  for (const simhost::EntryShape& shape : document.EntryShapes()) {
    if (!simhost::IsSlurType(shape.type)) continue;
    _slurEnds[shape.startEntry].push_back(SlurEnd{shape.number, shape.type, true, shape.startEntry, shape.endEntry});
    _slurEnds[shape.endEntry].push_back(SlurEnd{shape.number, shape.type, false, shape.startEntry, shape.endEntry});
  }
  for (const auto& slur : binding.markings.slurs) {
    ++_importedSlurEnds[slur.second.startEntry];
    ++_importedSlurEnds[slur.second.endEntry];
  }
}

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
    if (imported != _binding.markings.articulations.end() && i < imported->second.size() &&
        imported->second[i].definition == definitions[i])
      marking.source = imported->second[i].elements.front();
    event->hostMarkings.push_back(std::move(marking));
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
      if (imported != _binding.markings.slurs.end() && imported->second.startEntry == end.startEntry &&
          imported->second.endEntry == end.endEntry) {
        marking.source = starts ? imported->second.start : imported->second.stop;
      } else {
        marking.name = "slur";
        marking.type = starts ? "start" : "stop";
        marking.shape = end.shape;
        marking.dashed = end.type == simhost::kShapeDashedSlurDown || end.type == simhost::kShapeDashedSlurUp ||
                         end.type == simhost::kShapeDashedSlurAuto;
        if (end.type == simhost::kShapeSlurUp || end.type == simhost::kShapeDashedSlurUp) marking.placement = "above";
        if (end.type == simhost::kShapeSlurDown || end.type == simhost::kShapeDashedSlurDown)
          marking.placement = "below";
      }
      event->hostMarkings.push_back(std::move(marking));
    }
}

void MxMarkingExport::Fill(const EXENTRY& entry, const MxEvent* origin, bool ownLayer, MxEvent* event) const {
  const std::int32_t number = std::int32_t(entry.entryNumber);
  const std::vector<std::int16_t> definitions =
      (entry.flags & kEntryArticulationFlag) != 0 ? _document.Articulations(number) : std::vector<std::int16_t>();
  if (WrittenAsRead(origin, ownLayer, *event) && HoldsWhatWasImported(number, definitions)) return;
  if (!_binding.markings.held.empty())
    for (const MxNote& note : event->notes) {
      CollectHeldOfNote(note, _binding.markings.held, &event->hostHeld);
      for (pugi::xml_node marking : note.borrowedMarkings)
        CollectHeld(marking, _binding.markings.held, &event->hostHeld);
    }
  AddArticulations(number, definitions, event);
  AddSlurs(number, event);
  OrderMarkings(&event->hostMarkings);
}

void MxMarkingExport::NumberSlurs(MxScore* score) {
  for (MxPart& part : score->parts) NumberPartSlurs(&part);
}

}  // namespace musicxml
