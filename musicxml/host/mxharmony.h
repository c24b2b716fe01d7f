// Chord symbols: each <harmony> element of a measure becomes a chord-symbol
// cell detail of the host (simhost/celldetails.h) on its staff in that
// measure, remembering which harmony of the measure it came from. The
// elements themselves stay in the score as they were read, so a score that
// goes in and out unchanged keeps them byte for byte; on the way out, a
// harmony whose chord symbol the host no longer holds is left out.
#pragma once

#include "musicxml/host/mxhostbinding.h"
#include "musicxml/score/mxresult.h"
#include "musicxml/score/mxscore.h"
#include "simhost/document.h"
#include "simhost/hostmeaning.h"

namespace musicxml {

class MxHarmonies {
 public:
  // Adds the chord symbols of every measure to the document the score was
  // imported into; fails when the host refuses one.
  static MxResult Import(const MxScore& score, const MxHostBinding& binding, simhost::Document* document);

  // Leaves out of the score's measures the harmonies whose chord symbols the
  // document no longer holds.
  static void Export(const simhost::Document& document, const MxHostBinding& binding, MxScore* score);

  // Answers the chord symbol a <harmony> element gives, at `position` host
  // units into its measure, as the `ordinal`-th harmony of the measure.
  static simhost::ChordSymbol ChordOf(pugi::xml_node harmony, std::int32_t position, std::int16_t ordinal);

  // Answers the host's chord-kind code of a <kind> value (0: unknown), and back
  // (null for 0 or unknown).
  static std::int16_t KindCode(const char* kind);
  static const char* KindName(std::int16_t code);
};

}  // namespace musicxml
