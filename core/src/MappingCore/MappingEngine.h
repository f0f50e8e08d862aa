#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <string_view>
#include <vector>

#include "MappingCore/Mapping.h"
#include "conversion/ConversionResult.h"
#include "mapping_kernel/Table.h"
#include "text_helpers/Script.h"

namespace desktop_core {

// The core library's phonetic mapping engine: cuts typed code into the table's codes, draws
// them in a script, and converts words between scripts. Empty until a table is loaded.
class MappingEngine {
 public:
  bool LoadText(std::string_view utf8, WideText* error);
  bool LoadStream(std::istream& stream, WideText* error);

  bool HasTable() const { return !table_.Empty(); }
  bool IsCode(WideView text) const;
  std::vector<WideText> Codes() const;

  std::vector<WideText> Tokenize(WideView text) const;
  WideText RenderTokens(const std::vector<WideText>& tokens, Script script) const;
  WideText Render(WideView text, Script script) const;

  ConversionResult Convert(WideView text, Script source, Script target) const;

  // The phonetic code of a Cyrillic word, lower case, with apostrophes where codes would
  // merge; nothing when the table cannot spell the word unambiguously.
  std::optional<WideText> CodeFor(WideView cyrillicWord) const;

 private:
  mapping_kernel::Table<Mapping> table_;
};

}  // namespace desktop_core
