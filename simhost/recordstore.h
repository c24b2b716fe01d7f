// The host's document records, kept by tag and 8-byte key. The layout of a
// tag's key (which numbers it holds, and how wide) decides the order in which
// the host walks the records and how it assigns the key numbers a caller
// gives as -1 when creating a record:
//
// | layout         | key numbers, in key order                  | tags                                  |
// |----------------|--------------------------------------------|---------------------------------------|
// | kItemInci      | unsigned 16-bit item, signed 16-bit inci   | every tag not listed below            |
// | kEntryInci     | signed 32-bit entry number, 16-bit inci    | tuplets, articulations, entry marks,  |
// |                |                                            | dot modifications                     |
// | kTripleInci    | three 16-bit numbers, the last an inci     | cell details, centre shapes, groups   |
// | kItemInciPlace | 16-bit item, 16-bit inci, 32-bit position  | current staff specs                   |
// | kNumber        | signed 16-bit number                       | clef definitions (globals)            |
//
// Assigning numbers given as -1 (all bits of the number set), left to right:
// the first such number that is the inci (the last number of the layout, or the
// only one) takes the smallest value from 0 up that no record with the same
// other numbers has; the first such number that is not the inci takes one more
// than the largest value among the records that share the numbers before it
// (1 when there is none); every later -1 number then takes 0. So (-1, -1) for
// an item/inci record makes a new item with inci 0, (item, -1) the next free
// inci of that item, (entry, -1) the next free inci of that entry. A -1 in the
// entry number of an entry-keyed record is refused.
//
// Deleting an entry-keyed record closes the gap in that entry's incis: the
// entry's records of the same tag above the deleted inci move down by one.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <utility>
#include <vector>

#include "tonaropdk/hostabi.h"

namespace simhost {

// Eight key bytes, as the library passes them.
using RecordKey = std::array<std::uint8_t, 8>;
// A record's bytes.
using RecordBytes = std::vector<std::uint8_t>;

enum class KeyLayout { kItemInci, kEntryInci, kTripleInci, kItemInciPlace, kNumber };

// Answers the key layout the host uses for a tag.
KeyLayout KeyLayoutOf(EXTAG tag);

// Key builders for the layouts above; bytes a layout leaves free are 0.
RecordKey ItemKey(std::uint16_t item, std::int16_t inci = 0);
RecordKey EntryKey(std::int32_t entryNumber, std::int16_t inci = 0);
RecordKey TripleKey(std::int16_t first, std::int16_t second, std::int16_t inci = 0);
RecordKey NumberKey(std::int16_t number);
RecordKey PlaceKey(std::uint16_t item, std::int16_t inci, std::int32_t place);
// Copies eight bytes from a key the library passed.
RecordKey KeyFrom(const void* key);

// Reads the numbers of a key as its tag's layout says (item, inci and so on).
std::vector<std::int64_t> KeyNumbers(EXTAG tag, const RecordKey& key);
// Reads the first number of a key (the item, entry number or staff) as the
// tag's layout says, without gathering the others.
std::int64_t FirstKeyNumber(EXTAG tag, const RecordKey& key);

class RecordStore {
 public:
  // Answers the record under tag and key, or null.
  const RecordBytes* Find(EXTAG tag, const RecordKey& key) const;
  // Answers the record for changing in place, or null.
  RecordBytes* FindMutable(EXTAG tag, const RecordKey& key);

  // Stores the record under the key, replacing any record it had.
  void Save(EXTAG tag, const RecordKey& key, RecordBytes bytes);
  // Stores a new record, first assigning the key numbers given as -1 (rules
  // above) and writing them into `key`. Answers false, storing nothing, when a
  // record with the completed key exists or the key cannot be completed.
  bool Create(EXTAG tag, RecordKey* key, RecordBytes bytes);
  // Removes the record (closing the gap among an entry's incis, see above);
  // false when there was none.
  bool Delete(EXTAG tag, const RecordKey& key);

