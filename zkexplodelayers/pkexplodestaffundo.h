// What the explode command needs to put one staff back as it was when the
// host refuses a call half way: the records of layer 1 as the document held
// them, the new layers that may hold entries now (they were empty before),
// and the smart shapes made for them.
#pragma once

#include <cstdint>
#include <vector>

#include "tonaropdk/exentry.h"

class PKNoteEntryLayer;

class PKExplodeStaffUndo {
 public:
  // Covers layer 1 of `staff` over the source layer's measures; keeps a copy
  // of the source's entry records as they are loaded now, before any change.
  explicit PKExplodeStaffUndo(PKNoteEntryLayer* source);

  // Notes that layer index `layer` is about to be written.
  void NoteLayerWritten(std::int16_t layer);
  // Notes that layer 1 is about to be written.
  void NoteSourceWritten() { _sourceWritten = true; }
  // Notes a smart shape the command made.
  void NoteShape(std::uint16_t shape);

  // Puts the staff back: layer 1's records first, then the new shapes are
  // deleted and the new layers emptied with every record keyed by their
  // entries. Stops before touching the new layers when layer 1 cannot be put
  // back, so that their copies keep the notes layer 1 lost. Answers whether
  // everything was put back.
  bool Restore();

 private:
  bool _RestoreSource();
  bool _DeleteShape(std::uint16_t shape);
  bool _EmptyLayer(std::int16_t layer);
  static void _DeleteEntryRecords(std::int32_t entryNumber);

  std::int16_t _staff;
  std::int16_t _startMeasure;
  // The source's records as the document held them, measure after measure:
  // those of measure start + k are _sourceRecords[_measureStarts[k]] up to
  // _sourceRecords[_measureStarts[k + 1]]. Two arrays for the whole staff.
  std::vector<EXENTRY> _sourceRecords;
  std::vector<std::size_t> _measureStarts;
  bool _sourceWritten = false;
  std::vector<std::int16_t> _layersWritten;
  std::vector<std::uint16_t> _shapes;
};
