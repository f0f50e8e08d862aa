#pragma once

#include <cstddef>
#include <istream>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "CandidateBridge/ConversionResult.h"
#include "CandidateBridge/Script.h"
#include "MappingCore/Mapping.h"

namespace desktop_core {

// The core library's phonetic mapping engine: cuts typed code into the table's codes, draws
// them in a script, and converts words between scripts. Empty until a table is loaded.
class MappingEngine {
 public:
  bool LoadText(std::string_view utf8, WideText* error);
  bool LoadStream(std::istream& stream, WideText* error);

  bool HasTable() const { return maxCodeLength_ > 0; }
  bool IsCode(WideView text) const;
  std::vector<WideText> Codes() const;

  std::vector<WideText> Tokenize(WideView text) const;
  WideText RenderTokens(const std::vector<WideText>& tokens, Script script) const;
  WideText Render(WideView text, Script script) const;

  ConversionResult Convert(WideView text, Script source, Script target) const;

 private:
  std::unordered_map<WideText, Mapping> mappings_;
  std::size_t maxCodeLength_ = 0;
};

}  // namespace desktop_core
