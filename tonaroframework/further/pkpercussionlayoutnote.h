// One note of a percussion layout: which percussion sound (note type) sits at
// which staff position, numbered by its layout (item) and an inci.
#pragma once

#include <cstdint>

#include "tonaroframework/records/pkother.h"

class PKPercussionLayoutNote : public __PKInciOther {
 public:
  static constexpr EXTAG kOldTag = 0x6F744469;  // 'otDi', hosts below 0x11000000
  static constexpr EXTAG kTag = 0x4F024469;     // 'O', 2, 'D', 'i'
  static constexpr std::uint32_t kFirstVersionWithNewTag = 0x11000000;
  static constexpr std::int32_t kRecordSize = 12;

  const char *ClassName() override { return "PKPercussionLayoutNote"; }
  std::int32_t DataSizeLoad() override { return kRecordSize; }
  void *Allocate() override { return _record; }
  __PKBaseData *CreateObject() override { return new PKPercussionLayoutNote(); }
  // Answers the tag the running host uses for these records.
  EXTAG Tag() override;
  bool CloneMemoryFrom(__PKBaseData *other) override { return _CloneEmbeddedFrom(other, _record, kRecordSize); }

  // Answers the note type: the low 12 bits of the first word (0 to 4095).
  int GetNoteType() const;
  // Answers the order ID: the top four bits of the first word, signed (-8 to
  // 7).
  int GetOrderID() const;
  // Answers the staff position (signed).
  int GetStaffPosition() const;
  // Answers the record block itself.
  std::uint8_t *_GetPercussionNoteDef() { return _record; }

 private:
  std::uint8_t _record[kRecordSize] = {};
};
