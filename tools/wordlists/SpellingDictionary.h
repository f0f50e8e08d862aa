#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "text_helpers/WideText.h"

namespace wordlists {

// A hunspell dictionary (.dic stems, .aff suffix rules) used as the judge of which word
// forms are real Kazakh words. Reads exactly the features that hunspell-kk uses (UTF-8,
// one-character flags, suffix rules without continuation classes) and refuses any other
// directive rather than misjudging words under rules it does not know.
class SpellingDictionary {
 public:
  // Nothing, with a message in `error`, when either text cannot be read.
  static std::optional<SpellingDictionary> Read(std::string_view dic, std::string_view aff,
                                                std::string* error);

  // The stems in file order, each once; stems with a letter outside the Kazakh Cyrillic
  // alphabet are not among them.
  const std::vector<desktop_core::WideText>& Stems() const { return stems_; }
  std::size_t DroppedStems() const { return droppedStems_; }

  // The stem that makes `word` a correct form (the word itself when it is a stem), matched
  // case for case; nothing when the dictionary does not accept it.
  std::optional<desktop_core::WideText> StemOf(desktop_core::WideView word) const;

 private:
  struct Condition {
    std::u16string letters;  // empty with `any`
    bool negated = false;
    bool any = false;
  };
  struct Suffix {
    char flag = 0;
    desktop_core::WideText strip;
    desktop_core::WideText add;
    std::vector<Condition> condition;
  };

  static bool Matches(const Suffix& suffix, desktop_core::WideView root);
  bool ReadAffixes(std::string_view aff, std::string* error);
  bool ReadStems(std::string_view dic, std::string* error);

  std::vector<desktop_core::WideText> stems_;
  std::unordered_map<desktop_core::WideText, std::string> flags_;  // stem -> its flags
  std::vector<Suffix> suffixes_;
  std::size_t droppedStems_ = 0;
};

}  // namespace wordlists
