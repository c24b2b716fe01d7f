/*
 * Hands out entry frames as fixed-size blocks carved from chunks of kChunkBlocks, and keeps what
 * the host knows of each frame in _infos, indexed by block number. Create takes a number from
 * TakeBlock, resets that block and copies the arrays in through SetArrays. Every query and Free
 * maps the frame's address back to its number through NumberOf, then checks the state kept in
 * _infos. A freed block goes from kLive to kFreed and is spoiled, and it stays that way until more
 * than kFreedFramesKept later frees push it to kReleased, after which TakeBlock may reuse it. The
 * entry and tuplet arrays are owned by the FrameInfo; the frame only mirrors their pointers and
 * counts.
 */
#include "simhost/frametable.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#if defined(__SANITIZE_ADDRESS__)
#define SIMHOST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SIMHOST_ASAN 1
#endif
#endif

#if defined(SIMHOST_ASAN)
#include <sanitizer/asan_interface.h>
#endif

namespace simhost {
namespace {

// Lets the block be read and written again under AddressSanitizer; without it this does nothing.
void Unpoison(void* block, std::size_t size) {
#if defined(SIMHOST_ASAN)
  ASAN_UNPOISON_MEMORY_REGION(block, size);
#else
  (void)block;
  (void)size;
#endif
}

// Byte written over arrays before they are released, so that a stale pointer
// reads garbage even where no sanitizer watches.
constexpr int kReleasedPattern = 0xDD;

}  // namespace

// Only live frames still own arrays, since Free released the arrays of freed and released ones.
// Chunks are unpoisoned before their unique_ptrs delete them, undoing what Spoil did to freed
// blocks.
FrameTable::~FrameTable() {
  for (FrameInfo& info : _infos)
    if (info.state == BlockState::kLive) ReleaseArrays(info);
  for (Chunk& chunk : _chunks) Unpoison(chunk.blocks.get(), sizeof(FrameBlock) * kChunkBlocks);
}

// Flushes stderr itself because std::abort is not required to flush streams, so the message is not
// lost.
void FrameTable::Abort(const char* service, const char* fault, const void* frame) {
  std::fprintf(stderr, "simhost: %s: %s (frame %p)\n", service, fault, frame);
  std::fflush(stderr);
  std::abort();
}

// Under AddressSanitizer any later access to the block is reported; Create unpoisons it when the
// block is handed out again.
void FrameTable::Spoil(FrameBlock* block) {
#if defined(SIMHOST_ASAN)
  ASAN_POISON_MEMORY_REGION(block, sizeof(FrameBlock));
#else
  // Without a sanitizer a freed frame reads as garbage with null arrays, so
  // that code reaching through it fails at once rather than reading stale data.
  std::memset(static_cast<void*>(block), kReleasedPattern, sizeof(FrameBlock));
  block->frame.entries = nullptr;
  block->frame.entryCount = 0;
  block->frame.tuplets = nullptr;
  block->frame.tupletCount = 0;
#endif
}

// Example: with 4096 blocks a chunk, number 5000 is block 904 of the second chunk carved.
// _chunkStarts is in carving order, unlike _chunks, which is sorted by address.
FrameTable::FrameBlock* FrameTable::BlockAt(std::uint32_t number) const {
  return _chunkStarts[number / kChunkBlocks] + number % kChunkBlocks;
}

// Binary search over _chunks by begin. The comparator holds while the address lies before a chunk,
// so the result is the first chunk starting strictly after it, and only the chunk before the
// result can hold the address.
std::vector<FrameTable::Chunk>::const_iterator FrameTable::ChunkAfter(std::uintptr_t address) const {
  return std::upper_bound(_chunks.begin(), _chunks.end(), address,
                          [](std::uintptr_t at, const Chunk& chunk) { return at < chunk.begin; });
}

std::uint32_t FrameTable::NumberOf(const EXTGF2005a* frame) const {
  const auto address = reinterpret_cast<std::uintptr_t>(frame);
  // Frames come and go in runs: the chunk of the last frame asked for is tried first.
  const Chunk* chunk = _lastChunk < _chunks.size() ? &_chunks[_lastChunk] : nullptr;
  // When the cached chunk misses, the lookup falls back to the search; if no chunk starts at or
  // below the address, it is no frame of this table.
  if (chunk == nullptr || address < chunk->begin || address >= chunk->end) {
    const auto after = ChunkAfter(address);
    if (after == _chunks.begin()) return kNoBlock;
    // _lastChunk is mutable so that this const lookup can update the cache.
    _lastChunk = std::size_t(std::prev(after) - _chunks.begin());
    chunk = &_chunks[_lastChunk];
  }
  // The address must lie inside the chunk and on a block boundary, so a pointer into the middle of
  // a block is not taken for a frame.
  if (address >= chunk->end || (address - chunk->begin) % sizeof(FrameBlock) != 0) return kNoBlock;
  const std::uint32_t number = chunk->firstNumber + std::uint32_t((address - chunk->begin) / sizeof(FrameBlock));
  // Blocks in the newest chunk at or past _carved exist but were never handed out, so they count
  // as unknown. Example: a chunk with firstNumber 4096 and an address three blocks in gives number
  // 4099.
  return number < _carved ? number : kNoBlock;
}

// Released numbers are reused last in, first out. A chunk is allocated only when none are released
// and the last chunk is full; an empty table, with _carved at 0, counts as full.
std::uint32_t FrameTable::TakeBlock() {
  if (!_released.empty()) {
    const std::uint32_t number = _released.back();
    _released.pop_back();
    return number;
  }
  if (_carved % kChunkBlocks == 0) {
    Chunk chunk;
    chunk.blocks.reset(new FrameBlock[kChunkBlocks]);
    chunk.begin = reinterpret_cast<std::uintptr_t>(chunk.blocks.get());
    chunk.end = chunk.begin + sizeof(FrameBlock) * kChunkBlocks;
    chunk.firstNumber = _carved;
    // The insert position is found from the new chunk's address, so _chunks stays sorted by
    // address, while _chunkStarts gets the chunk at index _carved / kChunkBlocks. The insert may
    // shift which chunk _lastChunk names; NumberOf tolerates this because it checks the cached
    // chunk's range first.
    const auto at = ChunkAfter(chunk.begin);
    _chunkStarts.push_back(chunk.blocks.get());
    _chunks.insert(at, std::move(chunk));
    // _infos grows by a whole chunk, so every number in the chunk has an entry, each starting as
    // kReleased.
    _infos.resize(_infos.size() + kChunkBlocks);
  }
  return _carved++;
}

// A reused block was poisoned by Spoil, so it is unpoisoned before being overwritten. Assigning a
// fresh FrameBlock clears both the frame fields and the host bytes.
EXTGF2005a* FrameTable::Create(const LayerPlace& place, std::uint16_t staffList, std::int16_t slot,
                               const std::vector<EXENTRY>& entries, const std::vector<TupletInfo>& tuplets) {
  const std::uint32_t number = TakeBlock();
  FrameBlock* block = BlockAt(number);
  Unpoison(block, sizeof(FrameBlock));
  *block = FrameBlock();
  EXTGF2005a* frame = &block->frame;
  frame->staffList = staffList;
  frame->slot = slot;
  frame->measure = place.measure;
  frame->layer = place.layer;
  // The info is reset so that nothing of an earlier frame in this block survives; SetArrays then
  // allocates the copies.
  FrameInfo& info = _infos[number];
  info = FrameInfo();
  info.place = place;
  info.state = BlockState::kLive;
  SetArrays(frame, info, entries, tuplets);
  ++_outstanding;
  ++_created;
  return frame;
}

// A released block is reported as unknown. A freed one passes here so that InfoOf and Free can
// name the fault more precisely.
std::uint32_t FrameTable::KnownNumber(EXTGF2005a* frame, const char* service) const {
  const std::uint32_t number = NumberOf(frame);
  if (number == kNoBlock || _infos[number].state == BlockState::kReleased)
    Abort(service, "not a frame this host handed out", frame);
  return number;
}

FrameTable::FrameInfo& FrameTable::InfoOf(EXTGF2005a* frame, const char* service) {
  FrameInfo& info = _infos[KnownNumber(frame, service)];
  if (info.state == BlockState::kFreed) Abort(service, "frame used after HK_FreeTGF", frame);
  return info;
}

void FrameTable::CheckLive(EXTGF2005a* frame, const char* service) const {
  // The const_cast lets these const queries share InfoOf; they only read the info, apart from
  // updating the mutable chunk cache.
  const_cast<FrameTable*>(this)->InfoOf(frame, service);
}

const LayerPlace& FrameTable::PlaceOf(EXTGF2005a* frame, const char* service) const {
  return const_cast<FrameTable*>(this)->InfoOf(frame, service).place;
}

// Reads from FrameInfo rather than the frame, so whatever the library wrote into the frame's
// pointer and count fields does not change the answer. A null array with count 0 gives an empty
// vector.
std::vector<EXENTRY> FrameTable::EntriesOf(EXTGF2005a* frame, const char* service) const {
  const FrameInfo& info = const_cast<FrameTable*>(this)->InfoOf(frame, service);
  return std::vector<EXENTRY>(info.entries, info.entries + info.entryCount);
}

FrameTable::EntryRange FrameTable::EntriesIn(EXTGF2005a* frame, const char* service) const {
  const FrameInfo& info = const_cast<FrameTable*>(this)->InfoOf(frame, service);
  return EntryRange{info.entries, info.entries + info.entryCount};
}

std::vector<TupletInfo> FrameTable::TupletsOf(EXTGF2005a* frame, const char* service) const {
  const FrameInfo& info = const_cast<FrameTable*>(this)->InfoOf(frame, service);
  return std::vector<TupletInfo>(info.tuplets, info.tuplets + info.tupletCount);
}

// Always allocates new arrays, even when the size is unchanged, so pointers into the old arrays
// end up in pattern-filled freed memory.
void FrameTable::ReplaceEntries(EXTGF2005a* frame, const std::vector<EXENTRY>& entries,
                                const std::vector<TupletInfo>& tuplets, const char* service) {
  FrameInfo& info = InfoOf(frame, service);
  ReleaseArrays(info);
  SetArrays(frame, info, entries, tuplets);
}

// The order matters. The arrays are released while the info still holds their pointers, and the
// block is spoiled only after its number is found, because Spoil overwrites the frame's fields.
void FrameTable::Free(EXTGF2005a* frame, const char* service) {
  const std::uint32_t number = KnownNumber(frame, service);
  FrameInfo& info = _infos[number];
  if (info.state == BlockState::kFreed) Abort(service, "frame freed twice", frame);
  ReleaseArrays(info);
  info.state = BlockState::kFreed;
  --_outstanding;
  Spoil(BlockAt(number));
  _freed.push_back(number);
  // The kept count peaks at kFreedFramesKept: the 8193rd freed frame pushes the oldest out.
  if (_freed.size() > kFreedFramesKept) ReleaseOldestFreed();
}

// The oldest freed frame becomes unknown to KnownNumber, and TakeBlock may hand its block out
// again.
void FrameTable::ReleaseOldestFreed() {
  const std::uint32_t oldest = _freed.front();
  _freed.pop_front();
  _infos[oldest].state = BlockState::kReleased;
  _released.push_back(oldest);
}

// Fills each array with kReleasedPattern before deleting it, then zeroes the info, so a second
// call releases nothing.
void FrameTable::ReleaseArrays(FrameInfo& info) {
  if (info.entries != nullptr) {
    std::memset(static_cast<void*>(info.entries), kReleasedPattern, std::size_t(info.entryCount) * sizeof(EXENTRY));
    delete[] info.entries;
  }
  if (info.tuplets != nullptr) {
    std::memset(static_cast<void*>(info.tuplets), kReleasedPattern,
                std::size_t(info.tupletCount) * sizeof(TupletInfo));
    delete[] info.tuplets;
  }
  info.entries = nullptr;
  info.entryCount = 0;
  info.tuplets = nullptr;
  info.tupletCount = 0;
}

// Empty inputs give a null array and count 0. The frame's fields are copied from the info last, so
// the frame and its FrameInfo start out agreeing.
void FrameTable::SetArrays(EXTGF2005a* frame, FrameInfo& info, const std::vector<EXENTRY>& entries,
                           const std::vector<TupletInfo>& tuplets) {
  info.entryCount = std::int16_t(entries.size());
  info.entries = entries.empty() ? nullptr : new EXENTRY[entries.size()];
  if (!entries.empty()) std::memcpy(static_cast<void*>(info.entries), entries.data(), entries.size() * sizeof(EXENTRY));
  info.tupletCount = std::int16_t(tuplets.size());
  info.tuplets = tuplets.empty() ? nullptr : new TupletInfo[tuplets.size()];
  if (!tuplets.empty()) std::memcpy(static_cast<void*>(info.tuplets), tuplets.data(), tuplets.size() * sizeof(TupletInfo));
  frame->entries = info.entries;
  frame->entryCount = info.entryCount;
  frame->tuplets = info.tuplets;
  frame->tupletCount = info.tupletCount;
}

}  // namespace simhost
