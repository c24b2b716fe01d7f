/*
 * Loads one staff's measure from the host, one frame per selected layer, and keeps entry objects
 * that view the records inside those frames. Load releases the earlier frames and entries first,
 * fills the slots and then calls _SetupEntries, which rebuilds the entry list layer by layer. Any
 * step that makes the host insert or delete records is followed by _SetupEntries, because the
 * views point into frame memory. _Release, also run by the destructor, clears the entries before
 * freeing the frames they view.
 */
#include "tonaroframework/entries/pknoteentrycell.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "tonaroframework/score/pkmusicregion.h"
#include "tonaropdk/hkservices.h"

namespace {

constexpr std::uint32_t kVersion = kTonaroFrameworkVersion;
// A cell's frames are loaded as for showing and editing.
constexpr std::int16_t kPlainLoad = 1;
// Distances at or beyond this never make an entry the closest.
constexpr std::int32_t kFarthest = 20000;

// Slots at or above either the host's layer count or kMaxFrames are never loaded; for example, a
// host with 4 layers uses slots 0 to 3.
int UsedSlots() { return std::min<int>(HK_GetMaxLayers(kVersion), PKNoteEntryCell::kMaxFrames); }

}  // namespace

PKNoteEntryCell::PKNoteEntryCell(std::int32_t measure, std::int32_t staff) : _measure(measure), _staff(staff) {}

PKNoteEntryCell::~PKNoteEntryCell() { _Release(); }

void PKNoteEntryCell::_Release() {
  ClearAll();
  // Every slot, not only those below the host's layer count: the count may
  // have changed since the frames were loaded, and each frame is freed once.
  for (EXTGF2005a*& frame : _frames) {
    if (frame != nullptr) HK_FreeTGF(frame, kVersion);
    frame = nullptr;
  }
}

EXTGF2005a* PKNoteEntryCell::GetFrame(int layer) const {
  return (layer >= 0 && layer < kMaxFrames) ? _frames[layer] : nullptr;
}

bool PKNoteEntryCell::IsLayerSelected(int layer) const {
  switch (_layerSelection) {
    case kSelectNone: return false;
    case kSelectHidden: return HK_GetShowLayer(std::int16_t(layer), kVersion) == 0;
    case kSelectAll: return true;
    case kSelectShown: return HK_GetShowLayer(std::int16_t(layer), kVersion) != 0;
    // Values 1 to 4 name one layer, counting from 1: selection 3 takes layer index 2.
    case 1:
    case 2:
    case 3:
    case 4: return layer == _layerSelection - 1;
    // Any other value is a mask, so 0x0200 takes layer index 1; only indices 0 to 3 can be taken
    // this way.
    default: return layer >= 0 && layer < 4 && (_layerSelection & (0x0100 << layer)) != 0;
  }
}

bool PKNoteEntryCell::Load() {
  _Release();
  // The frames are loaded by slot, so the staff's instrument number is converted first.
  const std::int16_t slot = HK_InstToSlot(std::int16_t(_staff), 0, kVersion);
  for (int i = 0; i < UsedSlots(); ++i) {
    if (!IsLayerSelected(i)) continue;
    _frames[i] = HK_LoadTGF(0, slot, std::int16_t(_measure), std::int16_t(i), kPlainLoad, kVersion);
    // One failed layer drops every frame loaded so far, so the cell never holds a partial set.
    if (_frames[i] == nullptr) {
      _Release();
      return false;
    }
  }
  _SetupEntries();
  return true;
}

void PKNoteEntryCell::_SetupEntries() {
  ClearAll();
  for (int i = 0; i < UsedSlots(); ++i)
    if (_frames[i] != nullptr) _AppendFrameEntries(_frames[i], nullptr);
}

bool PKNoteEntryCell::Save() {
  bool saved = true;
  for (EXTGF2005a* frame : _frames)
    if (frame != nullptr && HK_SaveTGF(frame, kVersion) == 0) saved = false;
  return saved;
}

bool PKNoteEntryCell::DeleteAllNullEntries() {
  // Walking from the last entry back keeps the positions of the entries not yet visited the same
  // after a deletion and rebuild.
  for (int i = GetCount() - 1; i >= 0; --i) {
    PKNoteEntry* entry = GetItemAt(i);
    if (entry == nullptr || entry->GetRecord() == nullptr || entry->GetEntryNumber() == 0) return false;
    if (entry->GetDuration() != 0) continue;
    const int index = entry->_CalcTGFIndex();
    if (index < 0) return false;
    HK_DeleteEXENTRY(entry->GetFrame(), std::int16_t(index), 1, kVersion);
    ClearItemAt(i);
    // The host may have moved the frame's records: every view is rebuilt.
    _SetupEntries();
  }
  return true;
}

PKNoteEntry* PKNoteEntryCell::AppendEntriesInLayer(int layerNumber, int count) {
  if (count <= 0 || count > std::numeric_limits<std::int16_t>::max() || layerNumber < 1 ||
      layerNumber > HK_GetMaxLayers(kVersion) || layerNumber > kMaxFrames)
    return nullptr;
  EXTGF2005a* frame = _frames[layerNumber - 1];
  if (frame == nullptr) return nullptr;
  // A frame without an entry array counts as empty, and the new entries go after the existing
  // ones.
  const int existing = frame->entries == nullptr ? 0 : std::max<int>(frame->entryCount, 0);
  if (HK_InsertEXENTRY(frame, std::int16_t(existing), std::int16_t(count), kVersion) == 0) return nullptr;
  _SetupEntries();
  // After the rebuild, this layer's entry at position `existing` is the first new one: with 3
  // existing entries, the layer's fourth entry is answered.
  int seen = 0;
  for (int i = 0; i < GetCount(); ++i) {
    PKNoteEntry* entry = GetItemAt(i);
    if (entry == nullptr || entry->GetFrame() == nullptr || entry->GetFrame()->layer != layerNumber - 1) continue;
    if (seen++ == existing) return entry;
  }
  return nullptr;
}

PKNoteEntry* PKNoteEntryCell::GetRegionItemAt(int index, PKMusicRegion* region) {
  PKNoteEntry* entry = GetItemAt(index);
  if (entry == nullptr || region == nullptr || entry->GetRecord() == nullptr) return nullptr;
  // Only the region's first and last measures clip by position; a cell in a measure between them
  // answers every entry.
  const bool beforeStart = _measure == region->GetStartMeasure() && entry->GetMeasurePos() < region->GetStartPos();
  const bool afterEnd = _measure == region->GetEndMeasure() && entry->GetMeasurePos() > region->GetEndPos();
  return (beforeStart || afterEnd) ? nullptr : entry;
}

PKNoteEntry* PKNoteEntryCell::FindClosestPos(std::int32_t position) {
  PKNoteEntry* closest = nullptr;
  // Starting at kFarthest means a distance of 20000 or more never wins. Strict < keeps the
  // earliest of equal distances, and the 64-bit difference cannot overflow.
  std::int64_t best = kFarthest;
  for (int i = 0; i < GetCount(); ++i) {
    PKNoteEntry* entry = GetItemAt(i);
    if (entry == nullptr || entry->GetRecord() == nullptr) continue;
    const std::int64_t distance = std::abs(std::int64_t(entry->GetMeasurePos()) - position);
    if (distance < best) {
      best = distance;
      closest = entry;
    }
  }
  return closest;
}
