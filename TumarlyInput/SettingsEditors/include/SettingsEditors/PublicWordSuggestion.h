#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tumarly {

// A drafted public dictionary word and the JSON line the core library writes for it.
struct PublicWordSuggestion {
  // Limits in UTF-8 bytes, as the fields hold them.
  static constexpr std::size_t kWordMaxBytes = 400;
  static constexpr std::size_t kSpellingMaxBytes = 400;
  static constexpr std::size_t kContextMaxBytes = 800;
  // The buffer the core library writes the line into.
  static constexpr std::size_t kLineCapacity = 3'600;

  std::string word;
  std::string spelling;
  std::string context;

  // A word that is not blank, every field within its limit and no byte below 0x20.
  bool valid() const;
  // The line `tumarly_word_suggestion` writes for the fields exactly as they stand (not
  // trimmed); nothing when the core refuses them or the line does not fit.
  std::optional<std::string> line() const;
};

}  // namespace tumarly
