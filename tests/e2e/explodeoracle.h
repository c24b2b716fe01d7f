// What the command must have done to a staff, judged from the score before
// and after a run: either the staff is untouched, or its chords are spread
// highest to lowest over new layers with the rhythm of layer 1.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "simhost/document.h"
#include "simhost/snapshot.h"
#include "tonaropdk/eregion.h"

namespace e2e {

// One staff of the score before the command ran.
struct StaffBefore {
  std::int16_t staff = 0;
  simhost::StaffSnapshot snapshot;
  std::map<simhost::LayerPlace, std::vector<EXENTRY>> layers;  // every layer of every measure
};

// Takes the picture of every staff of the document.
std::vector<StaffBefore> TakeStaves(const simhost::Document& document);

// The conditions of a run.
struct RunConditions {
  EREGION region{};
  std::vector<bool> hiddenLayers;
  std::int32_t reportedLayers = 4;
  bool duplicateUnisons = false;
};

// Answers "" when the staff is as the command must leave it, else what is wrong.
std::string JudgeStaff(const simhost::Document& after, const StaffBefore& before, const RunConditions& run);

// Answers how many layers the command must spread the staff over (2 to 4),
// or 0 when it must leave the staff untouched.
std::int32_t ExplodedLayers(const simhost::Document& document, const StaffBefore& before, const RunConditions& run);

// Answers the first and last measure the command loads for the region.
std::pair<std::int16_t, std::int16_t> LoadedMeasures(const simhost::Document& document, const EREGION& region);

// Answers whether a position of a measure lies within the region.
bool WithinRegion(const EREGION& region, std::int16_t measure, std::int32_t position);

// Answers "" when no note of layer 1 before is missing from the staff's
// layers at its measure and position afterwards (copies may be added), else
// the first note missing.
std::string FindLostNote(const simhost::Document& after, const StaffBefore& before);

}  // namespace e2e
