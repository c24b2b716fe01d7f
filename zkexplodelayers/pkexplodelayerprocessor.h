// The "Explode Layers" command: spreads the chords of layer 1 over new layers
// on every eligible staff of the selected region.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "tonaroframework/foundation/pkbase.h"

class PKExplodeStaffUndo;
class PKMusicRegion;
class PKNoteEntry;
class PKNoteEntryLayer;

class PKExplodeLayerProcessor : public __PKBase {
 public:
  // The processor works on `region`, which it does not own.
  explicit PKExplodeLayerProcessor(PKMusicRegion* region);

  // Processes every staff of the region; answers true.
  bool SplitChord();
  // The check made before the staves are walked; accepts every region.
  bool VerifyRegion();
  // Processes one staff, given by its instrument number; a staff that does
  // not qualify, or that the host cannot serve completely, is left untouched.
  // With the where-possible option, a staff that does not qualify over the
  // whole selection has each of its passages processed on its own.
  void ProcessStaff(std::int16_t staff);
  // Answers the largest note count of a note entry of the source layer, 0 without one.
  std::int32_t ScanLargestChord();
  // Gives each entry of a new layer its note or rest, taken from the source layer.
  void AdjustLayerNotes(PKNoteEntryLayer* layer);
  // Completes a new layer: its notes (unless the staff's new layers were all
  // given theirs at once), its first save, the tuplets of layer 1, and the
  // entries outside the region; answers false when the first save failed.
  bool PostProcessLayer(PKNoteEntryLayer* layer);
  // Makes every rest of the layer movable and places it on the middle line of
  // its staff, the filler rests outside the region four steps above the top
  // line; note entries are left as they are.
  void CenterRests(PKNoteEntryLayer* layer);
  // Reads the three options from the shared settings file.
  void LoadUserOptions();

  bool GetDuplicateUnisons() const { return _duplicateUnisons; }
  bool GetCenterRests() const { return _centerRests; }
  bool GetWherePossible() const { return _wherePossible; }

 private:
  // What processing the staff over the region's measures came to.
  enum class _RangeOutcome {
    kDone,                // exploded, or put back after a refused call
    kLeftAlone,           // left alone for a reason passages do not change
    kPassagesMayQualify,  // left alone: another layer holds music, or a chord is too large
  };
  // An entry-attached smart shape of layer 1.
  struct _ShapeStart {
    std::uint16_t shape;        // shape number
    std::int32_t startEntry;    // entry number of the shape's start
    std::int32_t endEntry;      // entry number of its end
  };
  // A run of measures of the selection, both ends included.
  struct _Passage {
    std::int16_t startMeasure;
    std::int16_t endMeasure;
  };
  // Explodes the staff over the region as the command does for a selection.
  _RangeOutcome _ExplodeRange(std::int16_t staff, std::int16_t layerCount);
  // Answers the staff's passages within the region: the longest runs of
  // measures where layer 1 holds entries, every other layer (shown or not)
  // is empty and no chord has more than four notes; none when a layer cannot
  // be loaded completely.
  std::vector<_Passage> _FindPassages(std::int16_t staff, std::int16_t layerCount);
  // Loads the staff's layers of index 1 and up into `layers` (slot i holds
  // layer index i, slot 0 none) and answers whether they are empty in every
  // measure of the range, whether the host shows them or not; false when a
  // frame cannot be loaded.
  bool _LoadOtherLayersEmpty(std::int16_t staff, std::int16_t layerCount, std::int16_t startMeasure,
                             std::int16_t endMeasure, std::vector<std::unique_ptr<PKNoteEntryLayer>>* layers);
  // Answers whether completing the new layers changes them after their first
  // save (filler rests, carried tuplets, articulations or smart shapes,
  // centred rests); when it does not, that save already wrote them as they end.
  bool _NewLayersChangeAfterFirstSave() const;
  // Decides once for every entry of the source layer whether it lies within
  // the region, so that every layer sees the same answer, and notes which
  // entries' copies need completing; answers whether any entry lies within.
  bool _FindSourceEntriesInRegion(std::int16_t staff);
  // Answers whether every entry of the layer knows it lies on `staff`.
  static bool _AllOnStaff(PKNoteEntryLayer* layer, std::int16_t staff);
  // Copies the articulations of source entry `source` to `target`; false when
  // the host refused a read or a save.
  bool _CarryArticulations(PKNoteEntry* source, PKNoteEntry* target);
  // Answers whether a list of `count` records of `Record` read for `owner`
  // really ends there: the host answers a refused read as it answers a
  // missing record, so the record after the last is asked for once more.
  template <class Record, class Owner>
  static bool _ConfirmedEnd(Owner owner, int count) {
    Record next;
    return !next.Load(owner, std::int16_t(count));
  }
  // Answers whether source entry `index` lies within the region.
  bool _IsSourceEntryInRegion(std::int32_t index) const;
  // Gives the entries of every new layer of `layers` (slot k holds layer
  // index k, slot 0 none) their notes in one pass over the source layer; at
  // each entry the highest layer first, as AdjustLayerNotes on each layer
  // from the highest down does.
  void _AdjustNewLayersNotes(const std::vector<std::unique_ptr<PKNoteEntryLayer>>& layers);
  // Gives one entry of new layer `layerIndex` its note, or a rest, from the
  // source entry at the same index within the region.
  void _GiveNote(PKNoteEntry* source, PKNoteEntry* target, std::int32_t layerIndex);
  // Sets the mark of a rest made outside the region.
  static void _MarkFillerRest(PKNoteEntry* entry);
  // Gives the new layer copies of the entry-attached smart shapes that start
  // at source entry `index`, between the new entries at the same indexes;
  // false when the host refused a read or a save.
  bool _CarrySmartShapes(PKNoteEntryLayer* layer, std::int32_t index);
  // Answers the entry-attached shapes named by the measure marks of
  // `measure`, read on first use for the staff; null when the host refused a read.
  const std::vector<_ShapeStart>* _ReadMeasureShapes(std::uint16_t measure);
  // Answers the index of the first source entry with that entry number, or -1.
  std::int32_t _FindSourceEntry(std::int32_t entryNumber);
  // Answers whether the option's key is set to exactly "1" in the options file.
  static bool _ReadOption(const char* key);

  bool _duplicateUnisons = false;
  bool _centerRests = false;
  bool _wherePossible = false;
  PKMusicRegion* _region = nullptr;
  PKNoteEntryLayer* _sourceLayer = nullptr;
  // Whether the new layers of the staff being processed have their notes already.
  bool _newLayersHaveNotes = false;
  // What puts the staff being processed back after a refused call; set inside ProcessStaff.
  PKExplodeStaffUndo* _undo = nullptr;
  std::vector<bool> _sourceInRegion;
  // The source entries whose copies need more than their notes: those outside
  // the region (filler rests) and those with articulations or smart shapes.
  std::vector<std::int32_t> _sourceEntriesToComplete;
  // Whether an entry of the source starts a tuplet.
  bool _sourceStartsTuplets = false;
  // Source entry index by entry number (the first entry with it), made on first use per staff.
  std::unordered_map<std::int32_t, std::int32_t> _sourceIndexByEntry;
  // The entry-attached shapes of each measure of the staff that has been
  // read, for all the entries of that measure that carry shapes: read once
  // for all the new layers. The copies a layer gets start at its own
  // entries, so they are never among the shapes a later layer copies.
  std::unordered_map<std::uint16_t, std::vector<_ShapeStart>> _shapesByMeasure;
};
