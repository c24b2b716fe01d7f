// The engraved dimensions of one measure on one staff, as the host reports
// them in its measure-metrics record (80 bytes, the host's layout).
#pragma once

#include <cstdint>

#include "tonaroframework/foundation/pkbase.h"

class PKCell;

class PKMeasureMetrics : public __PKBase {
 public:
  static constexpr std::int32_t kRecordSize = 80;

  const char* ClassName() override { return "PKMeasureMetrics"; }

  // Asks the host for the metrics of the cell's measure on its staff; `update`
  // is passed on as the host's flag. False (record unchanged) without a cell
  // or when the host refuses.
  bool Load(PKCell* cell, bool update);

  // Answers the signed 32-bit value at a byte offset of the record; 0 outside it.
  std::int32_t GetSigned32(int offset) const;
  const std::uint8_t* GetRecordBytes() const { return _record; }

 private:
  // Aligned for the host, which writes 32-bit values into it.
  alignas(4) std::uint8_t _record[kRecordSize] = {};
};
