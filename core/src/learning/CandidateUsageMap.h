#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "text_helpers/WideText.h"

namespace desktop_core {

struct CandidateUsage {
  std::uint32_t count = 0;
  std::uint32_t day = 0;
  std::uint32_t hash = 0;
  bool operator==(const CandidateUsage&) const = default;
};

// Code → usage for one script, kept sorted by code so that all codes with one prefix form
// one run. The codes share one buffer: the map is rebuilt on every confirmation.
class CandidateUsageMap {
 public:
  void Add(WideView code, CandidateUsage usage);
  // Sorts what was added; false when two codes are equal.
  bool Seal();

  std::size_t Size() const { return items_.size(); }
  WideView Code(std::size_t i) const {
    return WideView(units_).substr(items_[i].offset, items_[i].length);
  }
  const CandidateUsage& Usage(std::size_t i) const { return items_[i].usage; }

  const CandidateUsage* Find(WideView code) const;
  // The places [first, last) of the codes that begin with `prefix`.
  std::pair<std::size_t, std::size_t> WithPrefix(WideView prefix) const;

 private:
  struct Item {
    std::uint32_t offset;
    std::uint32_t length;
    CandidateUsage usage;
  };
  std::size_t LowerBound(WideView code) const;

  WideText units_;
  std::vector<Item> items_;
};

}  // namespace desktop_core
