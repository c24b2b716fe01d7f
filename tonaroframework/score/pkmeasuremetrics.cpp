/*
 * Fills an 80-byte host measure-metrics record for a cell and reads signed 32-bit values out of
 * it.
 */
#include "tonaroframework/score/pkmeasuremetrics.h"

#include <cstring>

#include "tonaroframework/score/pkcell.h"
#include "tonaropdk/hkservices.h"

bool PKMeasureMetrics::Load(PKCell* cell, bool update) {
  if (cell == nullptr) return false;
  return HK_GetMeasureMetrics(std::int16_t(cell->GetStaff()), std::int16_t(cell->GetMeasure()), _record,
                              update ? 1 : 0, kTonaroFrameworkVersion) != 0;
}

std::int32_t PKMeasureMetrics::GetSigned32(int offset) const {
  // Example: offset 76 reads the last four bytes; offset 77 or any negative offset answers 0.
  if (offset < 0 || offset + 4 > kRecordSize) return 0;
  std::int32_t value;
  std::memcpy(&value, _record + offset, sizeof value);
  return value;
}
