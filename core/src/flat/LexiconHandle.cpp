/*
 * Hands out each lexicon handle's identity from one atomic counter that starts at 1.
 */
#include "flat/LexiconHandle.h"

#include <atomic>

namespace flat_handle {

std::uint64_t NextIdentity() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace flat_handle
