// Text expression definitions: how a text expression looks. The text itself
// lives in a text block of the expression kind and its raw text ('txxp'); a
// definition may own an enclosure record numbered as itself, and may carry a
// description after its 34 fixed bytes.
#pragma once

#include <cstdint>

#include "tonaroframework/records/pkother.h"

class PKCategoryDef;
class PKEnclosure;
class PKString;

class PKTextExpressionDef : public __PKNoInciOther {
 public:
  static constexpr EXTAG kTag = 0x534F4454;  // 'SODT'
  // The fixed part of the record; a description makes it longer.
  static constexpr std::int32_t kMinimumSize = 36;
  // Flag word bit: the definition has an enclosure record.
  static constexpr std::uint16_t kHasEnclosure = 0x0800;

  // A new definition: 36 zero bytes.
  PKTextExpressionDef();
  const char* ClassName() override { return "PKTextExpressionDef"; }
  std::uint32_t ZorvanVersion() override { return 0x0F000000; }
  // Answers the stored record's size, at least 36; 0 when the host does not
  // answer.
  std::int32_t DataSizeLoad() override;
  // Answers the loaded size when a description is present, else 36.
  std::int32_t DataSizeSave() override;
  void* Allocate() override { return _AllocateMemory(DataSizeLoad()); }
  void Deallocate() override;
  bool IsDynamicSize() override { return true; }
  __PKBaseData* CreateObject() override { return new PKTextExpressionDef(); }
  EXTAG Tag() override { return kTag; }
  bool CloneMemoryFrom(__PKBaseData* other) override;
  // Copies the text to a new text block and raw text and the enclosure to
  // `item`, then saves the definition as `item`; answers that save.
  bool DeepSaveAs(std::uint16_t item) override;

  // Makes a zero-filled block of `size` bytes the data block, loaded with that
  // size; size 0 or less leaves no block. Answers the block.
  void* _AllocateMemory(std::int32_t size);
  // Loads the definition with the next number.
  bool LoadNext() override { return Load(std::uint16_t(GetItemNo() + 1)); }

  // Answers the definition's text as a new string the caller owns: the raw
  // text of its text block; empty when they do not load.
  PKString* CreateTextString();
  // Saves the text as the raw text of the definition's text block.
  bool SaveTextString(PKString* text);
  // Creates a new raw text and text block holding the text and names the
  // block; false (nothing changed here) when the host refuses either.
  bool SaveNewTextBlock(PKString* text);
  // Answers the definition's enclosure as a new object the caller owns; null
  // when the definition has none or it does not load.
  PKEnclosure* CreateEnclosure();
  // Asks the host for rehearsal mark `value` of this definition; on success
  // the text becomes the mark's text.
  bool MakeRehearsalMark(PKString* text, int value);
  // Joins the category, taking over its settings; false (unchanged) for a
  // null category or one numbered 0 or less.
  bool AssignToCategory(PKCategoryDef* category);
  // The host keeps these choices itself: they change nothing here.
  void SetCategoryFontUse(bool) {}
  void SetCategoryPosUse(bool) {}
  // Makes the description the text (the record grows to text length + 36
  // bytes).
  void SetDescription(PKString* text);
  // Sets the text to the description (empty when there is none).
  void GetDescription(PKString* text);

  std::int16_t GetTextBlockNumber() const { return std::int16_t(_Word(kTextBlockOffset)); }
  void SetTextBlockNumber(std::int16_t number) { _SetWord(kTextBlockOffset, std::uint16_t(number)); }
  std::uint16_t GetFlags() const { return _Word(kFlagsOffset); }
  void SetFlags(std::uint16_t flags) { _SetWord(kFlagsOffset, flags); }
  // The category number: the low 14 bits of the word at offset 26.
  std::int16_t GetCategoryNumber() const { return std::int16_t(_Word(kCategoryOffset) & kCategoryBits); }
  // Answers the 16-bit word at a byte offset (0 past the block).
  std::uint16_t _Word(int offset) const;
  // Sets the 16-bit word at a byte offset (ignored past the block).
  void _SetWord(int offset, std::uint16_t value);

 private:
  static constexpr int kTextBlockOffset = 0;
  static constexpr int kFlagsOffset = 10;
  static constexpr int kCategoryOffset = 26;
  static constexpr int kDescriptionOffset = 34;
  static constexpr std::uint16_t kCategoryBits = 0x3FFF;

  std::int32_t _blockSize = 0;
};
