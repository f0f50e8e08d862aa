// Audio and text are zeroed before their memory goes back to the allocator, as the speech library
// does with its own copies, so that no recording or transcript outlives its use in freed memory.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "tumarly_support/Wipe.h"

namespace dictation {

using secure_wipe::Wipe;
using secure_wipe::WipeBytes;

// Makes room for `needed` elements. Storage that must move is wiped once copied, where growing in
// place would leave the old copy behind.
template <typename Buffer>
void Reserve(Buffer& buffer, std::size_t needed) {
  if (needed <= buffer.capacity()) return;
  Buffer grown;
  grown.reserve(std::max(needed, 2 * buffer.capacity()));
  grown.assign(buffer.begin(), buffer.end());
  Wipe(buffer);
  buffer.swap(grown);
}

// Wipes a buffer on every path out of the scope that holds it.
template <typename Buffer>
class WipeOnExit {
 public:
  explicit WipeOnExit(Buffer& buffer) : buffer_(buffer) {}
  WipeOnExit(const WipeOnExit&) = delete;
  WipeOnExit& operator=(const WipeOnExit&) = delete;
  ~WipeOnExit() { Wipe(buffer_); }

 private:
  Buffer& buffer_;
};

}  // namespace dictation
