// Staff groups: a run of adjacent staves under one bracket, from a first to
// a last staff, with a full and an abbreviated name held in text blocks.
// Staves are placed relative to a group by the document's score order.
#pragma once

#include <cstdint>

#include "tonaroframework/records/pkdetail.h"

class PKString;

class PKGroup : public __PKNoInciDetail {
 public:
  static constexpr EXTAG kTag = 0x53444E47;  // 'SDNG'
  static constexpr std::int32_t kRecordSize = 32;
  static constexpr std::uint16_t kNameTextKind = 0x626C;

  const char *ClassName() override { return "PKGroup"; }
  // Answers 0x09000000 on hosts below 0x10000000, else 0x0F000200.
  std::uint32_t ZorvanVersion() override;
  std::int32_t DataSizeLoad() override { return kRecordSize; }
  void *Allocate() override { return _record; }
  __PKBaseData *CreateObject() override { return new PKGroup(); }
  EXTAG Tag() override { return kTag; }
  bool CloneMemoryFrom(__PKBaseData *other) override { return _CloneEmbeddedFrom(other, _record, kRecordSize); }
  ~PKGroup() override = default;
  // Loads the document's first group; false when it has none.
  bool LoadFirst() override;

  // Answers the full name's text as a new string the caller owns (empty when
  // its block does not load).
  PKString *CreateFullNameString();
  // Answers the abbreviated name's text as a new string the caller owns.
  PKString *CreateAbbreviatedNameString();
  // Creates a raw text and a text block holding `text` and names the block as
  // the full name (the group itself is not saved); false when either is
  // refused.
  bool SaveNewFullNameBlock(PKString *text);
  bool SaveNewAbbreviatedNameBlock(PKString *text);

  // Answers the staff's place in the group by score order (0 for the first
  // staff), -1 outside it.
  int CalcStaffIndex(short staff);
  // Answers the number of staves the group spans in score order; 0 when the end
  // comes before the start.
  int CalcStaffSpan();
  // Answers whether the staff lies within the group in score order.
  bool ContainsStaff(short staff);

  std::int16_t GetStartStaff() const { return _Get(kStartStaffOffset); }
  void SetStartStaff(std::int16_t staff) { _Set(kStartStaffOffset, staff); }
  std::int16_t GetEndStaff() const { return _Get(kEndStaffOffset); }
  void SetEndStaff(std::int16_t staff) { _Set(kEndStaffOffset, staff); }
  std::uint16_t GetFullNameID() const { return std::uint16_t(_Get(kFullNameOffset)); }
  void SetFullNameID(std::uint16_t block) { _Set(kFullNameOffset, std::int16_t(block)); }
  std::uint16_t GetAbbreviatedNameID() const { return std::uint16_t(_Get(kAbbreviatedNameOffset)); }
  void SetAbbreviatedNameID(std::uint16_t block) { _Set(kAbbreviatedNameOffset, std::int16_t(block)); }
  std::uint8_t *GetRecord() { return _record; }

 private:
  static constexpr int kStartStaffOffset = 0;
  static constexpr int kEndStaffOffset = 2;
  static constexpr int kFullNameOffset = 4;
  static constexpr int kAbbreviatedNameOffset = 22;

  std::int16_t _Get(int offset) const;
  void _Set(int offset, std::int16_t value);
  static PKString *_CreateBlockText(std::uint16_t block);
  bool _SaveNewNameBlock(PKString *text, int offset);

  std::uint8_t _record[kRecordSize] = {};
};
