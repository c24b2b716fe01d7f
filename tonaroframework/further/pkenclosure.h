// Enclosures: the frame the host draws around a text (a rehearsal mark's box,
// a measure number's circle), 12 bytes of the host's layout carried whole.
#pragma once

#include <cstdint>

#include "tonaroframework/records/pkother.h"

class PKEnclosure : public __PKNoInciOther {
 public:
  static constexpr EXTAG kTag = 0x6F744465;  // 'otDe'
  static constexpr std::int32_t kRecordSize = 12;

  const char* ClassName() override { return "PKEnclosure"; }
  std::int32_t DataSizeLoad() override { return kRecordSize; }
  void* Allocate() override { return GetRecord(); }
  __PKBaseData* CreateObject() override { return new PKEnclosure(); }
  // Answers the tag override when set, else 'otDe'.
  EXTAG Tag() override { return GetTagOverride() != 0 ? GetTagOverride() : kTag; }
  bool CloneMemoryFrom(__PKBaseData* other) override { return _CloneEmbeddedFrom(other, GetRecord(), kRecordSize); }

  std::uint8_t* GetRecord() { return _shared != nullptr ? _shared : _record; }
  // Makes the enclosure read and write 12 bytes inside another record (null: its own again).
  void _ShareRecord(std::uint8_t* record) {
    _shared = record;
    _SetDataBlock(GetRecord());
    _SetLoadedSize(kRecordSize);
  }

 private:
  std::uint8_t _record[kRecordSize] = {};
  std::uint8_t* _shared = nullptr;
};
