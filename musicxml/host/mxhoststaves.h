// What a score says about its staves beyond their notes, as the substitute
// host's staff settings: clefs changing inside a measure, transposing staves
// (<transpose>), and keys and time signatures that differ between staves (a
// key given for one staff with `number`, or a part in another key or metre
// than the first), held as the staves' own signatures. The export writes the
// host's values back into the score's <clef>, <transpose> and <key> elements
// wherever they no longer say what the host holds.
#pragma once

#include <cstdint>

#include "musicxml/host/mxhostbinding.h"
#include "musicxml/score/mxresult.h"
#include "musicxml/score/mxscore.h"
#include "simhost/document.h"

namespace musicxml {

class MxHostStaves {
 public:
  // Gives the document (staves and measures made, no entries yet) the score's
  // staff settings; fails for a part whose transposition changes (the host
  // keeps one per staff) or a transposition the host cannot hold.
  static MxResult Import(const MxScore& score, const MxHostBinding& binding, simhost::Document* document);

  // Answers the key the host's staff has in a measure: its own, else the measure's.
  static std::uint16_t KeyAt(const simhost::Document& document, std::int16_t staff, std::int16_t measure);

  // Rewrites the score's <clef>, <transpose> and <key> elements that differ from the host.
  static void Export(const simhost::Document& document, const MxHostBinding& binding, MxScore* score);

  // A transposition as the host holds it: diatonic steps and fifths from
  // concert to written pitch.
  struct Transposition {
    std::int16_t interval = 0;
    std::int16_t alteration = 0;
    bool operator==(const Transposition& other) const {
      return interval == other.interval && alteration == other.alteration;
    }
  };
  // Reads a <transpose> element (written to sounding: diatonic, chromatic,
  // octave-change); false when it is not a tonal interval the host can hold.
  static bool ParseTransposition(pugi::xml_node element, Transposition* transposition);
  // Writes a transposition into a <transpose> element's diatonic, chromatic
  // and octave-change; false (element unchanged) for one without an interval.
  static bool WriteTransposition(const Transposition& transposition, pugi::xml_node element);
};

}  // namespace musicxml
