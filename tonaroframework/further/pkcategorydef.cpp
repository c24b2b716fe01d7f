/*
 * Reads and writes 16-bit fields of the category record at byte offsets, copying bytes so any
 * offset works without alignment.
 */
#include "tonaroframework/further/pkcategorydef.h"

#include <cstring>

std::uint16_t PKCategoryDef::GetField(int offset) const {
  // Offset 96 is the last one accepted: 96 + 2 = 98.
  if (offset < 0 || offset + 2 > kRecordSize) return 0;
  std::uint16_t value;
  std::memcpy(&value, _record + offset, sizeof value);
  return value;
}

void PKCategoryDef::SetField(int offset, std::uint16_t value) {
  if (offset < 0 || offset + 2 > kRecordSize) return;
  std::memcpy(_record + offset, &value, sizeof value);
}
