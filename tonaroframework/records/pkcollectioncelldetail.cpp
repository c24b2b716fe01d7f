/*
 * Fills a collection with clones of cell details, using one working object made from
 * CreateElement. For each cell, that object is pointed at the cell, loads its records one by one,
 * and each loaded record is cloned into the collection. LoadAll pairs every loaded measure with
 * every loaded staff, and LoadAllForCell takes one cell. The region loaders take the region's
 * slots, each mapped to a staff by the host, with measures inside each slot. Every loader clears
 * the collection first and answers whether anything was added; the no-inci variant adds at most
 * the first detail of each cell.
 */
#include "tonaroframework/records/pkcollectioncelldetail.h"

#include <memory>

#include "tonaroframework/score/pkcell.h"
#include "tonaroframework/score/pkcelldetail.h"
#include "tonaroframework/score/pkmeasure.h"
#include "tonaroframework/score/pkmusicregion.h"
#include "tonaroframework/score/pkstaff.h"
#include "tonaropdk/hkservices.h"

void __PKCollectionCellDetail::_AddDetailsOfCell(__PKCellDetail* working, PKCell* cell) {
  working->SetCell(cell);
  for (bool loaded = working->LoadFirst(); loaded; loaded = working->LoadNext()) _AddCloneWithRoomToGrow(working);
  // The working object lets go of the cell once its details are cloned, since callers reuse or
  // discard that cell.
  working->SetCell(nullptr);
}

void __PKCollectionCellDetail::_AddCloneWithRoomToGrow(__PKCellDetail* working) {
  // A region or a document has many details: making room for as many again as
  // are held, rather than ten more, keeps a long load linear in its details.
  if (GetCount() == GetCapacity()) _RequireElement(GetCount());
  _AddClone(working);
}

template <class Load>
bool __PKCollectionCellDetail::_LoadRegion(PKMusicRegion* region, Load load) {
  ClearAll();
  if (region == nullptr) return false;
  std::unique_ptr<__PKCellDetail> working = _CreateWorking(CreateElement());
  if (working == nullptr) return false;
  // One PKCell is reused for every slot and measure, reset with SetCell before each load.
  PKCell cell(0, 0);
  for (std::int32_t slot = region->GetStartSlot(); slot <= region->GetEndSlot(); ++slot) {
    const std::int16_t staff = HK_SlotToInst(std::int16_t(slot), region->GetStartStaffList(), kTonaroFrameworkVersion);
    for (std::int32_t measure = region->GetStartMeasure(); measure <= region->GetEndMeasure(); ++measure) {
      cell.SetCell(measure, staff);
      load(working.get(), &cell);
    }
  }
  return GetCount() > 0;
}

bool __PKCollectionCellDetail::LoadAll() {
  ClearAll();
  std::unique_ptr<__PKCellDetail> working = _CreateWorking(CreateElement());
  if (working == nullptr) return false;
  PKStaves staves;
  PKMeasures measures;
  staves.LoadAll();
  measures.LoadAll();
  PKCell cell(0, 0);
  for (int m = 0; m < measures.GetCount(); ++m) {
    // Cells use the item numbers of the loaded measures and staves, not loop positions, so gaps in
    // numbering are kept.
    const std::uint16_t measure = static_cast<PKMeasure*>(measures.GetElementAt(m))->GetItemNo();
    for (int s = 0; s < staves.GetCount(); ++s) {
      cell.SetCell(measure, static_cast<PKStaff*>(staves.GetElementAt(s))->GetItemNo());
      _AddDetailsOfCell(working.get(), &cell);
    }
  }
  return GetCount() > 0;
}

bool __PKCollectionCellDetail::LoadAllForCell(PKCell* cell) {
  ClearAll();
  if (cell == nullptr) return false;
  std::unique_ptr<__PKCellDetail> working = _CreateWorking(CreateElement());
  if (working == nullptr) return false;
  _AddDetailsOfCell(working.get(), cell);
  return GetCount() > 0;
}

bool __PKCollectionCellDetail::LoadAllInRegion(PKMusicRegion* region) {
  return _LoadRegion(region, [this](__PKCellDetail* working, PKCell* cell) { _AddDetailsOfCell(working, cell); });
}

bool __PKCollectionNoInciCellDetail::LoadAllInRegion(PKMusicRegion* region) {
  return _LoadRegion(region, [this](__PKCellDetail* working, PKCell* cell) {
    working->SetCell(cell);
    // Only the first detail of each cell is cloned; LoadNext is never called here.
    if (working->LoadFirst()) _AddCloneWithRoomToGrow(working);
    working->SetCell(nullptr);
  });
}
