// Blocks for the framework's small objects. A layer of a large score makes and
// drops several objects for every note (the entry, its notes, their array), so
// the objects take their memory from free lists kept per block size instead of
// the general heap. Chunks of blocks are handed back to the heap as soon as no
// block of the pool is in use, so that memory does not outlive the objects.
//
// The pool serves the thread the host calls the library on; it is not for
// concurrent use. Under AddressSanitizer every request goes to the heap, so
// that a use after release is still reported.
#pragma once

#include <cstddef>

namespace pkobjectpool {

// Blocks above this size come from the heap directly.
constexpr std::size_t kLargestPooledSize = 256;

// Answers a block of at least `size` bytes, aligned for any object; throws
// std::bad_alloc as operator new does when memory runs out.
void* Allocate(std::size_t size);
// Gives back a block that Allocate answered for the same `size`; null is ignored.
void Release(void* block, std::size_t size) noexcept;

// Answers the number of blocks handed out and not yet given back (heap blocks included).
std::size_t BlocksInUse();
// Answers the number of chunks the pool holds now (0 once no block is in use).
std::size_t ChunksHeld();

}  // namespace pkobjectpool
