// Collections of cell details: the details of one cell, of every cell of a
// region, or of every cell of the document, each loaded with one working
// object attached to a short-lived cell. Region loads go staff by staff (all
// measures of a slot before the next slot); the document load goes measure by
// measure (all staves of a measure before the next measure).
#pragma once

#include "tonaroframework/records/pkcollectiondata.h"
#include "tonaroframework/score/pkcelldetail.h"

class PKCell;
class PKMusicRegion;

class __PKCollectionCellDetail : public __PKCollectionDetail {
 public:
  const char* ClassName() override { return "__PKCollectionCellDetail"; }
  __PKCellDetail* CreateElement() override = 0;
  // Replaces the elements by the details of every cell of the document,
  // measure by measure and staff by staff; answers whether any loaded.
  bool LoadAll() override;
  // Replaces the elements by the cell's details, inci 0 on; answers whether
  // any loaded (false, the collection emptied, without a cell).
  virtual bool LoadAllForCell(PKCell* cell);

  // Replaces the elements by the details of the region's cells, slot by slot
  // and within a slot measure by measure; answers whether any loaded (false,
  // the collection emptied, without a region).
  bool LoadAllInRegion(PKMusicRegion* region);

 protected:
  // Adds clones of the cell's details, inci 0 on, loaded with `working`.
  void _AddDetailsOfCell(__PKCellDetail* working, PKCell* cell);
  // Adds a clone of the working object, the array growing with the count.
  void _AddCloneWithRoomToGrow(__PKCellDetail* working);
  // Runs `load(working, cell)` for every cell of the region, slot by slot.
  template <class Load>
  bool _LoadRegion(PKMusicRegion* region, Load load);
};

// Cell details of which a cell has at most one: a region load takes one per
// cell.
class __PKCollectionNoInciCellDetail : public __PKCollectionCellDetail {
 public:
  __PKNoInciCellDetail* CreateElement() override = 0;

  // Replaces the elements by the detail of each of the region's cells that
  // has one, slot by slot; answers whether any loaded.
  bool LoadAllInRegion(PKMusicRegion* region);
};
