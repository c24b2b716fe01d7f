// The walk of a command of the plug-in family over the staves of the
// selected region.
#pragma once

#include <cstdint>

#include "tonaropdk/eregion.h"
#include "tonaropdk/hkservices.h"
#include "tonaroframework/score/pkmusicregion.h"

// Calls `process(staff)` with the instrument number of each slot of the
// region, from its start slot up to its end slot; the end slot is read again
// before each step, as the region may change.
template <class Process>
void ZKForEachRegionStaff(PKMusicRegion* region, Process process) {
  EREGION selection;
  region->GetZorvanRegion(&selection);
  for (std::int16_t slot = selection.startSlot;; ++slot) {
    region->GetZorvanRegion(&selection);
    if (slot > selection.endSlot) break;
    process(HK_SlotToInst(slot, selection.startStaffList, kTonaroFrameworkVersion));
    if (slot == INT16_MAX) break;
  }
}
