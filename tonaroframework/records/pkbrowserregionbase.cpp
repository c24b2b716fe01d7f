/*
 * Walks a PKMusicRegion cell by cell for concrete browsers. ForEach widens a fresh region to the
 * whole document. ForEachInRegion maps each slot to a staff through the host, using the region's
 * start staff list.
 */
#include "tonaroframework/records/pkbrowserregionbase.h"

#include "tonaroframework/score/pkcell.h"
#include "tonaroframework/score/pkmusicregion.h"
#include "tonaropdk/hkservices.h"

int __PKBrowserRegionBase::ForEach(PKIteratorHandler* handler) {
  PKMusicRegion region(nullptr);
  region.SetFullDocument();
  return ForEachInRegion(handler, &region);
}

int __PKBrowserRegionBase::ForEachInRegion(PKIteratorHandler* handler, PKMusicRegion* region) {
  if (region == nullptr) return 0;
  int visited = 0;
  for (std::int32_t measure = region->GetStartMeasure(); measure <= region->GetEndMeasure(); ++measure)
    for (std::int32_t slot = region->GetStartSlot(); slot <= region->GetEndSlot(); ++slot) {
      const std::int16_t staff =
          HK_SlotToInst(std::int16_t(slot), region->GetStartStaffList(), kTonaroFrameworkVersion);
      PKCell cell(measure, staff);
      // A refusal ends the walk at once: refused on the third cell, the answer is 2.
      if (!RegionIterateCellHandler(&cell, handler, region)) return visited;
      ++visited;
    }
  return visited;
}
