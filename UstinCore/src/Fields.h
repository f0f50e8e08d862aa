#pragma once

#include <string_view>
#include <vector>

// The resource readers' row splitting, kept out of the module's public types.
namespace ustin {

// The tab-separated fields of one line of `lines`; a line without a tab is one field.
std::vector<std::u32string_view> SplitFields(std::u32string_view line);

}  // namespace ustin
