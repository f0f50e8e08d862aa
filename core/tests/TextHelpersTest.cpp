/*
 * Tests the text helpers used by the lexicon code: case changes one UTF-16 unit at a time, letter
 * classification, composition of listed base-plus-mark pairs with offsets back into the source,
 * tab splitting, field checks and UTF-8 decoding. Each test feeds small literal texts and compares
 * the results with fixed expectations. Table-driven cases stream their reason string into the
 * failure message, so a failing row names itself. The tests share no state.
 */
#include <gtest/gtest.h>

#include "flat/FlatText.h"
#include "text_helpers/CandidateDetail.h"
#include "text_helpers/CandidatePlatform.h"
#include "text_helpers/SourceText.h"
#include "text_helpers/TextPlatform.h"

namespace {

using desktop_core::Script;
using desktop_core::WideText;

TEST(ChangeCase, OneUnitAtATime) {
  struct Case {
    char16_t unit;
    bool upper;
    char16_t expected;
    const char* why;
  };
  const Case cases[] = {
      {u'\u0130', false, u'\u0130', "capital I with dot above is never lowered"},
      {u'i', true, u'I', "invariant locale, no Turkish dotted capital"},
      {u'\u00DF', true, u'\u00DF', "upper case of sharp s is two units"},
      {u'\u1F80', true, u'\u1F80', "upper case of U+1F80 is two units"},
      {u'\xD800', true, u'\xD800', "a lone surrogate stays"},
      {u'\u04D8', false, u'\u04D9', "Cyrillic schwa lowers"},
      {u'\u04D9', true, u'\u04D8', "Cyrillic schwa raises"},
      {u'\u0456', true, u'\u0406', "Byelorussian-Ukrainian i raises"},
      {u'\u0406', false, u'\u0456', "Byelorussian-Ukrainian I lowers"},
      {u'Q', false, u'q', "ASCII"},
  };
  for (const Case& c : cases) {
    // A one-unit text with count 1, so only the unit under test can change.
    WideText text(1, c.unit);
    text_platform::ChangeCase(text, 1, c.upper);
    EXPECT_EQ(text[0], c.expected) << c.why;
  }
}

// The count limits the change to a prefix: count 2 turns "ӘЛЕМ" into "әлЕМ", and count 0 leaves
// the text as it is.
TEST(ChangeCase, OnlyTheFirstCountUnitsAndEqualIgnoringCase) {
  WideText text = u"ӘЛЕМ";
  text_platform::ChangeCase(text, 2, false);
  EXPECT_EQ(text, u"әлЕМ");
  text_platform::ChangeCase(text, 0, true);
  EXPECT_EQ(text, u"әлЕМ");
  EXPECT_EQ(candidate_platform::Lower(u"ҚАЗАҚ"), u"қазақ");
  // EqualIgnoringCase folds Kazakh Cyrillic letters beyond ASCII, and texts of different length
  // never compare equal.
  EXPECT_TRUE(text_platform::EqualIgnoringCase(u"Сәлем", u"сӘЛЕМ"));
  EXPECT_FALSE(text_platform::EqualIgnoringCase(u"сәлем", u"сәле"));
}

TEST(ClassifyLetters, LettersByGeneralCategoryAndCountChecked) {
  bool flags[candidate_platform::kMaxClassifiedUnits] = {};
  // These are a letter, a digit, a combining acute, a hyphen and an ASCII letter, so the flags
  // expected are true, false, false, false and true.
  const WideText units = u"ә1\u0301-q";
  ASSERT_TRUE(candidate_platform::ClassifyLetters(units.data(), units.size(), flags));
  EXPECT_TRUE(flags[0]);
  EXPECT_FALSE(flags[1]);
  EXPECT_FALSE(flags[2]) << "a combining mark is not a letter";
  EXPECT_FALSE(flags[3]);
  EXPECT_TRUE(flags[4]);
  // 65 units are refused and 64 accepted, which fixes the length limit of ClassifyLetters for this
  // flag array.
  const WideText long_text(65, u'a');
  EXPECT_FALSE(candidate_platform::ClassifyLetters(long_text.data(), 65, flags));
  EXPECT_TRUE(candidate_platform::ClassifyLetters(long_text.data(), 64, flags));
}

TEST(ForMatching, ComposesListedPairsAndKeepsSourceOffsets) {
  struct Case {
    WideText text;
    Script script;
    WideText composed;
    std::vector<std::size_t> offsets;
    const char* why;
  };
  const Case cases[] = {
      {u"a\u0308", Script::latin, u"ä", {0, 2}, "a listed Latin pair"},
      {u"a\u0308\u0301",
       Script::latin,
       u"a\u0308\u0301",
       {0, 1, 2, 3},
       "a further mark keeps the pair apart"},
      {u"e\u0308", Script::latin, u"e\u0308", {0, 1, 2}, "no row has that base"},
      {u"\u0435\u0308", Script::cyrillic, u"ё", {0, 2}, "Cyrillic pair"},
      {u"\u0435\u0308", Script::latin, u"\u0435\u0308", {0, 1, 2}, "pairs are per script"},
      {u"\u0438\u0306x", Script::cyrillic, u"йx", {0, 2, 3}, "short i"},
      {u"", Script::latin, u"", {0}, "empty text"},
  };
  for (const Case& c : cases) {
    const source_text::View view = source_text::ForMatching(c.text, c.script);
    EXPECT_EQ(view.text, c.composed) << c.why;
    EXPECT_EQ(view.offsets, c.offsets) << c.why;
  }
}

// Split keeps empty pieces, so the number of pieces is always the number of separators plus one:
// "a\t" gives "a" and "", and "" gives one empty piece.
TEST(CandidateDetail, SplitKeepsEmptyPiecesAndFieldChecksUnits) {
  EXPECT_EQ(candidate_detail::Split(u"a\tb", u'\t').size(), 2u);
  const auto trailing = candidate_detail::Split(u"a\t", u'\t');
  ASSERT_EQ(trailing.size(), 2u);
  EXPECT_TRUE(trailing[1].empty());
  EXPECT_EQ(candidate_detail::Split(u"", u'\t').size(), 1u);

  struct Case {
    WideText text;
    std::size_t maximum;
    bool emptyAllowed;
    bool expected;
    const char* why;
  };
  // Field refuses control units, DEL, unpaired surrogates, empty text unless allowed, and text
  // over the maximum. The maximum counts UTF-16 units, so one emoji's surrogate pair fits in 2.
  const Case cases[] = {
      {u"a\tb", 10, false, false, "a TAB is a control unit"},
      {u"", 10, false, false, "empty not allowed"},
      {u"", 10, true, true, "empty allowed"},
      {u"abc", 2, false, false, "too long"},
      {u"a\u007F", 10, false, false, "DEL"},
      {WideText(1, u'\xDC00'), 10, false, false, "lone low surrogate"},
      {WideText(1, u'\xD800') + u"a", 10, false, false, "high surrogate without its pair"},
      {u"\U0001F600", 2, false, true, "a surrogate pair"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(candidate_detail::Field(c.text, c.maximum, c.emptyAllowed), c.expected) << c.why;
  }
  EXPECT_EQ(candidate_platform::InvalidLexiconRow(12), u"Invalid lexicon row 12");
}

// An empty input decodes to an empty text, which differs from the nullopt given for invalid bytes
// or a null pointer. Encoding a lone surrogate yields an empty string.
TEST(FlatText, DecodeTellsInvalidFromEmpty) {
  EXPECT_EQ(flat_text::Decode(""), WideText());
  EXPECT_FALSE(flat_text::Decode("\xFF\xFE").has_value());
  EXPECT_FALSE(flat_text::Decode(nullptr).has_value());
  EXPECT_EQ(flat_text::Decode("қ"), WideText(u"қ"));
  EXPECT_EQ(flat_text::Encode(WideText(1, u'\xD800')), "");
}

}  // namespace
