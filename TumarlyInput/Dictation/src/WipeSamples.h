// Recordings are zeroed before their memory goes back, so that no dictated audio outlives its
// use in freed memory, and a recording's pages are given back to the system.
#pragma once

#include <malloc.h>

#include <cstddef>
#include <vector>

#include "tumarly_support/Wipe.h"

namespace tumarly {

inline void wipeSamples(std::vector<float>& samples) {
  // The allocator would keep a freed recording's pages for later use; the input method runs
  // for days, so they go back to the system.
  constexpr std::size_t kTrimSamples = 1 << 20;
  const std::size_t capacity = samples.capacity();
  secure_wipe::Wipe(samples);
  if (capacity >= kTrimSamples) ::malloc_trim(0);
}

}  // namespace tumarly
