// Clef definitions: one global record per clef (identity: the clef index),
// of which the framework reads the clef offset, the staff position that
// displacement 0 of C major takes under the clef.
#pragma once

#include <cstdint>
#include <cstring>

#include "tonaroframework/records/pkglobals.h"

class PKClefDef : public __PKGlobals {
 public:
  static constexpr EXTAG kTag = 0x67626366;
  static constexpr std::int32_t kRecordSize = 18;

  const char* ClassName() override { return "PKClefDef"; }
  std::uint32_t ZorvanVersion() override { return 0x0F000000; }
  std::int32_t DataSizeLoad() override { return kRecordSize; }
  void* Allocate() override { return _record; }
  // Answers a new, empty clef definition; the caller owns it.
  __PKBaseData* CreateObject() override { return new PKClefDef(); }
  EXTAG Tag() override { return kTag; }
  // Copies the other's 18-byte record; false when it has loaded nothing.
  bool CloneMemoryFrom(__PKBaseData* other) override { return _CloneEmbeddedFrom(other, _record, kRecordSize); }
  ~PKClefDef() override = default;

  // Answers the clef offset (0 for a definition never loaded).
  std::int16_t GetClefOffset() const {
    std::int16_t offset;
    std::memcpy(&offset, _record, sizeof offset);
    return offset;
  }

 private:
  std::uint8_t _record[kRecordSize] = {};
};
