// What the command must have done with the markings of an exploded staff,
// judged from the document before and after a run: every new layer holds
// exactly the tuplets, articulations and entry-attached smart shapes the
// rules give it, and layer 1 keeps its own unchanged.
#pragma once

#include <string>

#include "simhost/document.h"
#include "tests/e2e/explodeoracle.h"

namespace e2e {

// Whether the command gives new entries that hold a rest the articulations
// of their chord (inside the region): it does not, a staccato or an accent
// over a rest being wrong music.
constexpr bool kArticulationsOnNewRests = false;

// Answers "" when the markings of the staff are as the command must leave
// them (nothing to judge on a staff it must leave untouched), else the first
// thing wrong.
std::string JudgeMarkings(const simhost::Document& before, const simhost::Document& after, const StaffBefore& staff,
                          const RunConditions& run);

}  // namespace e2e
