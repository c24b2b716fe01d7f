// What the implode command needs to put one staff back as it was when the
// host refuses a call half way: the frames of the other layers it emptied,
// with their records as the document held them, the articulations it added
// to layer 1, and, through the explode's undo, layer 1's records and the
// smart shapes it made.
#pragma once

#include <cstdint>
#include <vector>

#include "tonaropdk/exentry.h"
#include "zkexplodelayers/pkexplodestaffundo.h"

class PKNoteEntryLayer;

class PKImplodeStaffUndo {
 public:
  // Covers layer 1 of the source layer's staff over its measures; keeps a
  // copy of its entry records as they are loaded now, before any change.
  explicit PKImplodeStaffUndo(PKNoteEntryLayer* source);

  // Notes that layer 1 is about to be written.
  void NoteSourceWritten() { _source.NoteSourceWritten(); }
  // Notes a smart shape the command made.
  void NoteShape(std::uint16_t shape) { _source.NoteShape(shape); }
  // Notes an articulation the command saved for an entry of layer 1.
  void NoteArticulation(std::int32_t entryNumber, std::int16_t inci);
  // Notes that the frame of `layer` in `measure` is about to be emptied; it
  // holds `count` records starting at `records`, as the document holds them.
  void NoteFrameEmptied(std::int16_t layer, std::int16_t measure, const EXENTRY* records, int count);

  // Puts the staff back: the emptied frames first, so that their notes are
  // never only in layer 1, then layer 1 and the shapes made, then the added
  // articulations. Answers whether everything was put back.
  bool Restore();

 private:
  struct EmptiedFrame {
    std::int16_t layer;
    std::int16_t measure;
    std::vector<EXENTRY> records;
  };
  struct AddedRecord {
    std::int32_t entryNumber;
    std::int16_t inci;
  };
  bool _RefillFrame(const EmptiedFrame& emptied);

  PKExplodeStaffUndo _source;
  std::int16_t _staff = 0;
  std::vector<EmptiedFrame> _emptied;
  std::vector<AddedRecord> _articulations;
};
