#include "tonaroframework/further/pkpagetext.h"

#include <cstring>

#include "tonaroframework/further/pktextblock.h"
#include "tonaroframework/records/pkrecordfield.h"

bool PKPageText::SaveNewTextBlock(PKString* text) {
  std::int16_t block = 0;
  if (!PKTextBlock::SaveNewWithText(text, PKTextBlock::kPageTextKind, &block)) return false;
  SetTextBlockNumber(block);
  return true;
}

std::int16_t PKPageText::GetTextBlockNumber() const { return _ReadRecordField<std::int16_t>(_record, 0); }

void PKPageText::SetTextBlockNumber(std::int16_t number) { _WriteRecordField(_record, 0, number); }
