/*
 * Builds and searches one script's code-to-usage table. FromItems sorts the items by code and
 * refuses duplicates; Find and WithPrefix then binary-search that sorted vector.
 */
#include "CandidateBridge/CandidateUsageMap.h"

#include <algorithm>

namespace desktop_core {
namespace {

bool CodeBefore(const CandidateUsageMap::Item& item, WideView code) { return item.code < code; }

}  // namespace

std::optional<CandidateUsageMap> CandidateUsageMap::FromItems(std::vector<Item> items) {
  std::sort(items.begin(), items.end(),
            [](const Item& a, const Item& b) { return a.code < b.code; });
  // After sorting, equal codes sit side by side, so one adjacent pass finds any duplicate.
  const auto same = std::adjacent_find(
      items.begin(), items.end(), [](const Item& a, const Item& b) { return a.code == b.code; });
  if (same != items.end()) return std::nullopt;
  CandidateUsageMap map;
  map.items_ = std::move(items);
  return map;
}

const CandidateUsage* CandidateUsageMap::Find(WideView code) const {
  // The lower bound is the first code not below the key; only an equal code there is a hit.
  const auto it = std::lower_bound(items_.begin(), items_.end(), code, CodeBefore);
  if (it == items_.end() || it->code != code) return nullptr;
  return &it->usage;
}

std::span<const CandidateUsageMap::Item> CandidateUsageMap::WithPrefix(WideView prefix) const {
  const auto first = std::lower_bound(items_.begin(), items_.end(), prefix, CodeBefore);
  auto last = first;
  while (last != items_.end() && WideView(last->code).starts_with(prefix)) ++last;
  return {first, last};
}

}  // namespace desktop_core
