// The implode plug-in's command: its texts for the menu and one run of it on
// the region the host passes in.
#include "tonaroframework/score/pkmusicregion.h"
#include "zkexplodelayers/zkexports.h"
#include "zkimplodelayers/pkimplodelayerprocessor.h"

const ZKCommandTexts kZKCommandTexts = {"DI Veverer Odazoz", "Implode notes in layers 2 to 4 into layer 1.",
                                       "Implode Layers"};

extern "C" std::int32_t TONARO_CALL TonaroExtensionInvoke(std::int32_t, std::int32_t, EREGION* selection,
                                                          std::int32_t) {
  PKMusicRegion region(selection);
  PKImplodeLayerProcessor processor(&region);
  return processor.MergeLayers() ? 1 : 0;
}
