// Browsers over a region cell by cell: measure by measure, and within a
// measure slot by slot, each cell handed to RegionIterateCellHandler, which
// the concrete region browsers supply.
#pragma once

#include "tonaroframework/records/pkbrowserbase.h"

class PKCell;
class PKIteratorHandler;
class PKMusicRegion;

class __PKBrowserRegionBase : public __PKBrowserBase {
 public:
  // Walks every cell of the document (ForEachInRegion over the whole document);
  // answers the number of cells visited.
  int ForEach(PKIteratorHandler* handler) override;
  // Visits one cell of the region for the handler; false stops the walk.
  virtual bool RegionIterateCellHandler(PKCell* cell, PKIteratorHandler* handler, PKMusicRegion* region) = 0;

  // Walks the region's cells, measure by measure and within a measure slot by
  // slot, until RegionIterateCellHandler answers false; answers the number of
  // cells visited, the refused one not counted (0 without a region).
  int ForEachInRegion(PKIteratorHandler* handler, PKMusicRegion* region);
};
