// Staff records: the host's description of one staff (instrument) of the
// document, of which the framework reads the transposition, the flags that
// allow independent key and time signatures and the full-name text block;
// the staves of the document; and the current staff spec, the
// staff's settings at one place of the document.
#pragma once

#include <cstdint>

#include "tonaroframework/records/pkcollectiondata.h"
#include "tonaroframework/records/pkother.h"

class PKCell;
class PKNoteEntry;
class PKString;

class PKStaff : public __PKNoInciOther {
 public:
  static constexpr EXTAG kTag = 0x534F4953;
  static constexpr std::int32_t kRecordSize = 114;
  // Signature flags: the staff may carry key / time signatures of its own.
  static constexpr std::uint16_t kIndependentKeys = 0x8000;
  static constexpr std::uint16_t kIndependentTimes = 0x4000;

  PKStaff() = default;

  const char* ClassName() override { return "PKStaff"; }
  std::uint32_t ZorvanVersion() override { return 0x0F000000; }
  std::int32_t DataSizeLoad() override { return kRecordSize; }
  void* Allocate() override { return _record; }
  // Answers a new, empty staff record; the caller owns it.
  __PKBaseData* CreateObject() override { return new PKStaff(); }
  EXTAG Tag() override { return kTag; }
  // Copies the other's 114-byte record; false when it has loaded nothing.
  bool CloneMemoryFrom(__PKBaseData* other) override { return _CloneEmbeddedFrom(other, _record, kRecordSize); }
  ~PKStaff() override = default;
  // Loads the document's first staff (the one after item 0); false when there is none.
  bool LoadFirst() override;

  // Answers the transposition's interval in diatonic steps; 0 without transposition.
  int GetTransposeInterval() const;
  // Answers the transposition's alteration in fifths; 0 without transposition.
  int GetTransposeAlteration() const;
  // Answers the raw transposition word (offset 20).
  std::uint16_t GetTransposeWord() const { return _Word(kTransposeOffset); }
  // Answers the signature flags word (offset 22).
  std::uint16_t GetSignatureFlags() const { return _Word(kSignatureFlagsOffset); }
  // Answer whether the staff may carry key / time signatures of its own.
  bool HasIndependentKeySignatures() const { return (GetSignatureFlags() & kIndependentKeys) != 0; }
  bool HasIndependentTimeSignatures() const { return (GetSignatureFlags() & kIndependentTimes) != 0; }
  // Answers the number of the text block holding the staff's full name (offset 30).
  std::uint16_t GetFullNameTextBlock() const { return _Word(kFullNameOffset); }
  // Answers the staff's full name (the raw text of its full-name text block)
  // as a new string the caller owns; empty when the block or text does not load.
  PKString* CreateFullNameString();

  // Answers the record bytes (114).
  const std::uint8_t* GetRecordBytes() const { return _record; }

 protected:
  static constexpr int kTransposeOffset = 20;
  static constexpr int kSignatureFlagsOffset = 22;
  static constexpr int kFullNameOffset = 30;

  std::uint16_t _Word(int offset) const;

 private:
  std::uint8_t _record[kRecordSize] = {};
};

// The staff's settings at one place of the document (identity: staff, measure
// and a position in host time units from the start of that measure). It is
// read-only and cannot be loaded by staff number alone.
class PKCurrentStaffSpec : public PKStaff {
 public:
  static constexpr EXTAG kTag = 0x534F5343;

  const char* ClassName() override { return "PKCurrentStaffSpec"; }
  EXTAG Tag() override { return kTag; }
  ~PKCurrentStaffSpec() override = default;
  // Always false: a place needs a measure and a position too.
  bool Load(std::uint16_t) override { return false; }
  // Always false, without calling the host: a staff spec is not saved.
  bool SaveAs(std::uint16_t) override { return false; }
  bool SaveNew() override { return false; }
  // Always 0.
  std::uint16_t GetItemNo() override { return 0; }

  // Loads the settings at the entry's staff, measure and measure position;
  // false (block unchanged) without an entry record or when the host has none.
  bool Load(PKNoteEntry* entry);
  // Loads the settings at the cell's staff and measure and `position`; false
  // (block unchanged) without a cell or when the host has none.
  bool Load(PKCell* cell, std::int32_t position);

  // Answers the position of the identity (host time units into the measure).
  std::int32_t GetPosition() const { return _KeySigned32(kPositionOffset); }
  // Answers the measure of the identity.
  std::int16_t GetMeasure() const { return _KeySigned16(kInciOffset); }
  // Answers the staff of the identity.
  std::uint16_t GetStaff() const { return _KeyUnsigned16(kItemOffset); }

 private:
  static constexpr int kPositionOffset = 4;

  bool _LoadAt(std::int16_t staff, std::int16_t measure, std::int32_t position);
};

// The document's staves.
class PKStaves : public __PKCollectionNoInciOther {
 public:
  const char* ClassName() override { return "PKStaves"; }
  ~PKStaves() override = default;
  // Answers a new, empty staff record; the caller owns it.
  PKStaff* CreateElement() override { return new PKStaff(); }
  // Answers element i as a staff, or null.
  PKStaff* GetStaffAt(int index) const { return static_cast<PKStaff*>(GetItemAt(index)); }
};
