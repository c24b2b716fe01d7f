// The region browsers: each visits everything of one kind inside a music
// region (entries, tuplets, chord symbols, expressions, MIDI expressions),
// cell by cell, handing each to the handler's Iterate until it answers false.
// They differ only in what they load for a cell and how they decide that a
// thing lies inside the region. A null handler stops the walk at once.
#pragma once

#include <cstdint>

#include "tonaroframework/records/pkbrowserregionbase.h"

class PKCell;
class PKIteratorHandler;
class PKMusicRegion;

// Entries of the cells' loaded layers, in the cell's order, with a second
// pass; the cells are saved when the handler asks for it.
class PKBrowserNoteEntries : public __PKBrowserRegionBase {
 public:
  // Region browsers do not search: always null, the handler not called.
  __PKBase* FindFirst(PKIteratorHandler*) override { return nullptr; }
  // Visits the cell's entries inside the region; answers the first pass's result.
  bool RegionIterateCellHandler(PKCell* cell, PKIteratorHandler* handler, PKMusicRegion* region) override;

  // Whether entries of duration 0 are deleted before a cell is saved.
  bool GetDeleteNullEntries() const { return _deleteNullEntries; }
  void SetDeleteNullEntries(bool on) { _deleteNullEntries = on; }
  // Which layers each cell loads (the entry cell's layer selections; 0: the shown layers).
  std::int32_t GetLayerSelection() const { return _layerSelection; }
  void SetLayerSelection(std::int32_t selection) { _layerSelection = selection; }

 private:
  bool _deleteNullEntries = false;
  std::int32_t _layerSelection = 0;
};

// Tuplets starting at an entry of the cells' shown layers inside the region,
// each entry's incis in order; one work tuplet, reloaded for each.
class PKBrowserTuplets : public __PKBrowserRegionBase {
 public:
  __PKBase* FindFirst(PKIteratorHandler*) override { return nullptr; }
  bool RegionIterateCellHandler(PKCell* cell, PKIteratorHandler* handler, PKMusicRegion* region) override;
};

// Chord symbols of the cells at positions inside the region; one work chord, reloaded for each.
class PKBrowserChords : public __PKBrowserRegionBase {
 public:
  __PKBase* FindFirst(PKIteratorHandler*) override { return nullptr; }
  bool RegionIterateCellHandler(PKCell* cell, PKIteratorHandler* handler, PKMusicRegion* region) override;
};

// Expressions showing on the cells' staves at positions inside the region.
class PKBrowserExpressions : public __PKBrowserRegionBase {
 public:
  __PKBase* FindFirst(PKIteratorHandler*) override { return nullptr; }
  bool RegionIterateCellHandler(PKCell* cell, PKIteratorHandler* handler, PKMusicRegion* region) override;
};

// MIDI expressions of the cells at positions inside the region; one work object, reloaded for each.
class PKBrowserMidiExpressions : public __PKBrowserRegionBase {
 public:
  __PKBase* FindFirst(PKIteratorHandler*) override { return nullptr; }
  bool RegionIterateCellHandler(PKCell* cell, PKIteratorHandler* handler, PKMusicRegion* region) override;
};
