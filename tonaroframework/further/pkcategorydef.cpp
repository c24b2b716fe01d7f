#include "tonaroframework/further/pkcategorydef.h"

#include "tonaroframework/records/pkrecordfield.h"

std::uint16_t PKCategoryDef::GetField(int offset) const {
  if (offset < 0 || offset + 2 > kRecordSize) return 0;
  return _ReadRecordField<std::uint16_t>(_record, offset);
}

void PKCategoryDef::SetField(int offset, std::uint16_t value) {
  if (offset < 0 || offset + 2 > kRecordSize) return;
  _WriteRecordField(_record, offset, value);
}
