// The "Implode Layers" command: gathers the notes of layers 2 to 4 into the
// chords of layer 1, measure by measure, on every staff of the selected region.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "tonaropdk/exentry.h"
#include "tonaroframework/entries/pkarticulation.h"
#include "tonaroframework/foundation/pkbase.h"
#include "tonaroframework/smartshapes/pksmartshape.h"

class PKImplodeStaffUndo;
class PKMusicRegion;
class PKNoteEntry;
class PKNoteEntryLayer;

class PKImplodeLayerProcessor : public __PKBase {
 public:
  // The processor works on `region`, which it does not own.
  explicit PKImplodeLayerProcessor(PKMusicRegion* region);
  ~PKImplodeLayerProcessor() override;

  // Processes every staff of the region; answers true.
  bool MergeLayers();
  // The check made before the staves are walked; accepts every region.
  bool VerifyRegion();
  // Processes one staff, given by its instrument number: every measure that
  // can implode does, the others are left as they are; a staff the host
  // cannot serve completely is left untouched.
  void ProcessStaff(std::int16_t staff);

  // The most notes a chord of the host holds.
  static constexpr int kMostNotes = 12;

 private:
  using Entries = std::vector<PKNoteEntry*>;
  // An entry-attached smart shape with an end on the staff's loaded entries.
  struct Shape {
    std::uint16_t number;
    std::int16_t type;
    std::int32_t start;  // entry numbers of its ends
    std::int32_t end;
    std::unique_ptr<PKSmartShape> loaded;  // as read; becomes the moved copy
  };
  // Where a loaded entry lies: layer index, frame slot, index in the slot.
  struct Place {
    std::size_t layer;
    std::size_t slot;
    std::size_t index;
  };

  // Loads layer index 0 to count - 1 of the staff, hidden layers included;
  // false when a layer cannot be loaded completely.
  bool _LoadLayers(std::int16_t staff, std::int16_t count);
  // Answers whether a layer holding entries is one the host does not show.
  bool _AnyHiddenLayerHolds() const;
  // Answers the entries of `layer` in frame slot `slot`.
  const Entries& _EntriesAt(std::size_t layer, std::size_t slot) const { return _bySlot[layer][slot]; }
  // Answers whether the measure of frame slot `slot` can implode.
  bool _CanImplode(std::size_t slot) const;
  // Answers whether layer `layer` holds layer 1's rhythm and tuplets in frame slot `slot`.
  bool _SameRhythm(std::size_t layer, std::size_t slot) const;
  // Reads the entry-attached shapes of the loaded measures; false when the host refused a read.
  bool _ReadShapes();
  // Answers, for an entry number of a layer other than 1 in an imploding
  // measure, the layer 1 entry at its place; null for any other entry.
  PKNoteEntry* _ImplodedPlaceOf(std::int32_t entryNumber) const;
  // Answers the loaded entry with that entry number, or null.
  PKNoteEntry* _LoadedEntry(std::int32_t entryNumber) const;
  // Leaves alone every imploding measure holding an end of a shape whose
  // other end lies outside the loaded measures.
  void _KeepShapesWhole();
  // Gives each layer 1 entry of the imploding measures the notes of the
  // other layers at its place, a pitch once, in rising order.
  void _MergeNotes(std::size_t slot);
  // Reads the articulations of the other layers' entries and of layer 1's in
  // the imploding measures; false when the host refused a read.
  bool _ReadArticulations();
  // Saves on the layer 1 entries the articulations the other layers add;
  // false when the host refused a save.
  bool _JoinArticulations();
  // Moves the shapes of the other layers onto layer 1, dropping those that
  // repeat a shape already there; false when the host refused a save.
  bool _MoveShapes();
  // Empties the other layers in the imploding measures; false when refused.
  bool _EmptyOtherLayers();
  // Deletes what belonged to the emptied entries: their shapes and the
  // records keyed by their entry numbers.
  void _DeleteLeftovers();

  PKMusicRegion* _region = nullptr;
  PKImplodeStaffUndo* _undo = nullptr;
  // Per staff: the loaded layers, their entries by frame slot, which slots implode.
  std::vector<std::unique_ptr<PKNoteEntryLayer>> _layers;
  std::vector<std::vector<Entries>> _bySlot;
  std::vector<bool> _imploding;
  std::map<std::int32_t, PKNoteEntry*> _byEntryNumber;
  std::map<std::int32_t, Place> _places;
  std::vector<Shape> _shapes;
  // The articulations read per entry number, before anything changes.
  std::map<std::int32_t, std::unique_ptr<PKArticulations>> _articulations;
  // The shapes of the other layers to delete once the staff is imploded.
  std::vector<std::uint16_t> _shapesToDelete;
  // The records of the emptied entries, for the records keyed by them.
  std::vector<EXENTRY> _emptied;
};
