// The stored entries of every cell layer of a document. A layer is found by
// its place in constant time (staff, then measure by index, then among the
// few layers of the cell), and the stored layers are walked in place order:
// staff, measure, layer. A layer whose entries are empty is not stored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "tonaropdk/exentry.h"

namespace simhost {

// A cell layer's place: staff (instrument) number, measure from 1, layer index from 0.
struct LayerPlace {
  std::int16_t staff = 0;
  std::int16_t measure = 0;
  std::int16_t layer = 0;

  bool operator<(const LayerPlace& other) const {
    if (staff != other.staff) return staff < other.staff;
    if (measure != other.measure) return measure < other.measure;
    return layer < other.layer;
  }
  bool operator==(const LayerPlace& other) const {
    return staff == other.staff && measure == other.measure && layer == other.layer;
  }
};

class LayerStore {
 public:
  // Answers the entries stored at `place`, or null when none are.
  const std::vector<EXENTRY>* Find(const LayerPlace& place) const;
  std::vector<EXENTRY>* Find(const LayerPlace& place);
  // Stores `entries` at `place`, in place of what was there; empty entries
  // remove the layer. False, and nothing stored, for a measure below 1.
  bool Set(const LayerPlace& place, std::vector<EXENTRY> entries);

  // Calls visit(place, entries) for every stored layer, in place order. The
  // entries may be changed but not emptied.
  template <typename Visit>
  void ForEach(Visit visit) {
    for (auto& staff : _staves)
      for (std::size_t m = 0; m < staff.second.size(); ++m)
        for (StoredLayer& stored : staff.second[m])
          visit(LayerPlace{staff.first, MeasureAt(m), stored.layer}, stored.entries);
  }
  template <typename Visit>
  void ForEach(Visit visit) const {
    for (const auto& staff : _staves)
      for (std::size_t m = 0; m < staff.second.size(); ++m)
        for (const StoredLayer& stored : staff.second[m])
          visit(LayerPlace{staff.first, MeasureAt(m), stored.layer}, stored.entries);
  }

 private:
  struct StoredLayer {
    std::int16_t layer;
    std::vector<EXENTRY> entries;
  };
  // The stored layers of one cell, by layer index.
  using Cell = std::vector<StoredLayer>;
  // A staff's cells by measure, measure 1 first.
  using StaffCells = std::vector<Cell>;

  static std::int16_t MeasureAt(std::size_t index) { return std::int16_t(index + 1); }
  // Answers the cell of the place's staff and measure, or null when none is kept.
  const Cell* CellAt(const LayerPlace& place) const;

  std::map<std::int16_t, StaffCells> _staves;
};

}  // namespace simhost
