// Zeroing memory that held a recording or a transcript before it goes back to the allocator, in
// a way the compiler must keep. Header-only, so the speech library and the worker take it without
// the rest of the text primitives.
#pragma once

#include <string.h>

#include <cstddef>
#include <string>
#include <vector>

namespace secure_wipe {

inline void WipeBytes(void* data, std::size_t size) {
  if (data != nullptr && size > 0) explicit_bzero(data, size);
}

// Zeroes the whole capacity, since bytes of an earlier, longer value may lie past the size, and
// releases the storage.
template <typename T>
void Wipe(std::vector<T>& buffer) {
  WipeBytes(buffer.data(), buffer.capacity() * sizeof(T));
  std::vector<T>().swap(buffer);
}

inline void Wipe(std::string& text) {
  WipeBytes(text.data(), text.capacity());
  std::string().swap(text);
}

}  // namespace secure_wipe
