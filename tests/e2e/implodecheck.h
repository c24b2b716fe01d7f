// Checks of a document after the implode: nothing may be left behind by the
// entries it emptied.
#pragma once

#include <string>

#include "simhost/document.h"

namespace e2e {

// Answers, one a line, every record keyed by an entry the document no longer
// stores (tuplets, articulations, smart-shape entry marks), every
// entry-attached shape with an end on such an entry, and every measure mark
// or centre shape of a shape that is gone; "" when there is none.
std::string FindLeftovers(const simhost::Document& document);

}  // namespace e2e