  // Moves `key` to the record of the tag that follows it in key order
  // (whether or not `key` itself exists); false, `key` unchanged, at the end.
  bool Next(EXTAG tag, RecordKey* key) const;
  // Moves `key` to the record of the tag that precedes it; false at the start.
  bool Previous(EXTAG tag, RecordKey* key) const;

  // Every record of a tag, in key order.
  std::vector<std::pair<RecordKey, const RecordBytes*>> All(EXTAG tag) const;
  // Calls `visit(key, bytes)` for every record of a tag, in key order, without
  // gathering them first.
  template <typename Visit>
  void ForEach(EXTAG tag, Visit visit) const {
    if (const TagRecords* records = RecordsOfConst(tag))
      for (const Block& block : records->blocks)
        for (std::size_t at = 0; at < block.ranks.size(); ++at)
          visit(KeyOfOrder(records->layout, block.ranks[at]), records->bodies[block.slots[at]]);
  }
  // Every tag that has records, ascending.
  std::vector<EXTAG> Tags() const;
  // Number of records of a tag (all tags for 0).
  std::size_t Count(EXTAG tag = 0) const;

 private:
  // A key as one number that sorts as the tag's layout orders its keys: the
  // layout's fields from the first, each big-endian with the sign bit of a
  // signed field flipped, then the bytes the layout leaves free, in order.
  // Integer comparisons replace a walk over the fields on every search step.
  using KeyRank = std::uint64_t;
  static KeyRank OrderOfKey(KeyLayout layout, const RecordKey& key);
  // Answers the key a rank was made from.
  static RecordKey KeyOfOrder(KeyLayout layout, KeyRank rank);

  // A run of a tag's records, their ranks ascending, beside where each one's
  // bytes lie. A tag's records are split into runs of a bounded length, so that
  // a record put among others moves only the rest of its run.
  struct Block {
    std::vector<KeyRank> ranks;
    std::vector<std::uint32_t> slots;  // slots[i]: the place in `bodies` of ranks[i]'s bytes
  };
  // Where a rank stands: a run and a position in it (at most its length).
  struct Position {
    std::size_t block = 0;
    std::size_t at = 0;
  };
  // A tag's records. Searches and walks read contiguous ranks; the bytes stay
  // where they were put while records come and go, so a record's address holds
  // until the record is deleted.
  struct TagRecords {
    KeyLayout layout;
    std::vector<Block> blocks;  // in rank order, none empty
    std::deque<RecordBytes> bodies;
    std::vector<std::uint32_t> freeSlots;  // places of deleted records, to be reused
    std::size_t count = 0;
    // The run last searched: the library reads records one after another (an
    // item's incis, an entry's details), so the next search mostly ends in it
    // or the run after it.
    mutable std::size_t finger = 0;

    // Answers where the first record ranked at or after `rank` (past `rank`
    // when `after`) stands, or the end of the last run.
    Position Bound(KeyRank rank, bool after) const;
    // Answers whether `where` holds a record of rank `rank`.
    bool Holds(Position where, KeyRank rank) const;
    KeyRank RankAt(Position where) const { return blocks[where.block].ranks[where.at]; }
    RecordBytes& BytesAt(Position where) { return bodies[blocks[where.block].slots[where.at]]; }
    // Puts a record where `where` says, splitting a run grown too long.
    void Insert(Position where, KeyRank rank, RecordBytes bytes);
    // Removes the record at `where`, freeing its bytes.
    void Erase(Position where);
  };

  // The position after (or before) `where`; Before answers false at the first.
  static Position After(const TagRecords& records, Position where);
  static bool Before(const TagRecords& records, Position where, Position* before);

  TagRecords& RecordsOf(EXTAG tag);
  const TagRecords* RecordsOfConst(EXTAG tag) const;
  bool CompleteKey(EXTAG tag, RecordKey* key) const;
  // Moves the records of an entry above `inci` down by one inci; one whose new
  // key is taken is dropped.
  static void CloseInciGap(TagRecords& records, std::int32_t entryNumber, std::int16_t inci);

  std::map<EXTAG, TagRecords> _records;
};

}  // namespace simhost
