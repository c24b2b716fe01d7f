/*
 * Checks the pkobjectpool block allocator through its free functions: Allocate and Release, which
 * are always given the same size, and the BlocksInUse and ChunksHeld counters. It also checks that
 * new and delete on __PKBase subclasses and on __PKCollection's slot array pass through the pool.
 * Most tests measure BlocksInUse against its value at the start, so they can run after other
 * tests. The chunk test needs a count of zero. Reuse and chunk-count checks are skipped or relaxed
 * when kBlocksFromHeap shows an AddressSanitizer build.
 */
#include "tonaroframework/foundation/pkobjectpool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "tonaroframework/foundation/pkbase.h"
#include "tonaroframework/foundation/pkcollection.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
// GCC marks AddressSanitizer with __SANITIZE_ADDRESS__ and Clang answers
// __has_feature(address_sanitizer). Either way the tests treat every block as a separate heap
// allocation.
constexpr bool kBlocksFromHeap = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kBlocksFromHeap = true;
#else
constexpr bool kBlocksFromHeap = false;
#endif
#else
constexpr bool kBlocksFromHeap = false;
#endif

bool Aligned(const void* block) {
  // alignof(std::max_align_t) is the strictest fundamental alignment, so a block that passes can
  // hold any scalar type.
  return reinterpret_cast<std::uintptr_t>(block) % alignof(std::max_align_t) == 0;
}

// Two framework objects of different sizes, deleted through the root class.
class SmallObject : public __PKBase {
 public:
  std::int32_t value = 7;
};
// The 200-byte payload makes this request much larger than SmallObject's, so deleting both through
// __PKBase shows that each is released with its own size.
class LargerObject : public __PKBase {
 public:
  std::uint8_t bytes[200] = {};
};

TEST(PKObjectPoolTest, BlocksOfEverySizeAreAlignedWritableAndCounted) {
  const std::size_t sizes[] = {1, 8, 16, 17, 48, 255, 256, 257, 4096};
  const std::size_t before = pkobjectpool::BlocksInUse();
  std::vector<void*> blocks;
  for (std::size_t size : sizes) {
    void* block = pkobjectpool::Allocate(size);
    ASSERT_NE(block, nullptr) << size;
    EXPECT_TRUE(Aligned(block)) << size;
    // Writing every requested byte shows that the block really holds the full size.
    std::memset(block, 0xAB, size);
    blocks.push_back(block);
    EXPECT_EQ(pkobjectpool::BlocksInUse(), before + blocks.size()) << size;
  }
  // No block overlaps another: each still holds its own bytes after the others were written.
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    // Each block is refilled with its own index, so if one block overlapped another, the later
    // write would show up as a wrong index in the check below.
    std::memset(blocks[i], int(i), sizes[i]);
  }
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const auto* bytes = static_cast<const std::uint8_t*>(blocks[i]);
    for (std::size_t b = 0; b < sizes[i]; ++b) ASSERT_EQ(bytes[b], std::uint8_t(i)) << "size " << sizes[i];
  }
  // Release must be given the size that was passed to Allocate.
  for (std::size_t i = 0; i < blocks.size(); ++i) pkobjectpool::Release(blocks[i], sizes[i]);
  EXPECT_EQ(pkobjectpool::BlocksInUse(), before);
}

TEST(PKObjectPoolTest, AReleasedBlockServesTheNextRequestOfItsSize) {
  if (kBlocksFromHeap) GTEST_SKIP() << "under AddressSanitizer every block comes from the heap";
  void* keep = pkobjectpool::Allocate(40);  // keeps the pool's chunks while the others come and go
  void* first = pkobjectpool::Allocate(40);
  pkobjectpool::Release(first, 40);
  // This 100-byte request comes between the release and the reuse, so it must not take the freed
  // block from the smaller class.
  void* other = pkobjectpool::Allocate(100);
  void* again = pkobjectpool::Allocate(33);  // the same 48-byte class
  EXPECT_EQ(again, first);
  EXPECT_NE(other, first);
  pkobjectpool::Release(again, 33);
  pkobjectpool::Release(other, 100);
  pkobjectpool::Release(keep, 40);
}

