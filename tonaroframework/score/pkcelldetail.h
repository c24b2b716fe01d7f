// Cell details: records that belong to one staff in one measure (a cell),
// keyed by the staff, the measure and an inci. The frame hold says which clef
// a cell starts with; the independent cell detail keeps a staff's own key and
// time signature for one measure; chords and MIDI expressions are carried whole.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "tonaroframework/records/pkbasedata.h"
#include "tonaropdk/edtgfhold.h"

class PKCell;

class __PKCellDetail : public __PKBaseData {
 public:
  const char* ClassName() override { return "__PKCellDetail"; }
  // Loads the attached cell's inci 0; false without a cell or record.
  bool LoadFirst() override;
  // Loads the next inci of the cell; on failure the inci is kept as it was.
  bool LoadNext() override;
  // Stores the block as a new detail of the attached cell, the host assigning
  // the inci; false without a cell or when the host refuses.
  virtual bool SaveNew();

  // Attaches the cell (not owned) that supplies the staff and measure of the key.
  void SetCell(PKCell* cell) { _cell = cell; }
  PKCell* GetCell() const { return _cell; }
  std::uint16_t GetStaff() const { return _KeyUnsigned16(kStaffOffset); }
  std::uint16_t GetMeasure() const { return _KeyUnsigned16(kMeasureOffset); }
  std::int16_t GetInci() const { return _KeySigned16(kInciOffset); }

 protected:
  static constexpr int kStaffOffset = 0;
  static constexpr int kMeasureOffset = 2;
  static constexpr int kInciOffset = 4;

  // Sets the key to the attached cell's staff and measure and `inci`.
  void _SetCellKey(std::int16_t inci);

 private:
  PKCell* _cell = nullptr;
};

// Details of which a cell has at most one (inci 0), changed with Save.
class __PKNoInciCellDetail : public __PKCellDetail {
 public:
  const char* ClassName() override { return "__PKNoInciCellDetail"; }
  bool LoadFirst() override { return __PKCellDetail::LoadFirst(); }
  // Always false, without calling the host: there is no second record.
  bool LoadNext() override { return false; }
  // Always false, without calling the host: the one record is changed with Save.
  bool SaveNew() override { return false; }
};

// The frame hold of a cell: the clef it starts with, and an array of one
// value per layer that the host fills and reads, owned by the object.
class PKCellFrameHold : public __PKNoInciCellDetail {
 public:
  static constexpr EXTAG kTag = 0x53444746;
  static constexpr std::int32_t kRecordSize = 10;

  // Makes an empty hold with a zeroed per-layer array of HK_GetMaxLayers() values.
  PKCellFrameHold();
  ~PKCellFrameHold() override;

  const char* ClassName() override { return "PKCellFrameHold"; }
  std::int32_t DataSizeLoad() override { return kRecordSize; }
  std::int32_t DataSizeSave() override { return kRecordSize; }
  void* Allocate() override { return &_record; }
  // Answers a new, empty hold (array allocated); the caller owns it.
  __PKBaseData* CreateObject() override { return new PKCellFrameHold(); }
  EXTAG Tag() override { return kTag; }
  // Copies the other hold's three 16-bit fields and per-layer values (not the
  // array address); false when other is not a loaded frame hold.
  bool CloneMemoryFrom(__PKBaseData* other) override;

  std::int16_t GetClefIndex() const { return _record.clefIndex; }
  void SetClefIndex(std::int16_t clef) { _record.clefIndex = clef; }
  // Answers the per-layer array's length and value i (0 out of range).
  int GetLayerValueCount() const { return int(_layerValues.size()); }
  std::int16_t GetLayerValue(int layer) const;

  // Answers whether a measure before the cell, on the same staff, ends in
  // another clef than the one this cell starts with; false without a cell or
  // in measure 1.
  bool CalcClefChange();

 private:
  // Writes the array's address into the record where addresses are 32 bits wide.
  void _PublishLayerArray();

  EDTGfhold2004 _record = {};
  std::vector<std::int16_t> _layerValues;
};

// A staff's own key and time signature for one measure.
class PKIndependentCellDetail : public __PKNoInciCellDetail {
 public:
  static constexpr EXTAG kTag = 0x6474464C;
  static constexpr std::int32_t kRecordSize = 10;
  // Flags (offset 8).
  static constexpr std::uint16_t kHasKey = 0x0800;
  static constexpr std::uint16_t kHasTime = 0x0400;
  static constexpr std::uint16_t kCompositeBeats = 0x0080;
  static constexpr std::uint16_t kCompositeBeatDuration = 0x0040;

