// Fingered tremolos: two notes (or chords) that alternate, each written with
// the value of the whole tremolo and lasting half of it, the first marked
// <tremolo type="start">, the second "stop". Readers take such a note at its
// written value unless its partner follows it in the same voice, so a note
// that a split leaves without its partner must be written as what it is.
#pragma once

#include <cstdint>
#include <vector>

#include <pugixml.hpp>

#include "musicxml/score/mxmeasure.h"

namespace musicxml {

class MxTremolo {
 public:
  enum class Mark { kNone, kStart, kStop };

  // Answers the fingered tremolo mark of an event: that of any of its notes' elements.
  static Mark MarkOf(const MxEvent& event);

  // Answers the mark of each event of `measure`, in order.
  static std::vector<Mark> MarksOf(const MxMeasure& measure);

  // Answers the index of the event a marked event of `measure` alternates
  // with (same voice, right after or right before it), or -1 when there is
  // none; `marks` are the measure's, from MarksOf.
  static std::int32_t PartnerOf(const MxMeasure& measure, const std::vector<Mark>& marks, std::int32_t event);

  // Looks at one written layer: `written` are its events in `measure` in time
  // order, `origins` the events of `original` they came from (shorter when
  // some came from none). A tremolo whose two events stand side by side in the
  // layer as notes keeps its mark (given to the first note of an event that
  // would be written without it); an event whose partner went elsewhere, or
  // became a rest, gets the value of its own duration and loses the mark.
  // `marks` are those of the original's events, from MarksOf.
  static void Rewrite(const MxMeasure& original, const std::vector<Mark>& marks,
                      const std::vector<std::int32_t>& origins, const std::vector<std::int32_t>& written,
                      MxMeasure* measure);

  // Removes the fingered tremolo marks from a written <note>, and the
  // <ornaments> and <notations> that hold nothing else.
  static void RemoveMarks(pugi::xml_node note);

  // Adds a copy of a tremolo mark to a written <note>, in its first
  // <notations> (made where the schema places it when there is none).
  static void AddMark(pugi::xml_node note, pugi::xml_node mark);
};

}  // namespace musicxml
