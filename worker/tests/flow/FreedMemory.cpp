/*
 * Replaces the global operator new and delete so that every released block passes through Release.
 * Between Watch and Stop, Release searches each block's bytes for the given patterns before
 * freeing it and counts the blocks that match. Stop returns that count. The state is plain globals
 * shared by all of these.
 */
#include "FreedMemory.h"

#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace freed_memory {
namespace {

// watching is checked first, so releases outside a Watch/Stop pair go straight to free.
bool watching = false;
std::vector<std::string>* watched = nullptr;
int hits = 0;

// malloc_usable_size can be larger than the requested size, so the allocator's slack bytes are
// searched too. A block counts once, even if it holds more than one pattern.
void Inspect(void* block) {
  if (block == nullptr || !watching) return;
  const std::size_t size = malloc_usable_size(block);
  for (const std::string& pattern : *watched) {
    if (memmem(block, size, pattern.data(), pattern.size()) != nullptr) {
      ++hits;
      return;
    }
  }
}

void* Allocate(std::size_t size) {
  // A size of zero becomes 1 so that each call returns a distinct non-null block. A null result
  // throws, as a throwing operator new must.
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void Release(void* block) {
  // The search happens before free, because afterwards the allocator may reuse or overwrite the
  // block.
  Inspect(block);
  std::free(block);
}

}  // namespace

void Watch(std::vector<std::string> patterns) {
  watched = new std::vector<std::string>(std::move(patterns));
  hits = 0;
  watching = true;
}

int Stop() {
  // watching is cleared before deleting the vector. Deleting it frees its strings through Release,
  // which would otherwise search the very list being destroyed.
  watching = false;
  delete watched;
  watched = nullptr;
  return hits;
}

}  // namespace freed_memory

// Every unaligned form, so that all of them pair with malloc and free.
void* operator new(std::size_t size) { return freed_memory::Allocate(size); }
void* operator new[](std::size_t size) { return freed_memory::Allocate(size); }
// The nothrow forms return null on failure instead of throwing.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return std::malloc(size == 0 ? 1 : size);
}
// The plain, sized and nothrow deletes all go through Release, so no freed block skips the search.
void operator delete(void* block) noexcept { freed_memory::Release(block); }
void operator delete[](void* block) noexcept { freed_memory::Release(block); }
void operator delete(void* block, std::size_t) noexcept { freed_memory::Release(block); }
void operator delete[](void* block, std::size_t) noexcept { freed_memory::Release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { freed_memory::Release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept {
  freed_memory::Release(block);
}
