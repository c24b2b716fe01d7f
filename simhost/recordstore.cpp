#include "simhost/recordstore.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "simhost/hostmeaning.h"

namespace simhost {
namespace {

// One number of a key: where it lies, how wide it is, whether it is signed.
struct KeyField {
  std::uint8_t offset;
  std::uint8_t width;
  bool isSigned;
};

struct LayoutFields {
  KeyField fields[3];
  std::uint8_t count;
};

// The fields of each layout; a key's rank (OrderOfKey) is made of the same fields.
const LayoutFields& FieldsOf(KeyLayout layout) {
  static const LayoutFields kItemInci = {{{0, 2, false}, {2, 2, true}}, 2};
  static const LayoutFields kEntryInci = {{{0, 4, true}, {4, 2, true}}, 2};
  static const LayoutFields kTripleInci = {{{0, 2, true}, {2, 2, true}, {4, 2, true}}, 3};
  static const LayoutFields kItemInciPlace = {{{0, 2, false}, {2, 2, true}, {4, 4, true}}, 3};
  static const LayoutFields kNumber = {{{0, 2, true}}, 1};
  switch (layout) {
    case KeyLayout::kEntryInci: return kEntryInci;
    case KeyLayout::kTripleInci: return kTripleInci;
    case KeyLayout::kItemInciPlace: return kItemInciPlace;
    case KeyLayout::kNumber: return kNumber;
    case KeyLayout::kItemInci: break;
  }
  return kItemInci;
}

// The tags whose key is not an item number and an inci.
struct TagLayout {
  EXTAG tag;
  KeyLayout layout;
};
const TagLayout kTagLayouts[] = {
    {tags::kTuplet, KeyLayout::kEntryInci},
    {tags::kArticulation, KeyLayout::kEntryInci},
    {tags::kShapeEntryMark, KeyLayout::kEntryInci},
    {tags::kDotMod, KeyLayout::kEntryInci},
    {tags::kFrameHold, KeyLayout::kTripleInci},
    {tags::kIndependentCell, KeyLayout::kTripleInci},
    {tags::kChord, KeyLayout::kTripleInci},
    {tags::kMidiExpression, KeyLayout::kTripleInci},
    {tags::kCenterShape, KeyLayout::kTripleInci},
    {tags::kGroup, KeyLayout::kTripleInci},
    {tags::kCurrentStaffSpec, KeyLayout::kItemInciPlace},
    {tags::kClefDef, KeyLayout::kNumber},
};

std::int64_t ReadField(const RecordKey& key, const KeyField& field) {
  if (field.width == 4) {
    std::uint32_t value;
    std::memcpy(&value, key.data() + field.offset, 4);
    return field.isSigned ? std::int64_t(std::int32_t(value)) : std::int64_t(value);
  }
  std::uint16_t value;
  std::memcpy(&value, key.data() + field.offset, 2);
  return field.isSigned ? std::int64_t(std::int16_t(value)) : std::int64_t(value);
}

void WriteField(RecordKey* key, const KeyField& field, std::int64_t value) {
  if (field.width == 4) {
    const std::uint32_t word = std::uint32_t(value);
    std::memcpy(key->data() + field.offset, &word, 4);
  } else {
    const std::uint16_t word = std::uint16_t(value);
    std::memcpy(key->data() + field.offset, &word, 2);
  }
}

// The greatest number a field holds.
std::int64_t GreatestValue(const KeyField& field) {
  return (std::int64_t(1) << (8 * field.width - (field.isSigned ? 1 : 0))) - 1;
}

// The key with the numbers of `key` before field `first`, and the least (or
// greatest) value in that field and the others: the first (or last) place
// where records sharing those numbers can stand.
RecordKey BoundOf(const RecordKey& key, const LayoutFields& layout, std::uint8_t first, bool greatest) {
  RecordKey bound;
  bound.fill(greatest ? 0xFF : 0x00);
  for (std::uint8_t i = 0; i < layout.count; ++i) {
    const KeyField& field = layout.fields[i];
    const std::int64_t least = field.isSigned ? -(std::int64_t(1) << (8 * field.width - 1)) : 0;
    WriteField(&bound, field, i < first ? ReadField(key, field) : greatest ? GreatestValue(field) : least);
  }
  return bound;
}

// A number given as -1: every bit of the field set.
bool IsAskedFor(const RecordKey& key, const KeyField& field) {
  for (std::uint8_t i = 0; i < field.width; ++i)
    if (key[field.offset + i] != 0xFF) return false;
  return true;
}

// The key of a layout holding these numbers, in the layout's order.
RecordKey KeyOf(KeyLayout layout, std::initializer_list<std::int64_t> numbers) {
  const LayoutFields& fields = FieldsOf(layout);
  RecordKey key{};
  std::uint8_t i = 0;
  for (std::int64_t number : numbers) WriteField(&key, fields.fields[i++], number);
  return key;
}

}  // namespace

KeyLayout KeyLayoutOf(EXTAG tag) {
  for (const TagLayout& row : kTagLayouts)
    if (row.tag == tag) return row.layout;
  return KeyLayout::kItemInci;
}

RecordKey ItemKey(std::uint16_t item, std::int16_t inci) { return KeyOf(KeyLayout::kItemInci, {item, inci}); }

RecordKey EntryKey(std::int32_t entryNumber, std::int16_t inci) {
  return KeyOf(KeyLayout::kEntryInci, {entryNumber, inci});
}

RecordKey TripleKey(std::int16_t first, std::int16_t second, std::int16_t inci) {
  return KeyOf(KeyLayout::kTripleInci, {first, second, inci});
}

RecordKey PlaceKey(std::uint16_t item, std::int16_t inci, std::int32_t place) {
  return KeyOf(KeyLayout::kItemInciPlace, {item, inci, place});
}

RecordKey NumberKey(std::int16_t number) { return KeyOf(KeyLayout::kNumber, {number}); }

RecordKey KeyFrom(const void* key) {
  RecordKey copy{};
  if (key != nullptr) std::memcpy(copy.data(), key, copy.size());
  return copy;
}

std::vector<std::int64_t> KeyNumbers(EXTAG tag, const RecordKey& key) {
  const LayoutFields& layout = FieldsOf(KeyLayoutOf(tag));
  std::vector<std::int64_t> numbers;
  for (std::uint8_t i = 0; i < layout.count; ++i) numbers.push_back(ReadField(key, layout.fields[i]));
  return numbers;
}

std::int64_t FirstKeyNumber(EXTAG tag, const RecordKey& key) {
  return ReadField(key, FieldsOf(KeyLayoutOf(tag)).fields[0]);
}

RecordStore::KeyRank RecordStore::OrderOfKey(KeyLayout layout, const RecordKey& key) {
  const LayoutFields& fields = FieldsOf(layout);
  KeyRank rank = 0;
  std::size_t used = 0;
  for (std::uint8_t i = 0; i < fields.count; ++i) {
    const KeyField& field = fields.fields[i];
    const std::uint64_t bits = 8u * field.width;
    std::uint64_t value = std::uint64_t(ReadField(key, field)) & ((std::uint64_t(1) << bits) - 1);
    // Flipping the sign bit makes a signed field's order that of its unsigned bits.
    if (field.isSigned) value ^= std::uint64_t(1) << (bits - 1);
    rank = (rank << bits) | value;
    used = field.offset + field.width;
  }
  // The layouts' fields lie one after another from the first byte.
  for (std::size_t at = used; at < key.size(); ++at) rank = (rank << 8) | key[at];
  return rank;
}

RecordKey RecordStore::KeyOfOrder(KeyLayout layout, KeyRank rank) {
  const LayoutFields& fields = FieldsOf(layout);
  RecordKey key{};
  const std::size_t used = fields.fields[fields.count - 1].offset + fields.fields[fields.count - 1].width;
  for (std::size_t at = key.size(); at > used; --at) {
    key[at - 1] = std::uint8_t(rank & 0xFF);
    rank >>= 8;
  }
  for (std::uint8_t i = fields.count; i > 0; --i) {
    const KeyField& field = fields.fields[i - 1];
    const std::uint64_t bits = 8u * field.width;
    std::uint64_t value = rank & ((std::uint64_t(1) << bits) - 1);
    if (field.isSigned) value ^= std::uint64_t(1) << (bits - 1);
    WriteField(&key, field, std::int64_t(value));
    rank >>= bits;
  }
  return key;
}

RecordStore::TagRecords& RecordStore::RecordsOf(EXTAG tag) {
  auto found = _records.find(tag);
  if (found == _records.end()) found = _records.emplace(tag, TagRecords{KeyLayoutOf(tag), {}, {}, {}, {}, 0}).first;
  return found->second;
}

const RecordStore::TagRecords* RecordStore::RecordsOfConst(EXTAG tag) const {
  auto found = _records.find(tag);
  return found == _records.end() ? nullptr : &found->second;
}

void RecordStore::TagRecords::Insert(std::size_t at, KeyRank rank, RecordBytes bytes) {
  std::uint32_t slot;
  if (freeSlots.empty()) {
    slot = std::uint32_t(bodies.size());
    bodies.push_back(std::move(bytes));
  } else {
    slot = freeSlots.back();
    freeSlots.pop_back();
    bodies[slot] = std::move(bytes);
  }
  ranks.insert(ranks.begin() + std::ptrdiff_t(at), rank);
  slots.insert(slots.begin() + std::ptrdiff_t(at), slot);
}

void RecordStore::TagRecords::Erase(std::size_t at) {
  const std::uint32_t slot = slots[at];
  bodies[slot] = RecordBytes();
  freeSlots.push_back(slot);
  ranks.erase(ranks.begin() + std::ptrdiff_t(at));
  slots.erase(slots.begin() + std::ptrdiff_t(at));
}

void RecordStore::TagRecords::LowerRank(std::size_t at, KeyRank rank) {
  const std::size_t target = std::size_t(std::lower_bound(ranks.begin(), ranks.begin() + std::ptrdiff_t(at), rank) - ranks.begin());
  if (target < at && ranks[target] == rank) {
    Erase(at);
    return;
  }
  // Between `target` and `at` lie the records ranked between the new rank and the old.
  const std::uint32_t slot = slots[at];
  std::move_backward(ranks.begin() + std::ptrdiff_t(target), ranks.begin() + std::ptrdiff_t(at), ranks.begin() + std::ptrdiff_t(at) + 1);
  std::move_backward(slots.begin() + std::ptrdiff_t(target), slots.begin() + std::ptrdiff_t(at), slots.begin() + std::ptrdiff_t(at) + 1);
  ranks[target] = rank;
  slots[target] = slot;
}

std::size_t RecordStore::Locate(const TagRecords& records, KeyRank rank) {
  const std::vector<KeyRank>& ranks = records.ranks;
  const std::size_t count = ranks.size();
  std::size_t at = 0;
  if (records.finger < count && ranks[records.finger] <= rank) {
    at = records.finger;
    if (ranks[at] != rank) ++at;
    if (at < count && ranks[at] < rank)
      at = std::size_t(std::lower_bound(ranks.begin() + std::ptrdiff_t(at), ranks.end(), rank) - ranks.begin());
  } else {
    at = std::size_t(std::lower_bound(ranks.begin(), ranks.end(), rank) - ranks.begin());
  }
  const bool found = at < count && ranks[at] == rank;
  records.finger = found || at == 0 ? at : at - 1;
  return at;
}

const RecordBytes* RecordStore::Find(EXTAG tag, const RecordKey& key) const {
  const TagRecords* records = RecordsOfConst(tag);
  if (records == nullptr) return nullptr;
  const KeyRank rank = OrderOfKey(records->layout, key);
  const std::size_t at = Locate(*records, rank);
  return at < records->ranks.size() && records->ranks[at] == rank ? &records->bodies[records->slots[at]] : nullptr;
}

RecordBytes* RecordStore::FindMutable(EXTAG tag, const RecordKey& key) {
  return const_cast<RecordBytes*>(Find(tag, key));
}

void RecordStore::Save(EXTAG tag, const RecordKey& key, RecordBytes bytes) {
  TagRecords& records = RecordsOf(tag);
  const KeyRank rank = OrderOfKey(records.layout, key);
  const std::size_t at = Locate(records, rank);
  if (at < records.ranks.size() && records.ranks[at] == rank) {
    records.BytesAt(at) = std::move(bytes);
    return;
  }
  records.Insert(at, rank, std::move(bytes));
  records.finger = at;
}

bool RecordStore::CompleteKey(EXTAG tag, RecordKey* key) const {
  const KeyLayout kind = KeyLayoutOf(tag);
  const LayoutFields& layout = FieldsOf(kind);
  std::uint8_t first = layout.count;
  for (std::uint8_t i = 0; i < layout.count; ++i)
    if (IsAskedFor(*key, layout.fields[i])) {
      first = i;
      break;
    }
  if (first == layout.count) return true;  // nothing to assign
  if (kind == KeyLayout::kEntryInci && first == 0) return false;  // entry numbers come from frames

  // The records that share the numbers before the one to assign lie together:
  // the store orders keys field by field.
  const TagRecords* records = RecordsOfConst(tag);
  auto sharesNumbers = [&layout, first, key, kind](KeyRank rank) {
    const RecordKey other = KeyOfOrder(kind, rank);
    for (std::uint8_t i = 0; i < first; ++i)
      if (ReadField(other, layout.fields[i]) != ReadField(*key, layout.fields[i])) return false;
    return true;
  };
  auto fieldOf = [&layout, first, kind](KeyRank rank) { return ReadField(KeyOfOrder(kind, rank), layout.fields[first]); };
  std::int64_t value = 0;
  if (first + 1 < layout.count) {
    // One above the largest number taken (at least 1): that of the last of those records.
    value = 1;
    if (records != nullptr) {
      const std::vector<KeyRank>& ranks = records->ranks;
      auto after = std::upper_bound(ranks.begin(), ranks.end(), OrderOfKey(kind, BoundOf(*key, layout, first, true)));
      if (after != ranks.begin() && sharesNumbers(*std::prev(after)))
        value = std::max(value, fieldOf(*std::prev(after)) + 1);
    }
    for (std::uint8_t i = first + 1; i < layout.count; ++i)
      if (IsAskedFor(*key, layout.fields[i])) WriteField(key, layout.fields[i], 0);
  } else if (records != nullptr) {
    // The first inci from 0 that no record takes.
    const std::vector<KeyRank>& ranks = records->ranks;
    for (auto record = std::lower_bound(ranks.begin(), ranks.end(), OrderOfKey(kind, BoundOf(*key, layout, first, false)));
         record != ranks.end() && sharesNumbers(*record); ++record) {
      const std::int64_t used = fieldOf(*record);
      if (used == value) ++value;
    }
  }
  // A number past the field's range would wrap round to one that is taken or invalid.
  if (value > GreatestValue(layout.fields[first])) return false;
  WriteField(key, layout.fields[first], value);
  return true;
}

bool RecordStore::Create(EXTAG tag, RecordKey* key, RecordBytes bytes) {
  RecordKey completed = *key;
  if (!CompleteKey(tag, &completed) || Find(tag, completed) != nullptr) return false;
  *key = completed;
  Save(tag, completed, std::move(bytes));
  return true;
}

bool RecordStore::Delete(EXTAG tag, const RecordKey& key) {
  auto found = _records.find(tag);
  if (found == _records.end()) return false;
  TagRecords& records = found->second;
  const KeyRank rank = OrderOfKey(records.layout, key);
  const std::size_t at = Locate(records, rank);
  if (at == records.ranks.size() || records.ranks[at] != rank) return false;
  records.Erase(at);
  if (records.layout == KeyLayout::kEntryInci) {
    const std::vector<std::int64_t> numbers = KeyNumbers(tag, key);
    CloseInciGap(records, std::int32_t(numbers[0]), std::int16_t(numbers[1]));
  }
  return true;
}

void RecordStore::CloseInciGap(TagRecords& records, std::int32_t entryNumber, std::int16_t inci) {
  for (std::int32_t above = std::int32_t(inci) + 1; above <= 0x7FFF; ++above) {
    const KeyRank rank = OrderOfKey(records.layout, EntryKey(entryNumber, std::int16_t(above)));
    const std::size_t at = Locate(records, rank);
    if (at == records.ranks.size() || records.ranks[at] != rank) break;
    records.LowerRank(at, OrderOfKey(records.layout, EntryKey(entryNumber, std::int16_t(above - 1))));
  }
}

bool RecordStore::Next(EXTAG tag, RecordKey* key) const {
  const TagRecords* records = RecordsOfConst(tag);
  if (records == nullptr) return false;
  const std::vector<KeyRank>& ranks = records->ranks;
  auto after = std::upper_bound(ranks.begin(), ranks.end(), OrderOfKey(records->layout, *key));
  if (after == ranks.end()) return false;
  *key = KeyOfOrder(records->layout, *after);
  return true;
}

bool RecordStore::Previous(EXTAG tag, RecordKey* key) const {
  const TagRecords* records = RecordsOfConst(tag);
  if (records == nullptr) return false;
  const std::vector<KeyRank>& ranks = records->ranks;
  auto at = std::lower_bound(ranks.begin(), ranks.end(), OrderOfKey(records->layout, *key));
  if (at == ranks.begin()) return false;
  *key = KeyOfOrder(records->layout, *std::prev(at));
  return true;
}

std::vector<std::pair<RecordKey, const RecordBytes*>> RecordStore::All(EXTAG tag) const {
  std::vector<std::pair<RecordKey, const RecordBytes*>> all;
  ForEach(tag, [&all](const RecordKey& key, const RecordBytes& bytes) { all.emplace_back(key, &bytes); });
  return all;
}

std::vector<EXTAG> RecordStore::Tags() const {
  std::vector<EXTAG> tagList;
  for (const auto& group : _records)
    if (!group.second.ranks.empty()) tagList.push_back(group.first);
  return tagList;
}

std::size_t RecordStore::Count(EXTAG tag) const {
  if (tag != 0) {
    const TagRecords* records = RecordsOfConst(tag);
    return records == nullptr ? 0 : records->ranks.size();
  }
  std::size_t total = 0;
  for (const auto& group : _records) total += group.second.ranks.size();
  return total;
}

}  // namespace simhost
