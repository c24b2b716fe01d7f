/*
 * Rebuilds the tuplet levels of one layer from each event's time-modification and its notes'
 * <tuplet> brackets. Group walks the layer in time order with a stack `_open`, outermost level
 * first. A start bracket closes any open level with the same number, together with everything
 * inside it, and OpenLevel opens a new one. A stop bracket closes its level. A ratio that no
 * bracket explains opens a bracketless level, numbered 0. Each event extends `last` of every open
 * level, and the product of the open ratios must equal the event's time-modification. Records are
 * appended to the measure's tuplets as they open, so an outer level precedes its inner ones.
 */
#include "musicxml/reading/mxtupletreader.h"

#include <cstring>

#include "musicxml/reading/mxtext.h"

namespace musicxml {
namespace {

// A number that is absent or outside 1..16 falls back to 1, so all unnumbered brackets share
// number 1.
std::int32_t BracketNumber(pugi::xml_node bracket) {
  std::int64_t number = 1;
  if (!ParseWholeNumber(bracket.attribute("number").value(), 1, 16, &number)) number = 1;
  return std::int32_t(number);
}

// The <tuplet> brackets of every note of an event that start (or stop) there, in document order.
std::vector<pugi::xml_node> Brackets(const MxEvent& event, const char* type) {
  std::vector<pugi::xml_node> brackets;
  for (const MxNote& note : event.notes)
    ForEachNotations(note, [&brackets, type](pugi::xml_node notations) {
      for (pugi::xml_node bracket : notations.children("tuplet"))
        if (std::strcmp(bracket.attribute("type").value(), type) == 0) brackets.push_back(bracket);
    });
  return brackets;
}

// A count and value from <tuplet-actual> or <tuplet-normal>; false when the count is missing.
bool BracketPart(pugi::xml_node part, std::int32_t* count, MxNoteValue* value) {
  std::int64_t number = 0;
  if (!part || !ParseWholeNumber(part.child("tuplet-number").text().get(), 1, 4096, &number)) return false;
  *count = std::int32_t(number);
  // The value changes only when <tuplet-type> is given, and dots are counted only then. Otherwise
  // the caller's value stands; for <tuplet-normal> that is the unit taken from the
  // time-modification or the event.
  if (pugi::xml_node type = part.child("tuplet-type")) {
    value->type = NoteTypeFromName(TrimmedText(type).c_str());
    value->dots = 0;
    for (pugi::xml_node dot = part.child("tuplet-dot"); dot; dot = dot.next_sibling("tuplet-dot")) ++value->dots;
  }
  return true;
}

}  // namespace

// Pops the level at `level` and every level nested inside it; a level past the end changes
// nothing.
void MxTupletReader::CloseFrom(std::size_t level) {
  if (level < _open.size()) _open.resize(level);
}

// Sums the non-grace lengths of events first..last and compares the sum with actual times the
// unit. For example, an eighth-note triplet (actual 3) is full once three eighths have been added.
bool MxTupletReader::ImplicitLevelIsFull(const MxMeasure& measure, const MxTuplet& tuplet) const {
  MxFraction filled;
  for (std::int32_t i = tuplet.first; i <= tuplet.last; ++i) {
    const MxEvent& event = measure.events[std::size_t(i)];
    if (!event.grace) filled += NoteValueLength(event.value);
  }
  return filled >= NoteValueLength(tuplet.unit) * MxFraction(tuplet.actual);
}

MxResult MxTupletReader::OpenLevel(MxMeasure* measure, std::int32_t eventIndex, pugi::xml_node bracket,
                                   bool innermost) {
  const MxEvent& event = measure->events[std::size_t(eventIndex)];
  const MxTimeModification& tm = event.timeModification;
  // The product of the ratios already open, which the innermost level divides out of the event's
  // time-modification.
  std::int64_t outerActual = 1;
  std::int64_t outerNormal = 1;
  for (const Open& open : _open) {
    outerActual *= measure->tuplets[std::size_t(open.tuplet)].actual;
    outerNormal *= measure->tuplets[std::size_t(open.tuplet)].normal;
  }
  MxTuplet tuplet;
  tuplet.first = tuplet.last = eventIndex;
  // The unit defaults to the time-modification's normal value, else to the event's own value;
  // <tuplet-normal> may override it.
  tuplet.unit = tm.normalValue.HasType() ? tm.normalValue : event.value;
  MxNoteValue actualValue;
  // Both numbers must be read; if <tuplet-actual> fails, <tuplet-normal> is not read.
  const bool fromBracket = bracket && BracketPart(bracket.child("tuplet-actual"), &tuplet.actual, &actualValue) &&
                           BracketPart(bracket.child("tuplet-normal"), &tuplet.normal, &tuplet.unit);
  // The innermost level takes what the time-modification leaves after the outer levels.
  if (innermost && tm.actual % outerActual == 0 && tm.normal % outerNormal == 0) {
    tuplet.actual = std::int32_t(tm.actual / outerActual);
    tuplet.normal = std::int32_t(tm.normal / outerNormal);
  } else if (!fromBracket) {
    return MxResult::Fail(MxStatus::kUnsupported,
                          "the tuplet brackets around this note do not give the ratio of its time-modification",
                          _score.fileName, event.notes.front().line);
  }
  // A unit still without a type falls back to the event's value.
  if (!tuplet.unit.HasType()) tuplet.unit = event.value;
  measure->tuplets.push_back(tuplet);
  // A bracketless level gets number 0, so only a new start bracket or a ratio change closes it,
  // never a stop bracket.
  _open.push_back(Open{bracket ? BracketNumber(bracket) : 0, std::int32_t(measure->tuplets.size()) - 1});
  return MxResult();
}

MxResult MxTupletReader::Group(MxMeasure* measure, const std::vector<std::int32_t>& stream) {
  // Grace events are skipped, so they neither extend nor close a level.
  _open.clear();
  for (std::int32_t index : stream) {
    const MxEvent& event = measure->events[std::size_t(index)];
    if (event.grace) continue;
    const MxTimeModification& tm = event.timeModification;
    // An event without a ratio, or with 1:1, ends every open level.
    if (!tm.present || (tm.actual == 1 && tm.normal == 1)) {
      CloseFrom(0);
      continue;
    }
    // A level without brackets ends when full, or when the ratio changes.
    if (!_open.empty() && _open.back().number == 0) {
      const MxTuplet& implicit = measure->tuplets[std::size_t(_open.back().tuplet)];
      if (ImplicitLevelIsFull(*measure, implicit)) CloseFrom(_open.size() - 1);
    }
    const std::vector<pugi::xml_node> starts = Brackets(event, "start");
    for (std::size_t s = 0; s < starts.size(); ++s) {
      const std::int32_t number = BracketNumber(starts[s]);
      // A start closes the first level with its number, or the first bracketless one, along with
      // everything inside it.
      for (std::size_t level = 0; level < _open.size(); ++level)
        if (_open[level].number == number || _open[level].number == 0) {
          CloseFrom(level);
          break;
        }
      // Only the event's last start bracket is treated as the innermost level.
      MxResult result = OpenLevel(measure, index, starts[s], s + 1 == starts.size());
      if (!result) return result;
    }
    std::int64_t actual = 1;
    std::int64_t normal = 1;
    for (const Open& open : _open) {
      actual *= measure->tuplets[std::size_t(open.tuplet)].actual;
      normal *= measure->tuplets[std::size_t(open.tuplet)].normal;
    }
    // For example, after a bracketless 3:2 level, an event marked 5:4 replaces it with a new 5:4
    // level.
    if (actual != tm.actual || normal != tm.normal) {
      // A ratio without a bracket of its own: a level without brackets inside the open ones.
      if (!_open.empty() && _open.back().number == 0) CloseFrom(_open.size() - 1);
      MxResult result = OpenLevel(measure, index, pugi::xml_node(), true);
      if (!result) return result;
      actual = normal = 1;
      for (const Open& open : _open) {
        actual *= measure->tuplets[std::size_t(open.tuplet)].actual;
        normal *= measure->tuplets[std::size_t(open.tuplet)].normal;
      }
      if (actual != tm.actual || normal != tm.normal)
        return MxResult::Fail(MxStatus::kUnsupported,
                              "the time-modification of this note does not agree with its tuplet brackets",
                              _score.fileName, event.notes.front().line);
    }
    // Levels are extended before stops are read, so the event carrying a stop still belongs to
    // that level.
    for (const Open& open : _open) measure->tuplets[std::size_t(open.tuplet)].last = index;
    for (pugi::xml_node stop : Brackets(event, "stop")) {
      const std::int32_t number = BracketNumber(stop);
      // A stop with no matching open level is ignored.
      for (std::size_t level = 0; level < _open.size(); ++level)
        if (_open[level].number == number) {
          CloseFrom(level);
          break;
        }
    }
  }
  return MxResult();
}

}  // namespace musicxml
