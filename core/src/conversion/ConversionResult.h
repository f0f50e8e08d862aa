#pragma once

#include <cstddef>
#include <vector>

#include "text_helpers/WideText.h"

namespace desktop_core {

// One flagged word of a conversion; offset and length count UTF-16 units of the output.
struct ConversionIssue {
  std::size_t offset = 0;
  std::size_t length = 0;
  WideText source;
  WideText reason;
  bool operator==(const ConversionIssue&) const = default;
};

struct ConversionResult {
  WideText text;
  std::vector<ConversionIssue> issues;
  bool operator==(const ConversionResult&) const = default;
};

}  // namespace desktop_core
