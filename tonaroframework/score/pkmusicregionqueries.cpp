// The region's questions that need the score's record classes (measures,
// staves, cells); the rest of the region is in pkmusicregion.cpp.
#include "tonaroframework/score/pkmeasure.h"
#include "tonaroframework/score/pkmusicregion.h"

bool PKMusicRegion::IsLastEndMeasure() const {
  PKMeasure measure;
  if (!measure.Load(std::uint16_t(_region.endMeasure))) return false;
  return !measure.Load(std::uint16_t(std::int16_t(_region.endMeasure + 1)));
}

bool PKMusicRegion::IsFullDocumentWidth() const {
  return !IsPartial() && _region.startMeasure == 1 && IsLastEndMeasure();
}
