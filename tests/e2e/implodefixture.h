// The setting of the implode's end-to-end tests: the explode's fixture, whose
// plug-in is the implode in the programs that link testsupport_implode.
#pragma once

#include "tests/e2e/explodefixture.h"

namespace e2e {

class ImplodeFixture : public ExplodeFixture {
 protected:
  // Runs the implode command on a region as the host does; answers its result.
  std::int32_t Implode(EREGION region) { return plugin.invoke(0, 0, &region, 0); }
  // Runs it on whole measures of a run of slots.
  std::int32_t Implode(std::int16_t firstSlot, std::int16_t lastSlot, std::int16_t firstMeasure,
                       std::int16_t lastMeasure) {
    return Implode(simhost::Document::MakeRegion(firstSlot, lastSlot, firstMeasure, lastMeasure));
  }
};

}  // namespace e2e
