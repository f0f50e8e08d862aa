// Recordings are zeroed before their memory goes back, as the speech library does with its
// copies, so that no dictated audio outlives its use in freed memory.
#pragma once

#include <malloc.h>
#include <string.h>

#include <cstddef>
#include <vector>

namespace tumarly {

// Zeroes the whole capacity and releases it.
inline void wipeSamples(std::vector<float>& samples) {
  // The allocator would keep a freed recording's pages for later use; the input method runs
  // for days, so they go back to the system.
  constexpr std::size_t kTrimSamples = 1 << 20;
  const std::size_t capacity = samples.capacity();
  if (capacity > 0) ::explicit_bzero(samples.data(), capacity * sizeof(float));
  samples.clear();
  samples.shrink_to_fit();
  if (capacity >= kTrimSamples) ::malloc_trim(0);
}

}  // namespace tumarly
