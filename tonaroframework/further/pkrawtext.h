// Raw texts: the characters of one text as NUL-terminated bytes, kept by the
// host under a 16-bit raw text number. The records that show a text (text
// blocks, text repeat definitions) refer to it by that number. The tag tells
// the kind of text ('txbl' for page texts, 'txxp' for expression texts); a
// tag override selects another kind.
#pragma once

#include <cstdint>

#include "tonaroframework/records/pkbasedata.h"

class PKString;

class PKRawText : public __PKBaseData {
 public:
  // Raw text tag of page texts ('txbl').
  static constexpr EXTAG kTag = 0x7478626C;

  const char* ClassName() override { return "PKRawText"; }
  std::uint32_t ZorvanVersion() override { return kTonaroFrameworkVersion; }
  // Answers the stored record's size as the host reports it; 0 when the host
  // does not answer.
  std::int32_t DataSizeLoad() override;
  // Makes a new array of DataSizeLoad() bytes the data block (null for size 0).
  void* Allocate() override { return _AllocateOwnedBlock(DataSizeLoad()); }
  bool IsDynamicSize() override { return true; }
  // Raw texts are not made by browsers: always null.
  __PKBaseData* CreateObject() override { return nullptr; }
  // Answers the tag override when set, else the page-text tag.
  EXTAG Tag() override { return GetTagOverride() != 0 ? GetTagOverride() : kTag; }
  ~PKRawText() override = default;
  // Loads the record after raw text number 0: the first raw text of the tag.
  bool LoadFirst() override;
  // Sets the raw text number of the key.
  virtual void SetRawTextNumber(std::int16_t number);
  // Answers the raw text number of the key.
  virtual std::int16_t GetItemNo();

  // Loads the raw text with that number; false when the host has none.
  bool Load(std::int16_t number);
  // Makes the text's bytes and a terminating 0 the data block; null sets the
  // empty text.
  void SetText(PKString* text);
  // Saves the text under that number, replacing the text it had; false with no
  // text set.
  bool SaveAs(std::int16_t number);
  // Stores the text under a new number that the host chooses and writes into
  // the key; false without a host call when there is no text.
  bool SaveNew();
  // Answers the text as a new string the caller owns; empty when nothing is
  // loaded.
  PKString* CreateString();
};

// Raw texts of the other kinds, each subclass giving its tag.
class __PKOtherText : public PKRawText {
 public:
  const char* ClassName() override { return "__PKOtherText"; }
  EXTAG Tag() override { return 0; }
};

// The text of a text repeat definition, numbered as the definition.
class PKTextRepeatText : public __PKOtherText {
 public:
  static constexpr EXTAG kTag = 0x6F735254;  // 'osRT'

  const char* ClassName() override { return "PKTextRepeatText"; }
  EXTAG Tag() override { return kTag; }
};
