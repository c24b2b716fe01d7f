// Places the voices of a part on staves and layers, measure by measure. In
// each measure a voice belongs to the staff that shows most of its events
// there, so that a staff showing two voices in a measure holds two layers in
// that measure, wherever else those voices go. On a staff, a voice keeps the
// same layer in every measure where it can: its rank among the voices that
// ever belong to that staff.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "musicxml/score/mxscore.h"

namespace musicxml {

// Layers a staff of the host has; a voice ranked further down takes a free layer of its measure.
constexpr std::int32_t kLayersPerStaff = 4;

class MxVoiceLayout {
 public:
  // Sets `staff` and `layer` of every event of the part and its `layerVoices`;
  // never fails (a staff may need more layers in a measure than the host has:
  // the import checks that).
  static void Assign(MxPart* part);

  // Answers, per voice of the part, the staff that shows most of its events
  // (rests and chords count one each, grace notes only in a voice of nothing
  // else), the lower staff on a tie.
  static std::map<std::int32_t, std::int32_t> PartHomes(const MxPart& part);

  // Answers, per voice of one measure, the staff that shows most of its events
  // there; on a tie its home in the whole part when that is among the tied
  // staves, else the lower one.
  static std::map<std::int32_t, std::int32_t> MeasureHomes(const MxMeasure& measure,
                                                           const std::map<std::int32_t, std::int32_t>& partHomes);

 private:
  static void AssignLayers(const std::vector<std::vector<std::int32_t>>& staffVoices, MxMeasure* measure);
};

}  // namespace musicxml
