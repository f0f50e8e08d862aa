/*
 * Checks shared text helpers: resource line splitting, carrying typed case onto a rendering,
 * first-letter upper-casing, combining-mark detection, Arabic-script punctuation, input-mode names
 * and LinguisticError's text.
 */
#include <gtest/gtest.h>

#include "ustin/Types.h"

namespace {

using ustin::Script;

TEST(Lines, ResourceLineRule) {
  const std::vector<std::u32string> expected = {U"ab", U"c"};
  // The leading mark, the comment and the empty line go, and CR LF ends a line just as LF does.
  EXPECT_EQ(ustin::lines(U"\uFEFF# c\r\nab\r\n\r\nc"), expected);
  EXPECT_EQ(ustin::lines(U"a\rb"), std::vector<std::u32string>{U"a\rb"}) << "a lone CR stays";
  EXPECT_EQ(ustin::lines(U"a\r"), std::vector<std::u32string>{U"a\r"}) << "CR at the very end";
  EXPECT_TRUE(ustin::lines(U"\n\n# only\n").empty());
  EXPECT_EQ(ustin::lines(U"x\uFEFF"), std::vector<std::u32string>{U"x\uFEFF"})
      << "only a leading byte-order mark is dropped";
}

TEST(ApplyCase, CarriesTheCaseOfTheTypedCode) {
  struct Case {
    std::u32string_view rendered;
    Script script;
    std::u32string_view typed;
    std::u32string_view expected;
    const char* why;
  };
  const Case cases[] = {
      {U"şal", Script::latin, U"Shal", U"Şal", "capital and lower-case letters: title case"},
      {U"şal", Script::latin, U"SHAL", U"ŞAL", "no lower-case letter: all capitals"},
      {U"şal", Script::latin, U"shal", U"şal", "lower case stays"},
      {U"شال", Script::arabic, U"SHAL", U"شال", "the Arabic-based script has no case"},
      {U"ә", Script::arabic, U"AE", U"ә", "script 0 never changes, whatever the text"},
      {U"şal", Script::latin, U"'Shal", U"şal", "a typed text beginning with no letter"},
      {U"", Script::latin, U"S", U"", "empty rendering"},
      {U"шал", Script::cyrillic, U"", U"шал", "nothing typed"},
      {U"ілім", Script::cyrillic, U"I", U"ІЛІМ", "Cyrillic capitals"},
      {U"ılım", Script::latin, U"I", U"ILIM", "Kazakh Latin: ı raises to I"},
      {U"ine", Script::latin, U"Ii", U"İne", "Kazakh Latin: i raises to İ"},
      {U"kitap", Script::latin, U"KI", U"KİTAP", "Kazakh Latin all capitals keep the dot"},
      {U"ine", Script::cyrillic, U"Ii", U"Ine", "outside Latin the invariant pairs hold"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ustin::applyCase(c.rendered, c.script, c.typed), c.expected) << c.why;
  }
}

TEST(TextFunctions, UpperFirstMarksAndPunctuation) {
  EXPECT_EQ(ustin::upperFirst(U"әлем"), U"Әлем");
  EXPECT_EQ(ustin::upperFirst(U""), U"");
  EXPECT_EQ(ustin::upperFirst(U"ilim"), U"Ilim") << "invariant locale: no Turkish dotted I";

  EXPECT_TRUE(ustin::combiningMark(U'\u0308'));
  EXPECT_TRUE(ustin::combiningMark(U'\u20DD')) << "enclosing mark";
  EXPECT_FALSE(ustin::combiningMark(U'\u0903')) << "spacing mark";
  EXPECT_FALSE(ustin::combiningMark(U'\u0345')) << "alphabetic mark";
  EXPECT_FALSE(ustin::combiningMark(U'a'));

  // Only the Arabic-based script swaps comma, semicolon and question mark for its own forms.
  EXPECT_EQ(ustin::localizePunctuation(U"a,b?", Script::arabic), U"a،b؟");
  EXPECT_EQ(ustin::localizePunctuation(U"a;b", Script::arabic), U"a؛b");
  EXPECT_EQ(ustin::localizePunctuation(U"a,b?", Script::latin), U"a,b?");
  EXPECT_EQ(ustin::localizePunctuation(U"a,b?", Script::cyrillic), U"a,b?");
}

TEST(InputMode, RawValuesRoundTrip) {
  for (ustin::InputMode mode : ustin::allInputModes) {
    EXPECT_EQ(ustin::inputModeFromRaw(ustin::rawValue(mode)), mode);
  }
  EXPECT_EQ(ustin::rawValue(ustin::InputMode::phonetic), "phonetic");
  EXPECT_EQ(ustin::label(ustin::InputMode::literal), "ABC");
  // Parsing is case-sensitive.
  EXPECT_EQ(ustin::inputModeFromRaw("Phonetic"), std::nullopt);
  EXPECT_EQ(ustin::allInputModes.front(), ustin::InputMode::phonetic);
}

TEST(LinguisticError, DescriptionIsTheMessage) {
  const ustin::LinguisticError error = ustin::LinguisticError::invalid("Empty mapping");
  EXPECT_STREQ(error.what(), "Empty mapping");
  // Both accessors give the text passed to invalid.
  EXPECT_EQ(error.errorDescription(), "Empty mapping");
}

}  // namespace
