#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "lexicon/LexiconEntry.h"

namespace desktop_core {

// The codes of a lexicon in code order, packed into one buffer: a binary search then reads
// neighbouring memory instead of following each entry to its own allocation.
class SortedCodes {
 public:
  void Build(const std::vector<LexiconEntry>& entries, const std::vector<std::size_t>& order);

  std::size_t Size() const { return offsets_.empty() ? 0 : offsets_.size() - 1; }
  WideView At(std::size_t k) const {
    return WideView(units_).substr(offsets_[k], offsets_[k + 1] - offsets_[k]);
  }
  // The places [first, last) of the codes that begin with `prefix`.
  std::pair<std::size_t, std::size_t> PrefixRun(WideView prefix) const;
  // The place of `code` within [first, last), or `last` when it is not there.
  std::size_t Find(WideView code, std::size_t first, std::size_t last) const;

 private:
  std::size_t LowerBound(WideView code, std::size_t first, std::size_t last) const;

  std::u16string units_;
  std::vector<std::uint32_t> offsets_;
};

}  // namespace desktop_core
