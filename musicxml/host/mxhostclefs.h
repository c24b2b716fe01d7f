// MusicXML clefs as the substitute host's clef definitions: the host's own
// clefs by their fixed indices, any other clef as a further definition that
// places middle C where that clef does.
#pragma once

#include <cstdint>

#include <pugixml.hpp>

#include "musicxml/score/mxevent.h"
#include "simhost/document.h"

namespace musicxml {

class MxHostClefs {
 public:
  // Answers the staff position (0 top line, -8 bottom line) of middle C under the clef.
  static std::int32_t MiddleCPosition(const MxClef& clef);

  // Answers the host's clef index for the clef; for a clef the host has no
  // definition of, adds one (from index kClefCount up) to the document's
  // records, or reuses an added one that places middle C alike.
  static std::int16_t IndexOf(const MxClef& clef, simhost::Document* document);

  // Answers whether the host's clef `index` is the clef (the same definition,
  // or an added one placing middle C alike), without adding definitions.
  static bool Matches(const MxClef& clef, std::int16_t index, const simhost::Document& document);

  // Answers a clef the host's clef `index` stands for: its own for the host's
  // clefs, else a G, F or C clef placing middle C where the definition does
  // (treble when none does).
  static MxClef ClefOf(std::int16_t index, const simhost::Document& document);

  // Reads a <clef> element (sign, line, clef-octave-change) the way the
  // reader does; false for a sign it does not know.
  static bool Parse(pugi::xml_node element, MxClef* clef);

  // Rewrites a <clef> element's sign, line and octave change to `clef`,
  // keeping its attributes and any other children.
  static void Write(const MxClef& clef, pugi::xml_node element);
};

}  // namespace musicxml
