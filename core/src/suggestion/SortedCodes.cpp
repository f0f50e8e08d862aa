/*
 * Packs the ordered codes into one buffer with end offsets and answers lower-bound, prefix-run and
 * exact lookups by binary search, which holds only if `order` sorts the codes as `<` does.
 */
#include "suggestion/SortedCodes.h"

namespace desktop_core {

void SortedCodes::Build(const std::vector<LexiconEntry>& entries,
                        const std::vector<std::size_t>& order) {
  units_.clear();
  offsets_.assign(1, 0);
  offsets_.reserve(order.size() + 1);
  for (std::size_t position : order) {
    units_ += entries[position].code;
    offsets_.push_back(static_cast<std::uint32_t>(units_.size()));
  }
}

std::size_t SortedCodes::LowerBound(WideView code, std::size_t first, std::size_t last) const {
  while (first < last) {
    const std::size_t middle = first + (last - first) / 2;
    if (At(middle) < code) {
      first = middle + 1;
    } else {
      last = middle;
    }
  }
  return first;
}

// In sorted order the codes beginning with a prefix are contiguous from its lower bound, so
// starts_with holds and then fails once over [first, Size()). With codes ba, bac, bb, c and prefix
// ba, the run is [0, 2); an empty prefix spans all codes.
std::pair<std::size_t, std::size_t> SortedCodes::PrefixRun(WideView prefix) const {
  const std::size_t first = LowerBound(prefix, 0, Size());
  // Codes with the prefix come first from `first` on; find where they stop.
  std::size_t low = first;
  std::size_t high = Size();
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (At(middle).starts_with(prefix)) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return {first, low};
}

std::size_t SortedCodes::Find(WideView code, std::size_t first, std::size_t last) const {
  const std::size_t found = LowerBound(code, first, last);
  return found < last && At(found) == code ? found : last;
}

}  // namespace desktop_core
