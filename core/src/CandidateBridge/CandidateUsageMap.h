#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "CandidateBridge/WideText.h"

namespace desktop_core {

struct CandidateUsage {
  std::uint32_t count = 0;
  std::uint32_t day = 0;
  std::uint32_t hash = 0;
  bool operator==(const CandidateUsage&) const = default;
};

// Code → usage for one script, kept sorted by code so that all codes with one prefix
// form one run.
class CandidateUsageMap {
 public:
  struct Item {
    WideText code;
    CandidateUsage usage;
  };

  CandidateUsageMap() = default;

  // Nothing when two items share a code.
  static std::optional<CandidateUsageMap> FromItems(std::vector<Item> items);

  const CandidateUsage* Find(WideView code) const;
  std::span<const Item> WithPrefix(WideView prefix) const;
  std::size_t Size() const { return items_.size(); }

 private:
  std::vector<Item> items_;
};

}  // namespace desktop_core
