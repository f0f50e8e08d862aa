/*
 * Checks that KazakhWords splits UTF-8 text into whole words of the Kazakh Cyrillic alphabet,
 * keeping case and removing accelerator marks inside words.
 */
#include "WordTokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using desktop_core::WideText;

TEST(KazakhWords, KeepsWholeKazakhCyrillicWordsOnly) {
  struct Case {
    std::string text;
    std::vector<WideText> words;
    const char* why;
  };
  // A word touching a Latin letter, a digit, a combining mark, a non-Kazakh letter or an emoji is
  // dropped whole, not trimmed. Invalid UTF-8 yields no words at all.
  const Case cases[] = {
      {"Сәлем, әлем!", {u"Сәлем", u"әлем"}, "punctuation separates, case kept"},
      {"Фа&йлды _сақтау", {u"Файлды", u"сақтау"}, "accelerators inside and before a word"},
      {"Фа_йл", {u"Файл"}, "GNOME accelerator"},
      {"файл_ &", {u"файл"}, "an accelerator with no letter after it separates"},
      {"USB-құрылғы", {u"құрылғы"}, "a hyphen separates"},
      {"Qt5файл %sтізім", {}, "glued to Latin letters or digits"},
      {"файл2", {}, "glued to a digit"},
      {"сө\xCC\x81з", {}, "a combining accent is no Kazakh letter"},
      {"Їжак", {}, "a Ukrainian letter"},
      {"Ёлка ъ", {u"Ёлка", u"ъ"}, "Russian letters belong to the Kazakh alphabet"},
      {"жол\xF0\x9F\x98\x80", {}, "glued to an emoji"},
      {"файл \xFF", {}, "invalid UTF-8 gives nothing"},
  };
  for (const Case& c : cases) EXPECT_EQ(wordlists::KazakhWords(c.text), c.words) << c.why;
}

}  // namespace
