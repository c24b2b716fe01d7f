// Rests the host can move: the display position MusicXML gives such a rest
// (display-step, display-octave, read under the clef in effect) and the note
// record the host keeps for it, related through the host's staff positions.
#pragma once

#include <cstdint>

#include "musicxml/score/mxnote.h"
#include "simhost/document.h"
#include "tonaropdk/exentry.h"

namespace musicxml {

class MxHostRests {
 public:
  // Answers whether the entry is a rest the host can move (its one note record marks it so).
  static bool IsMovableRest(const EXENTRY& entry);

  // Answers the display position of a movable rest entry that stands on host
  // staff `staff` in `measure`: the pitch at its staff position under the
  // entry's clef (alteration 0).
  static MxPitch DisplayOf(const simhost::Document& document, std::int16_t staff, std::int16_t measure,
                           const EXENTRY& entry);

  // Makes a rest entry (its clef index set) a movable rest shown at `display`
  // on host staff `staff` in `measure`.
  static void PlaceAt(const simhost::Document& document, std::int16_t staff, std::int16_t measure,
                      const MxPitch& display, EXENTRY* entry);
};

}  // namespace musicxml
