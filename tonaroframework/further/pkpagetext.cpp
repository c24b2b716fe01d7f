/*
 * Keeps the page text's text block number in the record's first two bytes, read and written
 * through memcpy.
 */
#include "tonaroframework/further/pkpagetext.h"

#include <cstring>

#include "tonaroframework/further/pktextblock.h"

bool PKPageText::SaveNewTextBlock(PKString* text) {
  std::int16_t block = 0;
  // On failure the page text keeps the block number it had.
  if (!PKTextBlock::SaveNewWithText(text, PKTextBlock::kPageTextKind, &block)) return false;
  SetTextBlockNumber(block);
  return true;
}

std::int16_t PKPageText::GetTextBlockNumber() const {
  std::int16_t number;
  std::memcpy(&number, _record, sizeof number);
  return number;
}

void PKPageText::SetTextBlockNumber(std::int16_t number) { std::memcpy(_record, &number, sizeof number); }
