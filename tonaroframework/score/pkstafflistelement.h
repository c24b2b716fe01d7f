// Staff lists: the staves an item (an expression, a text...) is shown on.
// The host keeps four kinds of staff list under four tags; an element is one
// staff of a list (identity: the list, and the place in it as inci).
#pragma once

#include <cstdint>
#include <cstring>

#include "tonaroframework/records/pkcollectiondata.h"
#include "tonaroframework/records/pkother.h"

class PKStaffListElement : public __PKInciOther {
 public:
  // The kind of staff list; each value but kNone selects the tag of that kind.
  enum STAFFLIST_MODES : int {
    kNone = 0,   // the item has no staff list
    kMode1 = 1,  // 0x6F744443
    kMode2 = 2,  // 0x6F746463
    kMode3 = 3,  // 0x6F74494F
    kMode4 = 4,  // 0x6F74696F
  };
  static constexpr EXTAG kDefaultTag = 0x6F744443;
  static constexpr std::int32_t kRecordSize = 2;

  // Answers the tag of a kind of staff list; 0 for kNone or an unknown value.
  static EXTAG TagOfMode(STAFFLIST_MODES mode);

  const char* ClassName() override { return "PKStaffListElement"; }
  std::int32_t DataSizeLoad() override { return kRecordSize; }
  void* Allocate() override { return _record; }
  // Answers a new, empty element; the caller owns it.
  __PKBaseData* CreateObject() override { return new PKStaffListElement(); }
  // Answers the tag override when one is set, else the first kind's tag.
  EXTAG Tag() override { return GetTagOverride() != 0 ? GetTagOverride() : kDefaultTag; }
  // Copies the other's 2-byte record; false when it has loaded nothing.
  bool CloneMemoryFrom(__PKBaseData* other) override { return _CloneEmbeddedFrom(other, _record, kRecordSize); }
  ~PKStaffListElement() override = default;

  // Answers the staff number.
  std::int16_t GetStaff() const {
    std::int16_t staff;
    std::memcpy(&staff, _record, sizeof staff);
    return staff;
  }
  // Sets the staff number.
  void SetStaff(std::int16_t staff) { std::memcpy(_record, &staff, sizeof staff); }

 private:
  std::uint8_t _record[kRecordSize] = {};
};

// The staves of one staff list; set the kind's tag as the tag override before loading.
class PKStaffListElements : public __PKCollectionInciOther {
 public:
  const char* ClassName() override { return "PKStaffListElements"; }
  ~PKStaffListElements() override = default;
  // Answers a new, empty element; the caller owns it.
  PKStaffListElement* CreateElement() override { return new PKStaffListElement(); }
  // Sets the tag override to the kind's tag (0 for kNone: the default tag).
  void SetMode(PKStaffListElement::STAFFLIST_MODES mode) { SetTagOverride(PKStaffListElement::TagOfMode(mode)); }
  // Answers element i as a staff-list element, or null.
  PKStaffListElement* GetStaffListElementAt(int index) const { return static_cast<PKStaffListElement*>(GetItemAt(index)); }
};
