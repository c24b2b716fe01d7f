// Expression categories (dynamics, tempo marks, rehearsal marks...): the
// settings a text expression definition takes over when it joins one. The
// framework reads only the category number and six 16-bit settings; the rest
// of the record is the host's, carried whole.
#pragma once

#include <cstdint>

#include "tonaroframework/records/pkother.h"

class PKCategoryDef : public __PKNoInciOther {
 public:
  static constexpr EXTAG kTag = 0x534F4341;  // 'SOCA'
  static constexpr std::int32_t kRecordSize = 98;

  const char* ClassName() override { return "PKCategoryDef"; }
  std::int32_t DataSizeLoad() override { return kRecordSize; }
  void* Allocate() override { return _record; }
  __PKBaseData* CreateObject() override { return new PKCategoryDef(); }
  EXTAG Tag() override { return kTag; }
  bool CloneMemoryFrom(__PKBaseData* other) override { return _CloneEmbeddedFrom(other, _record, kRecordSize); }

  // Answers the 16-bit field at a byte offset of the record (0 past its end).
  std::uint16_t GetField(int offset) const;
  // Sets the 16-bit field at a byte offset of the record (ignored past its
  // end).
  void SetField(int offset, std::uint16_t value);
  // The category number: the record's first field.
  std::int16_t GetCategoryNumber() const { return std::int16_t(GetField(0)); }

 private:
  std::uint8_t _record[kRecordSize] = {};
};
