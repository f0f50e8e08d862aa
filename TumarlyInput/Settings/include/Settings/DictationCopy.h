#pragma once

#include <string>
#include <string_view>

#include "tumarly_text/Script.h"

namespace tumarly {

// The program's three-language text chooser: every user-visible text goes through it.
struct DictationCopy {
  DictationCopy() = delete;

  enum class Language { english, chinese, kazakh };
  // A language identifier's choice: "zh…" Chinese, else "kk…" Kazakh, else English.
  static Language languageOf(std::string_view identifier);
  // The choice for the user's first preferred language; English when there is none.
  static Language userLanguage();

  // One of the English, Chinese and Kazakh texts, for the user's language. Works for any
  // text type (const char*, std::string, QString).
  template <class Text>
  static Text text(Text english, Text chinese, Text kazakh) {
    return textFor(userLanguage(), std::move(english), std::move(chinese), std::move(kazakh));
  }
  template <class Text>
  static Text textFor(Language language, Text english, Text chinese, Text kazakh) {
    switch (language) {
      case Language::chinese:
        return chinese;
      case Language::kazakh:
        return kazakh;
      case Language::english:
        break;
    }
    return english;
  }
};

// The localised names of the scripts.
struct InputCopy {
  InputCopy() = delete;

  // The script's name in the language of the identifier ("zh…", "kk…", else English).
  static std::string_view scriptTitle(text_core::Script script, std::string_view language);
};

}  // namespace tumarly
