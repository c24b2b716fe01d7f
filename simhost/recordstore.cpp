/*
 * Stores records per tag and orders each key by an integer rank that OrderOfKey builds field by
 * field, with signed fields in signed order; KeyOfOrder turns a rank back into a key. Each tag
 * holds its sorted ranks in blocks of at most 512, with slot indexes into a bodies vector whose
 * freed slots are reused. Find, Save, Delete, Next and Previous all locate positions through
 * Bound. Create first fills fields given as -1 through CompleteKey, and deleting an entry-inci
 * record moves the higher incis of that entry down by one.
 */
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
  // Decides sign extension on reading and the order of the field in the rank.
  bool isSigned;
};

struct LayoutFields {
  KeyField fields[3];
  // How many entries of fields the layout uses.
  std::uint8_t count;
};

// The fields of each layout; a key's rank (OrderOfKey) is made of the same fields.
const LayoutFields& FieldsOf(KeyLayout layout) {
  // Unsigned two-byte item number, then a signed inci; also the layout of every tag not listed
  // below.
  static const LayoutFields kItemInci = {{{0, 2, false}, {2, 2, true}}, 2};
  // Signed four-byte entry number, then the inci at offset 4.
  static const LayoutFields kEntryInci = {{{0, 4, true}, {4, 2, true}}, 2};
  static const LayoutFields kTripleInci = {{{0, 2, true}, {2, 2, true}, {4, 2, true}}, 3};
  // The place is a signed four-byte number at offset 4.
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
    // Two bytes FF FF read as -1 when signed and as 65535 when unsigned; the bytes are taken in
    // the machine's order.
    return field.isSigned ? std::int64_t(std::int32_t(value)) : std::int64_t(value);
  }
  std::uint16_t value;
  std::memcpy(&value, key.data() + field.offset, 2);
  return field.isSigned ? std::int64_t(std::int16_t(value)) : std::int64_t(value);
}

// The value is cut to the field width, so -1 writes all ones.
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
  // 32767 for a signed two-byte field, 65535 for an unsigned one and 2147483647 for a signed
  // four-byte one.
  return (std::int64_t(1) << (8 * field.width - (field.isSigned ? 1 : 0))) - 1;
}

// The key with the numbers of `key` before field `first`, and the least (or
// greatest) value in that field and the others: the first (or last) place
// where records sharing those numbers can stand.
RecordKey BoundOf(const RecordKey& key, const LayoutFields& layout, std::uint8_t first, bool greatest) {
  RecordKey bound;
  // Bytes past the fields also enter the rank, so they take the extreme value too and the bound
  // covers every such tail.
  bound.fill(greatest ? 0xFF : 0x00);
  for (std::uint8_t i = 0; i < layout.count; ++i) {
    const KeyField& field = layout.fields[i];
    // For a signed two-byte field, -32768.
    const std::int64_t least = field.isSigned ? -(std::int64_t(1) << (8 * field.width - 1)) : 0;
    WriteField(&bound, field, i < first ? ReadField(key, field) : greatest ? GreatestValue(field) : least);
  }
  return bound;
}

// A number given as -1: every bit of the field set.
bool IsAskedFor(const RecordKey& key, const KeyField& field) {
  // An unsigned field holding 0xFFFF also counts as asked for.
  for (std::uint8_t i = 0; i < field.width; ++i)
    if (key[field.offset + i] != 0xFF) return false;
  return true;
}

