/*
 * Keeps a font as a fixed 256-byte name with a size and style bits, turning names into host font
 * numbers and back through host calls.
 */
#include "tonaroframework/further/pkfontinfo.h"

#include <cstring>

#include "tonaroframework/foundation/pkstring.h"
#include "tonaropdk/hkservices.h"

namespace {
constexpr const char* kDefaultName = "Times New Roman";
// The style bits that change how a text looks; the others are the host's
// bookkeeping.
constexpr std::uint16_t kVisibleEffects = 0x01 | 0x02 | 0x04 | 0x20 | 0x40 | 0x80;
}  // namespace

PKFontInfo::PKFontInfo() { _SetNameBytes(kDefaultName); }

void PKFontInfo::_SetNameBytes(const char* name) {
  // strncpy leaves no terminator when the source is 255 bytes or longer; the explicit last byte
  // supplies one.
  std::strncpy(_name, name, kNameSize - 1);
  _name[kNameSize - 1] = 0;
}

void PKFontInfo::GetName(PKString* name) const {
  if (name != nullptr) name->SetCString(_name);
}

void PKFontInfo::SetName(PKString* name) { _SetNameBytes(name != nullptr ? name->GetCString() : ""); }

std::int16_t PKFontInfo::GetNameByID() const { return HK_FontNameToNum(_name, kTonaroFrameworkVersion); }

void PKFontInfo::SetNameByID(std::int16_t fontNumber) {
  char buffer[kNameSize] = {};
  // A nonzero host answer is taken to mean the buffer holds a name; the forced last byte keeps
  // that name terminated.
  if (HK_FontNumToName(fontNumber, buffer, kTonaroFrameworkVersion) != 0) {
    buffer[kNameSize - 1] = 0;
    _SetNameBytes(buffer);
  } else {
    _SetNameBytes(kDefaultName);
  }
}

bool PKFontInfo::IsIdenticalTo(PKFontInfo* other) const {
  // XOR marks the differing bits and the mask keeps only the visible ones, so effects 0x0101 and
  // 0x0001 compare equal.
  return other != nullptr && ((_effects ^ other->_effects) & kVisibleEffects) == 0 && _size == other->_size &&
         std::strcmp(_name, other->_name) == 0;
}
