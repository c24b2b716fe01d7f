// Gives the substitute host the markings of the stored events: articulation
// records of the entries, and slurs as smart shapes between two entries of
// one layer, with their marks.
#pragma once

#include "musicxml/host/mxhostbinding.h"
#include "musicxml/score/mxscore.h"
#include "simhost/document.h"

namespace musicxml {

class MxMarkingImport {
 public:
  // Adds to the document, for every entry the binding stored, one articulation
  // record per kind of articulation or fermata on any note of its chord, and a
  // slur for every start/stop pair (by number, across measures) whose two ends
  // lie in one layer, of the type its placement and line type give. A slur the
  // host cannot hold (between layers or staves, unmatched, continued, wavy) is
  // left to the score's elements. Remembers what it added in the binding; the
  // entries' flags the records set are the caller's to keep.
  static void Import(const MxScore& score, simhost::Document* document, MxHostBinding* binding);
};

}  // namespace musicxml
