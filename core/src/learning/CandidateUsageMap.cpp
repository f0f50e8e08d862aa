/*
 * Implements a map from code to usage that is filled with Add and then sorted once by Seal. After
 * sealing, Find and WithPrefix binary-search it. Items hold offsets into one shared code buffer
 * instead of views, so growing that buffer while adding never leaves an item dangling. Lookups
 * assume Seal has run; nothing here checks that it did.
 */
#include "learning/CandidateUsageMap.h"

#include <algorithm>

namespace desktop_core {

void CandidateUsageMap::Add(WideView code, CandidateUsage usage) {
  // The offset is taken before the append, so it points at where this code's units will start.
  items_.push_back(
      {static_cast<std::uint32_t>(units_.size()), static_cast<std::uint32_t>(code.size()), usage});
  units_ += code;
}

bool CandidateUsageMap::Seal() {
  const auto code = [this](const Item& item) {
    return WideView(units_).substr(item.offset, item.length);
  };
  // Views are rebuilt from the offsets on each comparison; they stay valid because units_ no
  // longer changes.
  std::sort(items_.begin(), items_.end(),
            [&](const Item& a, const Item& b) { return code(a) < code(b); });
  // After sorting, equal codes sit next to each other, so one adjacent comparison finds any
  // duplicate.
  return std::adjacent_find(items_.begin(), items_.end(), [&](const Item& a, const Item& b) {
           return code(a) == code(b);
         }) == items_.end();
}

std::size_t CandidateUsageMap::LowerBound(WideView code) const {
  std::size_t first = 0;
  std::size_t last = items_.size();
  while (first < last) {
    // This form of the midpoint cannot overflow the way (first + last) / 2 could.
    const std::size_t middle = first + (last - first) / 2;
    if (Code(middle) < code) {
      first = middle + 1;
    } else {
      last = middle;
    }
  }
  return first;
}

const CandidateUsage* CandidateUsageMap::Find(WideView code) const {
  const std::size_t found = LowerBound(code);
  // LowerBound gives the first code not less than the key, so only an exact equality there is a
  // hit.
  if (found == items_.size() || Code(found) != code) return nullptr;
  return &items_[found].usage;
}

std::pair<std::size_t, std::size_t> CandidateUsageMap::WithPrefix(WideView prefix) const {
  const std::size_t first = LowerBound(prefix);
  std::size_t last = first;
  while (last < items_.size() && Code(last).starts_with(prefix)) ++last;
  return {first, last};
}

}  // namespace desktop_core
