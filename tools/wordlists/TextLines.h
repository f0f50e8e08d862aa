#pragma once

#include <string_view>
#include <vector>

namespace wordlists {

// The lines of a text file as Windows and Unix tools write them: a leading byte-order mark
// is dropped, lines end at LF, one CR before it is dropped. A final line without LF counts.
std::vector<std::string_view> TextLines(std::string_view text);

// Fields separated by runs of spaces or TABs, as the .aff and .dic formats have them.
std::vector<std::string_view> Fields(std::string_view line);

}  // namespace wordlists
