// Text repeats: a measure's repeat text ("D.C. al Fine" and the like) names a
// text repeat definition, whose text is the text repeat text numbered as the
// definition.
#pragma once

#include <cstdint>

#include "tonaroframework/records/pkother.h"

class PKString;

class PKTextRepeatDef : public __PKNoInciOther {
 public:
  static constexpr EXTAG kTag = 0x534F5253;  // 'SORS'
  static constexpr std::int32_t kRecordSize = 16;

  const char* ClassName() override { return "PKTextRepeatDef"; }
  std::int32_t DataSizeLoad() override { return kRecordSize; }
  void* Allocate() override { return _record; }
  __PKBaseData* CreateObject() override { return new PKTextRepeatDef(); }
  EXTAG Tag() override { return kTag; }
  bool CloneMemoryFrom(__PKBaseData* other) override { return _CloneEmbeddedFrom(other, _record, kRecordSize); }
  // Loads definition 1; true only when it loads and its text is not empty.
  bool LoadFirst() override;
  // Copies the text to `item`, then saves the definition as `item`; answers the
  // definition's save.
  bool DeepSaveAs(std::uint16_t item) override;
  // Deletes the text, then the definition; answers the definition's deletion.
  bool DeepDeleteData() override;

  // Answers the definition's text as a new string the caller owns; empty when
  // it does not load.
  PKString* CreateTextString();
  // Loads the definition's text and deletes it; false when it does not load or
  // delete.
  bool _DeleteText();
  // Saves the text as the text repeat text numbered `item`.
  bool _SaveTextAs(PKString* text, std::uint16_t item);

 private:
  std::uint8_t _record[kRecordSize] = {};
};

// A text repeat placed in a measure (key: measure, inci), naming its
// definition.
class PKTextRepeat : public __PKInciOther {
 public:
  static constexpr EXTAG kTag = 0x534F5452;  // 'SOTR'
  static constexpr std::int32_t kRecordSize = 16;

  const char* ClassName() override { return "PKTextRepeat"; }
  std::int32_t DataSizeLoad() override { return kRecordSize; }
  void* Allocate() override { return _record; }
  __PKBaseData* CreateObject() override { return new PKTextRepeat(); }
  EXTAG Tag() override { return kTag; }
  bool CloneMemoryFrom(__PKBaseData* other) override { return _CloneEmbeddedFrom(other, _record, kRecordSize); }

  // Names the definition; false (unchanged) for a null definition or one
  // numbered 0.
  bool AssignTextRepeatDef(PKTextRepeatDef* definition);
  // Answers a new definition (the caller owns it) loaded with the named
  // number, whether or not it loaded.
  PKTextRepeatDef* CreateTextRepeatDef();
  std::uint16_t GetTextRepeatDefNumber() const;

 private:
  static constexpr int kDefinitionOffset = 6;

  std::uint8_t _record[kRecordSize] = {};
};
