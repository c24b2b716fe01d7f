// Shape expression definitions: an expression drawn as a shape rather than a
// text; 34 bytes of the host's layout carried whole.
#pragma once

#include <cstdint>

#include "tonaroframework/records/pkother.h"

class PKShapeExpressionDef : public __PKNoInciOther {
 public:
  static constexpr EXTAG kTag = 0x4F03444F;  // 'O', 3, 'D', 'O'
  static constexpr std::int32_t kRecordSize = 34;

  const char* ClassName() override { return "PKShapeExpressionDef"; }
  std::int32_t DataSizeLoad() override { return kRecordSize; }
  void* Allocate() override { return _record; }
  __PKBaseData* CreateObject() override { return new PKShapeExpressionDef(); }
  EXTAG Tag() override { return kTag; }
  bool CloneMemoryFrom(__PKBaseData* other) override { return _CloneEmbeddedFrom(other, _record, kRecordSize); }

 private:
  std::uint8_t _record[kRecordSize] = {};
};
