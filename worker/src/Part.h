// One planned part of a recording, as sample indices into the one buffer that holds it.
#pragma once

#include <cstdint>

namespace dictation {

struct Part {
  std::int64_t start = 0;  // inclusive
  std::int64_t end = 0;    // exclusive
  // The part begins inside the overlap of a forced cut, so its first words may repeat the
  // previous part's last words.
  bool joined = false;

  friend bool operator==(const Part&, const Part&) = default;
};

}  // namespace dictation
