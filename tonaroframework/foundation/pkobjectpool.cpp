#include "tonaroframework/foundation/pkobjectpool.h"

#include <cstddef>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define PK_POOL_TO_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PK_POOL_TO_HEAP 1
#endif
#endif

namespace pkobjectpool {
namespace {

// Block sizes are multiples of the alignment operator new guarantees.
constexpr std::size_t kGranule = alignof(std::max_align_t);
constexpr std::size_t kSizeClasses = kLargestPooledSize / kGranule;
constexpr std::size_t kChunkBytes = 64 * 1024;

// A released block holds the link to the next free block of its size.
struct FreeBlock {
  FreeBlock* next;
};

// A chunk begins with the link to the chunk taken before it.
struct ChunkHeader {
  ChunkHeader* previous;
  alignas(kGranule) char blocks[1];
};
constexpr std::size_t kChunkHeaderBytes = offsetof(ChunkHeader, blocks);

// The blocks of one size: those given back, and the unused tail of the chunk
// being carved.
struct SizeClass {
  FreeBlock* freeList;
  char* carved;
  char* chunkEnd;
};

// Plain data, set up before any code runs and never destroyed: objects of
// other static lifetimes may give blocks back during exit.
struct Pool {
  SizeClass classes[kSizeClasses];
  ChunkHeader* lastChunk;
  std::size_t chunkCount;
  std::size_t blocksInUse;
};
Pool thePool{};

// Under AddressSanitizer every block comes from the heap, so that the
// sanitizer sees each one: the chunks are not used.
#if !defined(PK_POOL_TO_HEAP)
void ReleaseChunks(Pool& pool) {
  while (pool.lastChunk != nullptr) {
    ChunkHeader* chunk = pool.lastChunk;
    pool.lastChunk = chunk->previous;
    ::operator delete(chunk);
  }
  pool.chunkCount = 0;
  for (SizeClass& sizeClass : pool.classes) sizeClass = SizeClass{};
}

std::size_t ClassIndex(std::size_t size) { return size == 0 ? 0 : (size - 1) / kGranule; }

void* Carve(Pool& pool, SizeClass& sizeClass, std::size_t blockSize) {
  if (sizeClass.carved == nullptr || std::size_t(sizeClass.chunkEnd - sizeClass.carved) < blockSize) {
    auto* chunk = static_cast<ChunkHeader*>(::operator new(kChunkBytes));
    chunk->previous = pool.lastChunk;
    pool.lastChunk = chunk;
    ++pool.chunkCount;
    sizeClass.carved = reinterpret_cast<char*>(chunk) + kChunkHeaderBytes;
    sizeClass.chunkEnd = reinterpret_cast<char*>(chunk) + kChunkBytes;
  }
  void* block = sizeClass.carved;
  sizeClass.carved += blockSize;
  return block;
}
#endif

}  // namespace

void* Allocate(std::size_t size) {
#if defined(PK_POOL_TO_HEAP)
  void* heapBlock = ::operator new(size);
  ++thePool.blocksInUse;
  return heapBlock;
#else
  Pool& pool = thePool;
  if (size > kLargestPooledSize) {
    void* heapBlock = ::operator new(size);
    ++pool.blocksInUse;
    return heapBlock;
  }
  const std::size_t index = ClassIndex(size);
  SizeClass& sizeClass = pool.classes[index];
  void* block = sizeClass.freeList;
  if (block != nullptr)
    sizeClass.freeList = sizeClass.freeList->next;
  else
    block = Carve(pool, sizeClass, (index + 1) * kGranule);
  ++pool.blocksInUse;
  return block;
#endif
}

void Release(void* block, std::size_t size) noexcept {
  if (block == nullptr) return;
  Pool& pool = thePool;
  --pool.blocksInUse;
#if defined(PK_POOL_TO_HEAP)
  (void)size;
  ::operator delete(block);
#else
  if (size > kLargestPooledSize) {
    ::operator delete(block);
  } else {
    SizeClass& sizeClass = pool.classes[ClassIndex(size)];
    sizeClass.freeList = ::new (block) FreeBlock{sizeClass.freeList};
  }
  if (pool.blocksInUse == 0) ReleaseChunks(pool);
#endif
}

std::size_t BlocksInUse() { return thePool.blocksInUse; }

std::size_t ChunksHeld() { return thePool.chunkCount; }

}  // namespace pkobjectpool
