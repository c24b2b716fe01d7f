// System-staff records: the staves of a staff system in order (identity: the
// system, and the place in it as inci). The records of system 0 list the
// document's staves in score order.
#pragma once

#include <cstdint>
#include <cstring>

#include "tonaroframework/records/pkcollectiondata.h"
#include "tonaroframework/records/pkother.h"

class PKSystemStaff : public __PKInciOther {
 public:
  static constexpr EXTAG kTag = 0x534F4975;
  static constexpr std::int32_t kRecordSize = 24;

  const char* ClassName() override { return "PKSystemStaff"; }
  std::int32_t DataSizeLoad() override { return kRecordSize; }
  void* Allocate() override { return _record; }
  // Answers a new, empty system-staff record; the caller owns it.
  __PKBaseData* CreateObject() override { return new PKSystemStaff(); }
  EXTAG Tag() override { return kTag; }
  // Copies the other's 24-byte record; false when it has loaded nothing.
  bool CloneMemoryFrom(__PKBaseData* other) override { return _CloneEmbeddedFrom(other, _record, kRecordSize); }
  ~PKSystemStaff() override = default;
  // Always false: system staves are read by system and place.
  bool LoadFirst() override { return false; }

  // Answers the staff number (offset 0).
  std::int16_t GetStaff() const {
    std::int16_t staff;
    std::memcpy(&staff, _record, sizeof staff);
    return staff;
  }

 private:
  std::uint8_t _record[kRecordSize] = {};
};

// The staves of one staff system (LoadAllForItem(system)).
class PKSystemStaves : public __PKCollectionInciOther {
 public:
  const char* ClassName() override { return "PKSystemStaves"; }
  ~PKSystemStaves() override = default;
  // Answers a new, empty system-staff record; the caller owns it.
  PKSystemStaff* CreateElement() override { return new PKSystemStaff(); }
  // Answers element i as a system staff, or null.
  PKSystemStaff* GetSystemStaffAt(int index) const { return static_cast<PKSystemStaff*>(GetItemAt(index)); }
};
