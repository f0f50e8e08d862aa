#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wordlists {

// The translated texts of one compiled gettext catalog (.mo), in file order. Each plural
// form is a text of its own; the header entry (empty msgid) is not a translation.
struct MoCatalog {
  std::vector<std::string> translations;
};

// Nothing for bytes that are not a well-formed catalog, or a catalog whose header names a
// charset other than UTF-8: its texts could not be read as Kazakh letters.
std::optional<MoCatalog> ReadMoCatalog(std::string_view bytes);

}  // namespace wordlists
