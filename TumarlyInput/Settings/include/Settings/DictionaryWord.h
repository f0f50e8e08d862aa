#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tumarly {

// One dictionary word as the program shows, edits, imports and exports it: a personal word
// or a built-in one. Texts are UTF-8. Text comparisons treat canonically equivalent texts as
// equal ("é" precomposed equals "e" with a combining acute).
struct DictionaryWord {
  // The header line of the lexicon text, line feed included.
  static constexpr std::string_view kHeader =
      "# KZLEXICON 2: code\tarabic\tcyrillic\tlatin-draft\tstatus\tprovenance\tpriority\tpinned\n";
  static constexpr int kFieldCount = 8;
  static constexpr std::int64_t kMaxPriority = 100;

  std::string code;
  std::string arabic;
  std::string cyrillic;
  std::string latin;
  std::string status;
  std::string source;
  std::int64_t priority = 0;
  bool pinned = false;

  // The record's identity.
  const std::string& id() const { return code; }

  // Whether the record may be stored as a personal word: a code, all three spellings (or a
  // status that allows missing ones), and no line break, TAB or NUL in any column.
  bool canSave() const;

  // The eight column texts, in column order.
  std::array<std::string, kFieldCount> fields() const;

  // Lexicon text to records in line order; nothing when the text is not acceptable (a line
  // of the wrong width, a bad priority or pinned field, a repeated code, invalid UTF-8).
  static std::optional<std::vector<DictionaryWord>> parse(std::string_view text);
  // Records to lexicon text, header line first; every line has all eight columns.
  static std::string serialize(const std::vector<DictionaryWord>& words);

  bool operator==(const DictionaryWord& other) const;
};

}  // namespace tumarly
