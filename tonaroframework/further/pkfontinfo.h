// A font description: name, point size and the host's style bits.
#pragma once

#include <cstdint>

#include "tonaroframework/foundation/pkbase.h"

class PKString;

class PKFontInfo : public __PKBase {
 public:
  static constexpr int kNameSize = 256;

  // Times New Roman, 12 points, no style bits.
  PKFontInfo();
  const char* ClassName() override { return "PKFontInfo"; }

  // Copies the name into `name`; null is left alone.
  void GetName(PKString* name) const;
  // Takes the name's bytes; longer names than 255 bytes are cut there.
  void SetName(PKString* name);
  // Answers the host's number of the font named; what the host answers for an
  // unknown name.
  std::int16_t GetNameByID() const;
  // Takes the host's name of font `fontNumber`; Times New Roman when the host
  // has none.
  void SetNameByID(std::int16_t fontNumber);
  // Answers whether size, name (case-sensitive) and the style bits that show
  // (0x01, 0x02, 0x04, 0x20, 0x40, 0x80) are the same; false for null.
  bool IsIdenticalTo(PKFontInfo* other) const;

  const char* GetNameBytes() const { return _name; }
  std::int16_t GetSize() const { return _size; }
  void SetSize(std::int16_t size) { _size = size; }
  std::uint16_t GetEffects() const { return _effects; }
  void SetEffects(std::uint16_t effects) { _effects = effects; }

 private:
  void _SetNameBytes(const char* name);

  char _name[kNameSize] = {};
  std::int16_t _size = 12;
  std::uint16_t _effects = 0;
};
