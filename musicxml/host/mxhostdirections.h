// Directions between the score and the substitute host. Each text of a
// <direction> (its <words>, each mark of its <dynamics>, its <rehearsal>)
// becomes an expression attached to the direction's measure, on the
// direction's staff at its time position, naming a text expression definition
// of that text, font and kind (one definition per distinct look; rehearsal
// marks with their enclosure). The export writes the texts, fonts, enclosures
// and positions the host holds back into the directions; the rest of a
// direction (placement, offsets, other direction types) stays as it was read.
#pragma once

#include "musicxml/host/mxhostbinding.h"
#include "musicxml/score/mxscore.h"
#include "simhost/document.h"

namespace musicxml {

class MxHostDirections {
 public:
  // Places the score's direction texts in the document as expressions.
  static void Import(const MxScore& score, simhost::Document* document, MxHostBinding* binding);
  // Rewrites the directions the import placed from the expressions the document
  // holds.
  static void Export(const simhost::Document& document, const MxHostBinding& binding, MxScore* score);
};

}  // namespace musicxml