  PKIndependentCellDetail() { _SetDataBlock(_record); }
  const char* ClassName() override { return "PKIndependentCellDetail"; }
  std::int32_t DataSizeLoad() override { return kRecordSize; }
  std::int32_t DataSizeSave() override { return kRecordSize; }
  void* Allocate() override { return _record; }
  // Answers a new, empty detail; the caller owns it.
  __PKBaseData* CreateObject() override { return new PKIndependentCellDetail(); }
  EXTAG Tag() override { return kTag; }
  // Copies the other's 10-byte record; false when it has loaded nothing.
  bool CloneMemoryFrom(__PKBaseData* other) override { return _CloneEmbeddedFrom(other, _record, kRecordSize); }
  ~PKIndependentCellDetail() override = default;

  std::uint16_t GetKeyValue() const { return _Word(kKeyOffset); }
  void SetKeyValue(std::uint16_t key) { _SetWord(kKeyOffset, key); }
  std::int16_t GetBeats() const { return std::int16_t(_Word(kBeatsOffset)); }
  void SetBeats(std::int16_t beats) { _SetWord(kBeatsOffset, std::uint16_t(beats)); }
  std::int16_t GetBeatDuration() const { return std::int16_t(_Word(kDurationOffset)); }
  void SetBeatDuration(std::int16_t duration) { _SetWord(kDurationOffset, std::uint16_t(duration)); }
  std::uint16_t GetFlags() const { return _Word(kFlagsOffset); }
  // Sets or clears flag bits.
  void SetFlags(std::uint16_t mask, bool on);
  bool HasKey() const { return (GetFlags() & kHasKey) != 0; }
  bool HasTime() const { return (GetFlags() & kHasTime) != 0; }
  bool GetCompositeBeats() const { return (GetFlags() & kCompositeBeats) != 0; }
  void SetCompositeBeats(bool on) { SetFlags(kCompositeBeats, on); }
  bool GetCompositeBeatDuration() const { return (GetFlags() & kCompositeBeatDuration) != 0; }
  void SetCompositeBeatDuration(bool on) { SetFlags(kCompositeBeatDuration, on); }

 private:
  static constexpr int kKeyOffset = 0;
  static constexpr int kBeatsOffset = 2;
  static constexpr int kDurationOffset = 4;
  static constexpr int kFlagsOffset = 8;

  std::uint16_t _Word(int offset) const {
    std::uint16_t value;
    std::memcpy(&value, _record + offset, sizeof value);
    return value;
  }
  void _SetWord(int offset, std::uint16_t value) { std::memcpy(_record + offset, &value, sizeof value); }

  std::uint8_t _record[kRecordSize] = {};
};

// A chord symbol of a cell, carried whole. A new one counts as holding its
// 30-byte block, so that it can be saved as a new detail without a load.
class PKChord : public __PKCellDetail {
 public:
  static constexpr EXTAG kTag = 0x53444368;
  static constexpr std::int32_t kRecordSize = 30;

  PKChord() {
    _SetDataBlock(_record);
    _SetLoadedSize(kRecordSize);
  }
  const char* ClassName() override { return "PKChord"; }
  std::uint32_t ZorvanVersion() override { return 0x0F000000; }
  std::int32_t DataSizeLoad() override { return kRecordSize; }
  void* Allocate() override { return _record; }
  // Answers a new, empty chord; the caller owns it.
  __PKBaseData* CreateObject() override { return new PKChord(); }
  EXTAG Tag() override { return kTag; }
  // Copies the other's 30-byte record; false when it has loaded nothing.
  bool CloneMemoryFrom(__PKBaseData* other) override { return _CloneEmbeddedFrom(other, _record, kRecordSize); }
  ~PKChord() override = default;

  std::uint8_t* GetRecordBytes() { return _record; }

 private:
  std::uint8_t _record[kRecordSize] = {};
};

// A MIDI expression of a cell, carried whole.
class PKMidiExpression : public __PKCellDetail {
 public:
  static constexpr EXTAG kTag = 0x64744D45;
  static constexpr std::int32_t kRecordSize = 10;

  PKMidiExpression() { _SetDataBlock(_record); }
  const char* ClassName() override { return "PKMidiExpression"; }
  std::int32_t DataSizeLoad() override { return kRecordSize; }
  std::int32_t DataSizeSave() override { return kRecordSize; }
  void* Allocate() override { return _record; }
  // Answers a new, empty MIDI expression; the caller owns it.
  __PKBaseData* CreateObject() override { return new PKMidiExpression(); }
  EXTAG Tag() override { return kTag; }
  // Copies the other's 10-byte record; false when it has loaded nothing.
  bool CloneMemoryFrom(__PKBaseData* other) override { return _CloneEmbeddedFrom(other, _record, kRecordSize); }
  ~PKMidiExpression() override = default;

  std::uint8_t* GetRecordBytes() { return _record; }

 private:
  std::uint8_t _record[kRecordSize] = {};
};
