/*
 * Keeps stored layer entries per staff in a map, each staff holding a vector of cells indexed by
 * measure minus one, and each cell a vector of layers sorted by layer index. CellAt maps a place
 * to its cell, and Find scans that cell. Set inserts, replaces or erases a layer while keeping the
 * sort order, so ForEach can walk the layers in place order.
 */
#include "simhost/layerstore.h"

#include <algorithm>
#include <cstddef>

namespace simhost {
namespace {

constexpr std::size_t kLayersReservedPerCell = 4;

}  // namespace

const LayerStore::Cell* LayerStore::CellAt(const LayerPlace& place) const {
  // Measures count from 1, so measure 3 is index 2, and 0 or below has no cell.
  if (place.measure < 1) return nullptr;
  auto staff = _staves.find(place.staff);
  // A measure past the staff's last kept cell has nothing stored.
  if (staff == _staves.end() || std::size_t(place.measure) > staff->second.size()) return nullptr;
  return &staff->second[std::size_t(place.measure) - 1];
}

const std::vector<EXENTRY>* LayerStore::Find(const LayerPlace& place) const {
  const Cell* cell = CellAt(place);
  if (cell == nullptr) return nullptr;
  for (const StoredLayer& stored : *cell)
    if (stored.layer == place.layer) return &stored.entries;
  return nullptr;
}

std::vector<EXENTRY>* LayerStore::Find(const LayerPlace& place) {
  return const_cast<std::vector<EXENTRY>*>(static_cast<const LayerStore*>(this)->Find(place));
}

bool LayerStore::Set(const LayerPlace& place, std::vector<EXENTRY> entries) {
  if (place.measure < 1) return false;
  // Clearing a layer in a cell never kept returns early, so no staff or cells are created.
  if (entries.empty() && CellAt(place) == nullptr) return true;
  StaffCells& cells = _staves[place.staff];
  // Growing fills the skipped measures with empty cells.
  if (std::size_t(place.measure) > cells.size()) cells.resize(std::size_t(place.measure));
  Cell& cell = cells[std::size_t(place.measure) - 1];
  // With layers {0, 2} stored, layer 1 lands at offset 1, which keeps the cell sorted.
  auto at = std::lower_bound(cell.begin(), cell.end(), place.layer,
                             [](const StoredLayer& stored, std::int16_t layer) { return stored.layer < layer; });
  const bool stored = at != cell.end() && at->layer == place.layer;
  if (entries.empty()) {
    if (stored) cell.erase(at);
  } else if (stored) {
    at->entries = std::move(entries);
  } else {
    // A cell that gets a second layer mostly gets a few more: it grows once.
    // Reserving moves the layers, so the place is taken again as an offset.
    const std::ptrdiff_t offset = at - cell.begin();
    if (cell.size() == 1) cell.reserve(kLayersReservedPerCell);
    cell.insert(cell.begin() + offset, StoredLayer{place.layer, std::move(entries)});
  }
  return true;
}

}  // namespace simhost
