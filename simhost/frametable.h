// The entry frames the host has handed out. Each frame is a block the host
// allocates (the EXTGF2005a the library sees, then bytes of the host's own),
// with entry and tuplet arrays allocated separately. Arrays are replaced, never
// resized in place, whenever the number of entries changes, so a pointer into
// an old array is a pointer into freed memory. A frame's block is kept (and,
// under AddressSanitizer, poisoned) after it is freed, for the last
// kFreedFramesKept frees, so that a recently freed frame is recognised as
// such: a frame freed twice, or passed to a service after being freed, or a
// pointer that never was a frame, stops the program with a message. Older
// blocks are handed out again for later frames, so that a command over a
// large score runs in bounded memory; a frame passed after that many later
// frees is reported as unknown, unless its block was handed out again.
//
// Blocks are carved from chunks that live as long as the table: a block's
// address gives its chunk and its number, and the number indexes what the
// host knows of the frame, so that no service looks a frame up by hashing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "simhost/document.h"
#include "tonaropdk/extgf.h"

namespace simhost {

class FrameTable {
 public:
  // How many freed frames stay recognisable (see above).
  static constexpr std::size_t kFreedFramesKept = 8192;

  FrameTable() = default;
  ~FrameTable();
  FrameTable(const FrameTable&) = delete;
  FrameTable& operator=(const FrameTable&) = delete;

  // Hands out a new frame for a cell layer, holding copies of `entries` and of
  // `tuplets`; `staffList` and `slot` are written into the frame as the caller
  // named them.
  EXTGF2005a* Create(const LayerPlace& place, std::uint16_t staffList, std::int16_t slot,
                     const std::vector<EXENTRY>& entries, const std::vector<TupletInfo>& tuplets);

  // Answers the place a live frame was loaded for. Stops the program when
  // `frame` is freed or unknown; `service` names the caller in the message.
  const LayerPlace& PlaceOf(EXTGF2005a* frame, const char* service) const;
  // Stops the program unless `frame` is a live frame of this table.
  void CheckLive(EXTGF2005a* frame, const char* service) const;

  // Answers copies of a live frame's entries, as the host allocated them.
  std::vector<EXENTRY> EntriesOf(EXTGF2005a* frame, const char* service) const;
  // A live frame's entries where the host allocated them, valid until its
  // arrays are replaced or it is freed.
  struct EntryRange {
    const EXENTRY* begin;
    const EXENTRY* end;
    std::size_t size() const { return std::size_t(end - begin); }
  };
  EntryRange EntriesIn(EXTGF2005a* frame, const char* service) const;
  // Answers copies of a live frame's tuplet items, as the host made them.
  std::vector<TupletInfo> TupletsOf(EXTGF2005a* frame, const char* service) const;
  // Gives a live frame new entry and tuplet arrays holding `entries` and
  // `tuplets`; the old arrays are released.
  void ReplaceEntries(EXTGF2005a* frame, const std::vector<EXENTRY>& entries, const std::vector<TupletInfo>& tuplets,
                      const char* service);

  // Takes a frame back. Stops the program when it was freed before or unknown.
  void Free(EXTGF2005a* frame, const char* service);

  // Answers the number of frames handed out and not yet freed.
  std::int32_t Outstanding() const { return _outstanding; }
  // Answers the number of frames handed out so far.
  std::int32_t Created() const { return _created; }

 private:
  // The block behind a frame: what the library sees, then the host's own bytes.
  struct alignas(16) FrameBlock {
    EXTGF2005a frame;
    std::uint8_t hostBytes[32];
  };
  enum class BlockState : std::uint8_t { kLive, kFreed, kReleased };
  // What the host knows of a frame, whatever the library did to its fields.
  struct FrameInfo {
    LayerPlace place;
    BlockState state = BlockState::kReleased;
    EXENTRY* entries = nullptr;
    std::int16_t entryCount = 0;
    TupletInfo* tuplets = nullptr;
    std::int16_t tupletCount = 0;
  };
  // A chunk of blocks, with its address range for finding a block's number.
  struct Chunk {
    std::unique_ptr<FrameBlock[]> blocks;
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
    std::uint32_t firstNumber = 0;
  };
  // Answers the first chunk (of those kept by address) that begins after `address`.
  std::vector<Chunk>::const_iterator ChunkAfter(std::uintptr_t address) const;
  static constexpr std::uint32_t kChunkBlocks = 4096;
  static constexpr std::uint32_t kNoBlock = UINT32_MAX;

  // Stops the program with a message naming the service and the fault.
  [[noreturn]] static void Abort(const char* service, const char* fault, const void* frame);
  // Answers the number of the block at `frame`, or kNoBlock when no block of this table begins there.
  std::uint32_t NumberOf(const EXTGF2005a* frame) const;
  // Answers the number of a live or recently freed frame's block; stops the
  // program, naming `service`, for any other pointer.
  std::uint32_t KnownNumber(EXTGF2005a* frame, const char* service) const;
  // Makes a freed frame's block unusable until it is handed out again.
  static void Spoil(FrameBlock* block);
  FrameBlock* BlockAt(std::uint32_t number) const;
  FrameInfo& InfoOf(EXTGF2005a* frame, const char* service);
  // Answers the number of a block to hand out: a released one, else one carved anew.
  std::uint32_t TakeBlock();
  static void ReleaseArrays(FrameInfo& info);
  static void SetArrays(EXTGF2005a* frame, FrameInfo& info, const std::vector<EXENTRY>& entries,
                        const std::vector<TupletInfo>& tuplets);

  // Releases the block of the oldest freed frame once more than
  // kFreedFramesKept are kept: it may be handed out again.
  void ReleaseOldestFreed();

  std::vector<Chunk> _chunks;                 // by address
  std::vector<FrameBlock*> _chunkStarts;      // the chunks' first blocks, by block number / kChunkBlocks
  mutable std::size_t _lastChunk = 0;         // index in _chunks of the last frame found
  std::vector<FrameInfo> _infos;              // by block number
  std::uint32_t _carved = 0;                  // blocks numbered so far
  std::vector<std::uint32_t> _released;       // blocks to hand out again
  std::deque<std::uint32_t> _freed;           // recently freed, oldest first
  std::int32_t _outstanding = 0;
  std::int32_t _created = 0;
};

}  // namespace simhost
