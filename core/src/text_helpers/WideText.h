#pragma once

#include <string>
#include <string_view>

namespace desktop_core {

// The core library's text: UTF-16 code units, one unit per element. Every length, limit
// and offset inside the library counts these units.
using WideText = std::u16string;
using WideView = std::u16string_view;

}  // namespace desktop_core
