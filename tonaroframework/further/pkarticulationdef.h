// Articulation definitions: the document-wide record an articulation names,
// with its main and flipped symbols (character, font, size, style effects),
// its automatic placement side, and further placement and playback settings
// that two definitions can be compared on, group by group.
#pragma once

#include <cstdint>

#include "tonaroframework/records/pkother.h"

class PKFontInfo;

class PKArticulationDef : public __PKNoInciOther {
 public:
  static constexpr EXTAG kTag = 0x4F044958;  // 'O', 4, 'I', 'X'
  static constexpr std::int32_t kRecordSize = 48;
  static constexpr int kNameSize = 256;

  // Automatic placement sides; 0 is automatic placement off.
  enum POSITIONING_SIDES {
    POSITION_MANUAL = 0,
    POSITION_ABOVE_ENTRY,
    POSITION_ON_STEM_SIDE,
    POSITION_OPPOSITE_STEM,
    POSITION_BELOW_ENTRY,
    POSITION_INSIDE_STAFF,
  };

  const char *ClassName() override { return "PKArticulationDef"; }
  std::uint32_t ZorvanVersion() override { return 0x0F000000; }
  std::int32_t DataSizeLoad() override { return kRecordSize; }
  void *Allocate() override { return _record; }
  __PKBaseData *CreateObject() override { return new PKArticulationDef(); }
  EXTAG Tag() override { return kTag; }
  bool CloneMemoryFrom(__PKBaseData *other) override { return _CloneEmbeddedFrom(other, _record, kRecordSize); }

  // Writes the main symbol's font name: empty when the symbol is no font
  // character.
  void GetMainSymbolFont(char (*name)[kNameSize]);
  // Writes the flipped symbol's font name: empty when the symbol is no font
  // character.
  void GetFlippedSymbolFont(char (*name)[kNameSize]);
  // Answers whether the symbol's font name equals `name` byte for byte.
  bool IsMainSymbolFont(const char (*name)[kNameSize]);
  bool IsFlippedSymbolFont(const char (*name)[kNameSize]);
  // Sets the symbol's font by name through the host's font table; size and
  // flags stay.
  void SetMainSymbolFont(const char (*name)[kNameSize]);
  void SetFlippedSymbolFont(const char (*name)[kNameSize]);
  // Sets the symbol's size (low 8 bits).
  void SetMainSymbolSize(short size);
  void SetFlippedSymbolSize(short size);
  // Fills `info` with the symbol's font, effects and size (size 0 when no font
  // character).
  void GetMainSymbolFontInfo(PKFontInfo *info);
  void GetFlippedSymbolFontInfo(PKFontInfo *info);
  // Sets the symbol's font, effects and size from `info`.
  void SetMainSymbolFontInfo(PKFontInfo *info);
  void SetFlippedSymbolFontInfo(PKFontInfo *info);
  // Answers a new description (the caller owns it) of the main symbol's font,
  // with its stored size.
  PKFontInfo *CreateMainSymbolFontInfo();

  // Answers the automatic placement side (POSITION_MANUAL when it is off).
  POSITIONING_SIDES GetAutoPosSide() const;
  // Stores a placement side; a value above 5 changes nothing.
  void SetAutoPosSide(POSITIONING_SIDES side);

  // Answers whether the two look and behave alike: the symbols always, the
  // first group (further placement settings), second (offsets), third
  // (playback and collision) and fourth (automatic side) when asked.
  bool IsIdenticalTo(PKArticulationDef *other, bool first, bool second, bool third, bool fourth);

  // The 16-bit field at a byte offset (0 past the record).
  std::uint16_t GetField(int offset) const;
  void SetField(int offset, std::uint16_t value);
  // The byte at an offset (0 past the record).
  std::uint8_t GetByte(int offset) const;
  void SetByte(int offset, std::uint8_t value);

  // Record layout of the fields the framework reads.
  static constexpr int kMainSymbol = 0x00;
  static constexpr int kFlippedSymbol = 0x0C;
  static constexpr int kCharacter = 0;  // within a symbol
  static constexpr int kEffects = 1;
  static constexpr int kFontNumber = 2;
  static constexpr int kSize = 3;
  static constexpr int kPlacementOffset = 0x0A;
  static constexpr int kFlagsOffset = 0x16;
  static constexpr std::uint16_t kAutoPlacement = 0x0008;
  static constexpr std::uint16_t kMainNoFont = 0x0002;
  static constexpr std::uint16_t kFlippedNoFont = 0x0004;

 private:
  void _GetSymbolFont(int symbol, std::uint16_t noFontFlag, char (*name)[kNameSize]);
  bool _IsSymbolFont(int symbol, std::uint16_t noFontFlag, const char (*name)[kNameSize]);
  void _GetSymbolFontInfo(int symbol, std::uint16_t noFontFlag, PKFontInfo *info);
  void _SetSymbolFontInfo(int symbol, PKFontInfo *info);
  void _SetSymbolFont(int symbol, const char (*name)[kNameSize]);
  std::uint8_t _CharacterUnlessNoFont(int symbol, std::uint16_t noFontFlag) const;

  std::uint8_t _record[kRecordSize] = {};
};
