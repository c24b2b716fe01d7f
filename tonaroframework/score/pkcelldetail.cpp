/*
 * Implements cell details keyed by the staff and measure of an attached PKCell plus an inci.
 * Loading walks incis upward from 0, rewriting the key each time, and saving a new detail leaves
 * the inci to the host. The frame hold owns a per-layer array and can tell whether an earlier
 * measure ends in another clef; the independent cell detail writes its flag word here.
 */
#include "tonaroframework/score/pkcelldetail.h"

#include <algorithm>

#include "tonaroframework/entries/pknoteentrycell.h"
#include "tonaroframework/score/pkcell.h"
#include "tonaropdk/hkservices.h"

namespace {
// A key number given as -1 asks the host to assign it.
constexpr std::int16_t kAssignInci = -1;
}  // namespace

// ---- Cell details ------------------------------------------------------------

void __PKCellDetail::_SetCellKey(std::int16_t inci) {
  _ClearKey();
  _SetKeyUnsigned16(kStaffOffset, std::uint16_t(_cell->GetStaff()));
  _SetKeyUnsigned16(kMeasureOffset, std::uint16_t(_cell->GetMeasure()));
  _SetKeySigned16(kInciOffset, inci);
}

bool __PKCellDetail::LoadFirst() {
  if (_cell == nullptr) return false;
  _SetCellKey(0);
  return LoadDataBlock();
}

// A cell's details are its incis 0, 1, 2...: the host's next-record walk is not used.
bool __PKCellDetail::LoadNext() {
  const std::int16_t inci = GetInci();
  // Example: at inci 2 this tries inci 3; when no record loads, the key goes back to 2, so GetInci
  // still answers 2.
  _SetKeySigned16(kInciOffset, std::int16_t(inci + 1));
  if (LoadDataBlock()) return true;
  _SetKeySigned16(kInciOffset, inci);
  return false;
}

bool __PKCellDetail::SaveNew() {
  if (_cell == nullptr) return false;
  _SetCellKey(kAssignInci);
  // A detail with no block yet gets the one Allocate answers before the host creates the record.
  if (GetDataBlock() == nullptr) _SetDataBlock(Allocate());
  return _CreateRecord();
}

// ---- Frame holds -------------------------------------------------------------

PKCellFrameHold::PKCellFrameHold()
    : _layerValues(std::size_t(std::max<int>(HK_GetMaxLayers(kTonaroFrameworkVersion), 0)), 0) {
  _SetDataBlock(&_record);
  _PublishLayerArray();
}

PKCellFrameHold::~PKCellFrameHold() = default;

void PKCellFrameHold::_PublishLayerArray() {
  // The record has room for a 32-bit address only; wider builds leave it 0.
  std::uint32_t address = 0;
  if (sizeof(void*) == sizeof(std::uint32_t) && !_layerValues.empty())
    address = std::uint32_t(reinterpret_cast<std::uintptr_t>(_layerValues.data()));
  _record.layerValues = address;
}

std::int16_t PKCellFrameHold::GetLayerValue(int layer) const {
  return (layer >= 0 && layer < GetLayerValueCount()) ? _layerValues[std::size_t(layer)] : 0;
}

bool PKCellFrameHold::CloneMemoryFrom(__PKBaseData* other) {
  auto* hold = dynamic_cast<PKCellFrameHold*>(other);
  if (hold == nullptr || hold->GetLoadedSize() <= 0) return false;
  if (hold != this) {
    _record.clefIndex = hold->_record.clefIndex;
    std::copy(std::begin(hold->_record.host02), std::end(hold->_record.host02), std::begin(_record.host02));
    // Only as many per-layer values as both arrays hold are copied; the rest of this array keeps
    // its values.
    const std::size_t shared = std::min(_layerValues.size(), hold->_layerValues.size());
    std::copy(hold->_layerValues.begin(), hold->_layerValues.begin() + std::ptrdiff_t(shared), _layerValues.begin());
  }
  // The block is pointed back at this object's own record. The record's array address is not
  // copied, so it still names this object's array.
  _SetDataBlock(&_record);
  _SetLoadedSize(kRecordSize);
  return true;
}

bool PKCellFrameHold::CalcClefChange() {
  PKCell* cell = GetCell();
  if (cell == nullptr || cell->GetMeasure() <= 1) return false;
  const std::int16_t clef = GetClefIndex();
  // Declared before the scratch hold, so the hold that points at it is destroyed first; the one
  // cell and the one hold are reused for every measure of the walk.
  PKCell scratchCell(cell->GetMeasure(), cell->GetStaff());
  PKCellFrameHold scratch;
  scratch.SetCell(&scratchCell);
  // Walks back from the previous measure to measure 1, skipping measures without a frame hold; the
  // first measure found ending in another clef answers true.
  for (std::int32_t measure = cell->GetMeasure() - 1; measure >= 1; --measure) {
    scratchCell.SetCell(measure, cell->GetStaff());
    if (!scratch.LoadFirst()) continue;
    PKNoteEntryCell entries(measure, cell->GetStaff());
    entries.SetLayerSelection(PKNoteEntryCell::kSelectAll);
    entries.Load();
    if (entries.GetCount() == 0) {
      if (scratch.GetClefIndex() != clef) return true;
      continue;
    }
    // The clef the measure ends in: the latest change among its entries, in any layer.
    std::int16_t ending = clef;
    std::int32_t at = -1;
    for (int i = 0; i < entries.GetCount(); ++i) {
      PKNoteEntry* entry = entries.GetItemAt(i);
      if (entry == nullptr || entry->GetRecord() == nullptr) continue;
      // Example: with starting clef 0, entries with clef 0 at position 0 and clef 3 at position
      // 512 give ending 3, so the walk answers true.
      if (entry->GetClefIndex() != ending && entry->GetMeasurePos() > at) {
        ending = entry->GetClefIndex();
        at = entry->GetMeasurePos();
      }
    }
    if (ending != clef) return true;
  }
  return false;
}

// ---- Independent cell details --------------------------------------------------

void PKIndependentCellDetail::SetFlags(std::uint16_t mask, bool on) {
  std::uint16_t flags = GetFlags();
  Set16BitFlag(&flags, mask, on);
  _SetWord(kFlagsOffset, flags);
}
