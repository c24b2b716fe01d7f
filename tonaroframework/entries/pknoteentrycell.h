// The entries of one staff in one measure, in every layer a layer selection
// names: one entry frame per layer, presented as one list grouped by layer
// (previous and next links run within a layer). The cell owns its frames and
// its entry objects.
#pragma once

#include <cstdint>

#include "tonaroframework/entries/pknoteentrycollection.h"
#include "tonaropdk/extgf.h"

class PKMusicRegion;

class PKNoteEntryCell : public __PKNoteEntryCollection {
 public:
  // Frame slots: layer indices 0 to 19.
  static constexpr int kMaxFrames = 20;
  // Layer selections other than the masks: none, the hidden, all, the shown;
  // 1 to 4 select one layer; other values are a mask of 0x0100 << layer index.
  static constexpr std::int32_t kSelectNone = -3;
  static constexpr std::int32_t kSelectHidden = -2;
  static constexpr std::int32_t kSelectAll = -1;
  static constexpr std::int32_t kSelectShown = 0;

  // Names staff `staff` (instrument number) in `measure`: no frames, layer selection 0, no entries.
  PKNoteEntryCell(std::int32_t measure, std::int32_t staff);
  // Destroys the entries and frees every frame still held.
  ~PKNoteEntryCell() override;
  PKNoteEntryCell(const PKNoteEntryCell&) = delete;
  PKNoteEntryCell& operator=(const PKNoteEntryCell&) = delete;

  // Answers "PKNoteEntryCell".
  const char* ClassName() override { return "PKNoteEntryCell"; }

  std::int32_t GetMeasure() const { return _measure; }
  std::int32_t GetStaff() const { return _staff; }
  std::int32_t GetLayerSelection() const { return _layerSelection; }
  // Sets which layers the next Load loads (values above).
  void SetLayerSelection(std::int32_t selection) { _layerSelection = selection; }
  // Answers whether the layer selection takes layer index `layer` (asks the host
  // whether the layer is shown for selections 0 and -2).
  bool IsLayerSelected(int layer) const;
  // Answers the frame of layer index `layer`, or null.
  EXTGF2005a* GetFrame(int layer) const;

  // Loads the frame of every selected layer and builds the entries; false,
  // holding no entries and no frames, when a selected layer cannot be loaded.
  bool Load();
  // Offers every loaded frame to the host; true when every save succeeded.
  // The frames are not reloaded: new entries keep entry number 0 in memory.
  bool Save();
  // Rebuilds the entry objects from the frames, layer by layer.
  void _SetupEntries();
  // Deletes every entry of duration 0, from the last entry back; false at an
  // entry without record or entry number, keeping the deletions made so far.
  bool DeleteAllNullEntries();
  // Appends `count` blank entries at the end of a loaded layer (number from 1)
  // and answers the first of them; null for a layer number outside 1 to the
  // host's layer count, a layer without frame, a count below 1 or a refusal.
  PKNoteEntry* AppendEntriesInLayer(int layerNumber, int count);
  // Answers entry `index` unless it lies before the region's start (in its
  // start measure) or after its end (in its end measure); null then or out of range.
  PKNoteEntry* GetRegionItemAt(int index, PKMusicRegion* region);
  // Answers the earliest entry whose measure position is closest to
  // `position`; null when there is none or every distance is 20000 or more.
  PKNoteEntry* FindClosestPos(std::int32_t position);

 private:
  // Destroys the entries and frees every frame held.
  void _Release();

  EXTGF2005a* _frames[kMaxFrames] = {};
  std::int32_t _measure;
  std::int32_t _staff;
  std::int32_t _layerSelection = 0;
};
