// The region's questions that need the score's record classes (measures,
// staves, cells); the rest of the region is in pkmusicregion.cpp.
#include "tonaroframework/foundation/pkiteratorhandler.h"
#include "tonaroframework/score/pkcell.h"
#include "tonaroframework/score/pkmeasure.h"
#include "tonaroframework/score/pkmusicregion.h"
#include "tonaroframework/score/pkstaff.h"
#include "tonaropdk/hkservices.h"

bool PKMusicRegion::IsLastEndMeasure() const {
  PKMeasure measure;
  if (!measure.Load(std::uint16_t(_region.endMeasure))) return false;
  return !measure.Load(std::uint16_t(std::int16_t(_region.endMeasure + 1)));
}

bool PKMusicRegion::IsFullDocumentWidth() const {
  return !IsPartial() && _region.startMeasure == 1 && IsLastEndMeasure();
}

int PKMusicRegion::ForEachStaff(PKIteratorHandler* handler) {
  if (handler == nullptr) return 0;
  int handed = 0;
  for (std::int32_t slot = _region.startSlot; slot <= _region.endSlot; ++slot) {
    PKStaff staff;
    // A staff record that does not load is still handed over, empty.
    staff.Load(std::uint16_t(HK_SlotToInst(std::int16_t(slot), _region.startStaffList, kTonaroFrameworkVersion)));
    ++handed;
    if (!handler->Iterate(&staff)) break;
  }
  return handed;
}

bool PKMusicRegion::IsCellPosWithin(PKCell* cell, std::int32_t position) const {
  if (cell == nullptr) return false;
  return IsStaffIncluded(std::int16_t(cell->GetStaff())) && IsMeasurePosWithin(cell->GetMeasure(), position);
}
