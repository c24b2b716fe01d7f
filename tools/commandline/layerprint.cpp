/*
 * Builds the text --print shows: for each slot of the selection whose staff the import's binding
 * knows, a label named the way the report names staves, then one line per measure and, under it,
 * one line per layer holding entries, as the substitute host's score builder describes them.
 */
#include "tools/commandline/layerprint.h"

#include "simhost/scorebuilder.h"
#include "tools/report/explodereport.h"
#include "tools/commandline/fileexplode.h"

namespace tools {

std::string DescribeLayers(simhost::Document& document, const musicxml::MxScore& score,
                           const musicxml::MxHostBinding& binding, const EREGION& selection) {
  simhost::ScoreBuilder builder(document);
  std::string text;
  for (std::int16_t slot = selection.startSlot; slot <= selection.endSlot; ++slot) {
    const std::int16_t staff = document.SlotToStaff(slot);
    if (staff <= 0 || std::size_t(staff) > binding.staves.size()) continue;
    // A one-element list lets NameStaves name just this staff, so the label matches the report's.
    std::vector<StaffReport> named(1);
    named.front().slot = slot;
    named.front().staff = staff;
    NameStaves(score, binding, &named);
    text += StaffLabel(named.front()) + "\n";
    for (std::int16_t measure = selection.startMeasure; measure <= selection.endMeasure; ++measure) {
      std::string lines;
      for (std::int16_t layer = 1; layer <= binding.layers; ++layer) {
        const std::string entries = builder.Describe(staff, measure, layer, true);
        if (entries.empty()) continue;
        lines += "    layer " + std::to_string(layer) + ": " + entries + "\n";
      }
      // A measure where no layer from 1 to binding.layers holds entries prints as "  measure 7
      // (empty)".
      text += "  measure " + std::to_string(measure) + (lines.empty() ? " (empty)\n" : "\n" + lines);
    }
  }
  return text;
}

}  // namespace tools
