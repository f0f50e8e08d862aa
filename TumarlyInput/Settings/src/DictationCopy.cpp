/*
 * Maps a language identifier to one of three copy languages by prefix: "zh" gives Chinese, "kk"
 * gives Kazakh and anything else gives English. userLanguage applies the same rule to the user's
 * first preferred language, and scriptTitle uses it to pick each input script's title.
 */
#include "Settings/DictationCopy.h"

#include "platform/locale/PreferredLanguages.h"

namespace tumarly {

DictationCopy::Language DictationCopy::languageOf(std::string_view identifier) {
  // A plain prefix test, so "zh-Hans-CN", "zh_TW" and "zh" all choose Chinese, while "ru" or
  // "en-US" fall through to English.
  if (identifier.starts_with("zh")) return Language::chinese;
  if (identifier.starts_with("kk")) return Language::kazakh;
  return Language::english;
}

DictationCopy::Language DictationCopy::userLanguage() {
  const std::vector<std::string> languages = platform::preferredLanguages();
  // An empty preference list gives English; later entries in the list are never looked at.
  return languages.empty() ? Language::english : languageOf(languages.front());
}

std::string_view InputCopy::scriptTitle(text_core::Script script, std::string_view language) {
  const DictationCopy::Language chosen = DictationCopy::languageOf(language);
  switch (script) {
    case text_core::Script::arabic:
      return DictationCopy::textFor<std::string_view>(chosen, "Xinjiang Kazakh", "新疆哈萨克文",
                                                      "Шыңжаң қазақ жазуы");
    case text_core::Script::cyrillic:
      return DictationCopy::textFor<std::string_view>(chosen, "Cyrillic", "西里尔文",
                                                      "Кирилл жазуы");
    case text_core::Script::latin:
      return DictationCopy::textFor<std::string_view>(chosen, "Latin draft", "拉丁草案",
                                                      "Латын жобасы");
  }
  // Reached only when script holds a value outside the three cases above; the result is then an
  // empty view.
  return {};
}

}  // namespace tumarly