// The key of a layout holding these numbers, in the layout's order.
RecordKey KeyOf(KeyLayout layout, std::initializer_list<std::int64_t> numbers) {
  const LayoutFields& fields = FieldsOf(layout);
  RecordKey key{};
  std::uint8_t i = 0;
  // Callers pass at most the layout's count of numbers; bytes not written stay zero.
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

// A null key gives the all-zero key.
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

// Concatenates the fields, most significant first, then the bytes after them. A triple key (0, -1,
// 0) gives 0x8000, then 0x7FFF, then 0x8000, so -1 sorts before 0.
RecordStore::KeyRank RecordStore::OrderOfKey(KeyLayout layout, const RecordKey& key) {
  const LayoutFields& fields = FieldsOf(layout);
  KeyRank rank = 0;
  std::size_t used = 0;
  for (std::uint8_t i = 0; i < fields.count; ++i) {
    const KeyField& field = fields.fields[i];
    const std::uint64_t bits = 8u * field.width;
    // Masking drops the upper bits that sign extension put in.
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

// Undoes OrderOfKey: the tail bytes come from the low end of the rank, then the fields from last
// to first.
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
    // Flipping the sign bit back restores the signed value, which WriteField then truncates.
    if (field.isSigned) value ^= std::uint64_t(1) << (bits - 1);
    WriteField(&key, field, std::int64_t(value));
    rank >>= bits;
  }
  return key;
}

RecordStore::TagRecords& RecordStore::RecordsOf(EXTAG tag) {
  auto found = _records.find(tag);
  // Only the mutable path creates a tag's entry; const lookups return null instead.
  if (found == _records.end()) found = _records.emplace(tag, TagRecords{KeyLayoutOf(tag), {}, {}, {}, 0, 0}).first;
  return found->second;
}

const RecordStore::TagRecords* RecordStore::RecordsOfConst(EXTAG tag) const {
  auto found = _records.find(tag);
  return found == _records.end() ? nullptr : &found->second;
}

// Finds the first position whose rank is greater than the given rank (after) or at least it, and
// returns {0, 0} when the tag is empty. It tries the block remembered in finger, then the next
// one, before searching, so successive nearby lookups skip the search.
RecordStore::Position RecordStore::TagRecords::Bound(KeyRank rank, bool after) const {
  if (blocks.empty()) return {};
  // Whether a rank stands at or past the bound.
  auto reaches = [rank, after](KeyRank other) { return after ? other > rank : other >= rank; };
  // A block holds the bound when its last rank reaches the bound and the previous block's last
  // rank does not.
  auto holdsBound = [this, &reaches](std::size_t block) {
    return block < blocks.size() && reaches(blocks[block].ranks.back()) &&
           (block == 0 || !reaches(blocks[block - 1].ranks.back()));
  };
  std::size_t block = finger;
  if (!holdsBound(block)) {
    block = finger + 1;
    if (!holdsBound(block))
      block = std::size_t(std::partition_point(blocks.begin(), blocks.end(),
                                               [&reaches](const Block& run) { return !reaches(run.ranks.back()); }) -
                          blocks.begin());
  }
  // Past every rank, the result is the end of the last block: Holds fails there and Insert appends
  // at it.
  if (block == blocks.size()) return {block - 1, blocks.back().ranks.size()};
  finger = block;
  const std::vector<KeyRank>& ranks = blocks[block].ranks;
  auto at = after ? std::upper_bound(ranks.begin(), ranks.end(), rank) : std::lower_bound(ranks.begin(), ranks.end(), rank);
  return {block, std::size_t(at - ranks.begin())};
}

bool RecordStore::TagRecords::Holds(Position where, KeyRank rank) const {
  return where.block < blocks.size() && where.at < blocks[where.block].ranks.size() && RankAt(where) == rank;
}

void RecordStore::TagRecords::Insert(Position where, KeyRank rank, RecordBytes bytes) {
  // The length past which a run is split in two.
  constexpr std::size_t kLongestRun = 512;
  // Reuses a slot freed by Erase before growing bodies.
  std::uint32_t slot;
  if (freeSlots.empty()) {
    slot = std::uint32_t(bodies.size());
    bodies.push_back(std::move(bytes));
  } else {
    slot = freeSlots.back();
    freeSlots.pop_back();
    bodies[slot] = std::move(bytes);
  }
  // An empty tag gets its first block here, since Bound returned {0, 0}.
  if (blocks.empty()) blocks.emplace_back();
  Block& block = blocks[where.block];
  block.ranks.insert(block.ranks.begin() + std::ptrdiff_t(where.at), rank);
  block.slots.insert(block.slots.begin() + std::ptrdiff_t(where.at), slot);
  ++count;
  // A run of 513 ranks splits into 256 kept and 257 moved to a new block right after it.
  if (block.ranks.size() <= kLongestRun) return;
  const std::ptrdiff_t half = std::ptrdiff_t(block.ranks.size() / 2);
  Block upper;
  upper.ranks.assign(block.ranks.begin() + half, block.ranks.end());
  upper.slots.assign(block.slots.begin() + half, block.slots.end());
  block.ranks.resize(std::size_t(half));
  block.slots.resize(std::size_t(half));
  blocks.insert(blocks.begin() + std::ptrdiff_t(where.block) + 1, std::move(upper));
}

void RecordStore::TagRecords::Erase(Position where) {
  Block& block = blocks[where.block];
  const std::uint32_t slot = block.slots[where.at];
  // The bytes are dropped now, and the slot is refilled by a later Insert.
  bodies[slot] = RecordBytes();
  freeSlots.push_back(slot);
  block.ranks.erase(block.ranks.begin() + std::ptrdiff_t(where.at));
  block.slots.erase(block.slots.begin() + std::ptrdiff_t(where.at));
  --count;
  // Empty blocks are removed, so every block has a last rank for Bound to compare.
  if (block.ranks.empty()) blocks.erase(blocks.begin() + std::ptrdiff_t(where.block));
}

const RecordBytes* RecordStore::Find(EXTAG tag, const RecordKey& key) const {
  const TagRecords* records = RecordsOfConst(tag);
  if (records == nullptr) return nullptr;
  const KeyRank rank = OrderOfKey(records->layout, key);
  const Position where = records->Bound(rank, false);
  // The rank found at the bound must equal the key's rank; otherwise the key is absent.
  return records->Holds(where, rank) ? &records->bodies[records->blocks[where.block].slots[where.at]] : nullptr;
}

RecordBytes* RecordStore::FindMutable(EXTAG tag, const RecordKey& key) {
  return const_cast<RecordBytes*>(Find(tag, key));
}

void RecordStore::Save(EXTAG tag, const RecordKey& key, RecordBytes bytes) {
  TagRecords& records = RecordsOf(tag);
  const KeyRank rank = OrderOfKey(records.layout, key);
  const Position where = records.Bound(rank, false);
  // An existing key gets its bytes replaced in place; a new key is inserted at its sorted
  // position.
  if (records.Holds(where, rank))
    records.BytesAt(where) = std::move(bytes);
  else
    records.Insert(where, rank, std::move(bytes));
}

// Fills the first field given as -1: fields before it stay as given, and later -1 fields become 0.
// Returns false when an entry number is asked for or when the number would not fit.
bool RecordStore::CompleteKey(EXTAG tag, RecordKey* key) const {
  const KeyLayout kind = KeyLayoutOf(tag);
  const LayoutFields& layout = FieldsOf(kind);
  std::uint8_t first = layout.count;
  for (std::uint8_t i = 0; i < layout.count; ++i)
    if (IsAskedFor(*key, layout.fields[i])) {
      first = i;
      break;
    }
  // A key without any -1 field is used as it stands.
  if (first == layout.count) return true;  // nothing to assign
  if (kind == KeyLayout::kEntryInci && first == 0) return false;  // entry numbers come from frames

  // The records that share the numbers before the one to assign lie together:
  // the store orders keys field by field.
  const TagRecords* records = RecordsOfConst(tag);
  // Decodes a rank and compares the fields before the asked one with the key's.
  auto sharesNumbers = [&layout, first, key, kind](KeyRank rank) {
    const RecordKey other = KeyOfOrder(kind, rank);
    for (std::uint8_t i = 0; i < first; ++i)
      if (ReadField(other, layout.fields[i]) != ReadField(*key, layout.fields[i])) return false;
    return true;
  };
  auto fieldOf = [&layout, first, kind](KeyRank rank) { return ReadField(KeyOfOrder(kind, rank), layout.fields[first]); };
  std::int64_t value = 0;
  // A middle field takes one above the largest number among the records sharing the earlier
  // fields: group numbers 1, 2 and 5 under first number 0 give 6.
  if (first + 1 < layout.count) {
    // One above the largest number taken (at least 1): that of the last of those records.
    value = 1;
    if (records != nullptr) {
      // Bound lands just past the greatest key that could share the earlier fields, so Before
      // gives the last candidate.
      const Position after = records->Bound(OrderOfKey(kind, BoundOf(*key, layout, first, true)), true);
      Position last;
      if (Before(*records, after, &last) && sharesNumbers(records->RankAt(last)))
        value = std::max(value, fieldOf(records->RankAt(last)) + 1);
    }
    for (std::uint8_t i = first + 1; i < layout.count; ++i)
      if (IsAskedFor(*key, layout.fields[i])) WriteField(key, layout.fields[i], 0);
  } else if (records != nullptr) {
    // The first inci from 0 that no record takes.
    for (Position record = records->Bound(OrderOfKey(kind, BoundOf(*key, layout, first, false)), false);
         record.block < records->blocks.size() && record.at < records->blocks[record.block].ranks.size() &&
         sharesNumbers(records->RankAt(record));
         record = After(*records, record)) {
      const std::int64_t used = fieldOf(records->RankAt(record));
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
  // Fails when completion fails or the completed key already has a record; on failure the caller's
  // key is left unchanged.
  if (!CompleteKey(tag, &completed) || Find(tag, completed) != nullptr) return false;
  *key = completed;
  Save(tag, completed, std::move(bytes));
  return true;
}

bool RecordStore::Delete(EXTAG tag, const RecordKey& key) {
  // Looks up without RecordsOf, so deleting from an unknown tag creates nothing.
  auto found = _records.find(tag);
  if (found == _records.end()) return false;
  TagRecords& records = found->second;
  const KeyRank rank = OrderOfKey(records.layout, key);
  const Position where = records.Bound(rank, false);
  if (!records.Holds(where, rank)) return false;
  records.Erase(where);
  // Entry-inci records keep their incis contiguous after a deletion.
  if (records.layout == KeyLayout::kEntryInci) {
    const std::vector<std::int64_t> numbers = KeyNumbers(tag, key);
    CloseInciGap(records, std::int32_t(numbers[0]), std::int16_t(numbers[1]));
  }
  return true;
}

// Moves each following inci down one, stopping at the first missing one. With incis 0 to 3 and
// inci 1 deleted, 2 becomes 1 and 3 becomes 2.
void RecordStore::CloseInciGap(TagRecords& records, std::int32_t entryNumber, std::int16_t inci) {
  // 0x7FFF is the largest signed two-byte inci.
  for (std::int32_t above = std::int32_t(inci) + 1; above <= 0x7FFF; ++above) {
    const KeyRank rank = OrderOfKey(records.layout, EntryKey(entryNumber, std::int16_t(above)));
    const Position where = records.Bound(rank, false);
    if (!records.Holds(where, rank)) break;
    RecordBytes bytes = std::move(records.BytesAt(where));
    records.Erase(where);
    const KeyRank lower = OrderOfKey(records.layout, EntryKey(entryNumber, std::int16_t(above - 1)));
    const Position target = records.Bound(lower, false);
    if (!records.Holds(target, lower)) records.Insert(target, lower, std::move(bytes));
  }
}

// At the end of the last block this gives one past its end, which the callers' bounds checks stop
// at.
RecordStore::Position RecordStore::After(const TagRecords& records, Position where) {
  if (where.at + 1 < records.blocks[where.block].ranks.size() || where.block + 1 == records.blocks.size())
    return {where.block, where.at + 1};
  return {where.block + 1, 0};
}

// False only at the first position of the first block.
bool RecordStore::Before(const TagRecords& records, Position where, Position* before) {
  if (where.at > 0) {
    *before = {where.block, where.at - 1};
    return true;
  }
  if (where.block == 0) return false;
  *before = {where.block - 1, records.blocks[where.block - 1].ranks.size() - 1};
  return true;
}

bool RecordStore::Next(EXTAG tag, RecordKey* key) const {
  const TagRecords* records = RecordsOfConst(tag);
  if (records == nullptr) return false;
  // Takes the first rank above the key's, so the key need not name a stored record.
  const Position after = records->Bound(OrderOfKey(records->layout, *key), true);
  // The block index equals the block count only when the tag holds no blocks.
  if (after.block == records->blocks.size() || after.at == records->blocks[after.block].ranks.size()) return false;
  *key = KeyOfOrder(records->layout, records->RankAt(after));
  return true;
}

bool RecordStore::Previous(EXTAG tag, RecordKey* key) const {
  const TagRecords* records = RecordsOfConst(tag);
  if (records == nullptr) return false;
  Position before;
  // The position before the first rank at or above the key's is the last record strictly below the
  // key.
  if (!Before(*records, records->Bound(OrderOfKey(records->layout, *key), false), &before)) return false;
  *key = KeyOfOrder(records->layout, records->RankAt(before));
  return true;
}

// The pointers are into bodies, which a later insert into the same tag can reallocate.
std::vector<std::pair<RecordKey, const RecordBytes*>> RecordStore::All(EXTAG tag) const {
  std::vector<std::pair<RecordKey, const RecordBytes*>> all;
  ForEach(tag, [&all](const RecordKey& key, const RecordBytes& bytes) { all.emplace_back(key, &bytes); });
  return all;
}

std::vector<EXTAG> RecordStore::Tags() const {
  std::vector<EXTAG> tagList;
  for (const auto& group : _records)
    if (group.second.count != 0) tagList.push_back(group.first);
  return tagList;
}

std::size_t RecordStore::Count(EXTAG tag) const {
  // Tag 0 asks for the total over every tag.
  if (tag != 0) {
    const TagRecords* records = RecordsOfConst(tag);
    return records == nullptr ? 0 : records->count;
  }
  std::size_t total = 0;
  for (const auto& group : _records) total += group.second.count;
  return total;
}

}  // namespace simhost