TEST(PKObjectPoolTest, ChunksGoBackWhenNoBlockIsInUse) {
  ASSERT_EQ(pkobjectpool::BlocksInUse(), 0u) << "the test needs a pool nothing else uses";
  // Enough blocks for several chunks.
  std::vector<void*> blocks;
  for (int i = 0; i < 5000; ++i) blocks.push_back(pkobjectpool::Allocate(48));
  if (!kBlocksFromHeap) {
    EXPECT_GT(pkobjectpool::ChunksHeld(), 1u);
  }
  // This releases all blocks but the last, so the pool still holds at least one chunk.
  for (std::size_t i = 0; i + 1 < blocks.size(); ++i) pkobjectpool::Release(blocks[i], 48);
  if (!kBlocksFromHeap) {
    EXPECT_GT(pkobjectpool::ChunksHeld(), 0u) << "one block is still in use";
  }
  // The last release brings the count to zero, and every chunk goes back at once.
  pkobjectpool::Release(blocks.back(), 48);
  EXPECT_EQ(pkobjectpool::BlocksInUse(), 0u);
  EXPECT_EQ(pkobjectpool::ChunksHeld(), 0u);
  // The pool starts again from nothing.
  void* block = pkobjectpool::Allocate(48);
  EXPECT_NE(block, nullptr);
  // A single allocate and release afterwards leaves no chunk held either, so chunks are returned
  // whenever the count reaches zero.
  pkobjectpool::Release(block, 48);
  EXPECT_EQ(pkobjectpool::ChunksHeld(), 0u);
}

TEST(PKObjectPoolTest, ObjectsDeletedThroughTheRootGiveBackTheirOwnSize) {
  const std::size_t before = pkobjectpool::BlocksInUse();
  std::vector<__PKBase*> objects;
  for (int i = 0; i < 50; ++i) {
    objects.push_back(new SmallObject());
    objects.push_back(new LargerObject());
  }
  // Each new on a __PKBase subclass takes exactly one pool block: 50 of each kind makes 100.
  EXPECT_EQ(pkobjectpool::BlocksInUse(), before + 100);
  EXPECT_EQ(static_cast<SmallObject*>(objects[0])->value, 7);
  // Deleting through the root pointer must still return each block, whichever subclass it holds.
  for (__PKBase* object : objects) delete object;
  EXPECT_EQ(pkobjectpool::BlocksInUse(), before);
  // Construction in place bypasses the pool.
  alignas(SmallObject) unsigned char storage[sizeof(SmallObject)];
  auto* placed = new (storage) SmallObject();
  EXPECT_EQ(placed->value, 7);
  // Only the destructor runs here. The storage is on the stack and must never reach Release.
  placed->~SmallObject();
  EXPECT_EQ(pkobjectpool::BlocksInUse(), before);
}

TEST(PKObjectPoolTest, ACollectionGrowingPastThePooledSizesKeepsItsElements) {
  const std::size_t before = pkobjectpool::BlocksInUse();
  {
    __PKCollection collection;
    // 40 slots take 320 bytes: the array moves from pooled blocks to the heap.
    for (int i = 0; i < 40; ++i) {
      auto* object = new SmallObject();
      object->value = i;
      collection.Add(object);
    }
    ASSERT_EQ(collection.GetCount(), 40);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(static_cast<SmallObject*>(collection.GetItemAt(i))->value, i);
    // Although the 320-byte slot array comes from the heap, BlocksInUse still counts it as one
    // block.
    EXPECT_EQ(pkobjectpool::BlocksInUse(), before + 41);  // the elements and one slot array
  }
  // The collection owns its elements: leaving the scope deletes all 40 of them and frees the slot
  // array.
  EXPECT_EQ(pkobjectpool::BlocksInUse(), before);
}

}  // namespace
