#pragma once

#include "text_helpers/WideText.h"

namespace desktop_core {

// One row of the phonetic mapping table; the Arabic-based spelling may be empty.
struct Mapping {
  WideText cyrillic;
  WideText latin;
  WideText arabic;
  bool operator==(const Mapping&) const = default;
};

}  // namespace desktop_core
