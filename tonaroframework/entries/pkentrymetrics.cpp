/*
 * Fills a 200-byte record with the host's metrics for one note entry, optionally followed by its
 * measure's metrics, and reads fields from it at fixed byte offsets. Both load paths go through
 * _QueryEntry, which passes the class-wide PKNoteEntry::_entrymetricsshouldupdate request to the
 * host. The request is cleared only after every query of the path succeeds, so a failure leaves it
 * pending for the next load.
 */
#include "tonaroframework/entries/pkentrymetrics.h"

#include <cstring>

#include "tonaropdk/hkservices.h"
#include "tonaroframework/entries/pknoteentry.h"
#include "tonaroframework/score/pkcell.h"

namespace {

// Answers the value at `offset` of a host record (records are packed).
template <class Value>
Value ReadAt(const std::uint8_t* record, int offset) {
  Value value;
  // memcpy rather than a cast, because fields of a packed record can sit at any alignment.
  std::memcpy(&value, record + offset, sizeof value);
  return value;
}

}  // namespace

bool PKEntryMetrics::_QueryEntry(PKNoteEntry* entry) {
  // Zeroed before asking, so a refused query leaves no values from an earlier load.
  std::memset(_entryRecord, 0, sizeof _entryRecord);
  const std::int16_t answer =
      HK_GetEntryMetrics(entry->GetStaff(), entry->GetMeasure(), std::int32_t(entry->GetEntryNumber()), _entryRecord,
                         0, PKNoteEntry::_entrymetricsshouldupdate ? 1 : 0, kTonaroFrameworkVersion);
  return answer != 0;
}

bool PKEntryMetrics::LoadEntry(PKNoteEntry* entry) {
  if (entry == nullptr || !_QueryEntry(entry)) return false;
  PKNoteEntry::_entrymetricsshouldupdate = false;
  return true;
}

bool PKEntryMetrics::LoadEntryAndMeasure(PKNoteEntry* entry) {
  if (entry == nullptr || !_QueryEntry(entry)) return false;
  PKCell cell(entry->GetMeasure(), entry->GetStaff());
  // The measure load receives the same update request, which is still set at this point.
  if (!_measure.Load(&cell, PKNoteEntry::_entrymetricsshouldupdate)) return false;
  PKNoteEntry::_entrymetricsshouldupdate = false;
  return true;
}

bool PKEntryMetrics::IsStemUp() const { return (std::uint32_t(_Read32(0x0A)) & 0x1) != 0; }

int PKEntryMetrics::GetNoteItemCount() const {
  const std::int16_t count = _Read16(0x08);
  // The record holds twelve items at most, whatever the count says.
  if (count < 0) return 0;
  // A count of 15 reads as 12 and -3 as 0, so item offsets stay inside the 200-byte record: item
  // 11 ends at byte 200.
  return count > kMaxNoteItems ? kMaxNoteItems : count;
}

int PKEntryMetrics::Scale(std::int32_t value, std::int32_t divisor) {
  if (divisor == 0) return -1;
  const std::int64_t scaled = std::int64_t(value) * 10000 / divisor;
  // Only the low 16 bits survive. Value 3 with divisor 4 gives 7500, while value 10 with divisor 1
  // gives 100000, whose low bits read as -31072.
  return std::int16_t(std::uint16_t(std::uint64_t(scaled) & 0xFFFF));
}

std::int32_t PKEntryMetrics::_Read32(int offset) const { return ReadAt<std::int32_t>(_entryRecord, offset); }

std::int16_t PKEntryMetrics::_Read16(int offset) const { return ReadAt<std::int16_t>(_entryRecord, offset); }
