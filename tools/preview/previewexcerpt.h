// One staff of a score over a run of measures as a MusicXML document of its
// own, for engraving: a single part with a single staff, each layer written
// as its own voice and its notes in the layer's colour.
#pragma once

#include <cstdint>
#include <string>

#include "musicxml/score/mxscore.h"
#include "tools/report/explodereport.h"

namespace tools {

// The layers' colours, layer 1 first, as #RRGGBB.
constexpr std::int32_t kPreviewLayers = 4;
extern const char* const kLayerColours[kPreviewLayers];

// Answers the colour of a layer from 1; layers past the table share the last colour.
const char* LayerColour(std::int32_t layer);

// Writes into `text` the MusicXML excerpt of staff `staff` (from 1) of the
// part with id `partId`, measures `measures` (from 1, clipped to the part);
// answers "" or why it cannot (no such part or staff, time values too fine).
std::string StaffExcerpt(const musicxml::MxScore& score, const std::string& partId, std::int32_t staff,
                         const MeasureSpan& measures, std::string* text);

}  // namespace tools
