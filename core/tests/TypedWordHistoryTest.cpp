/*
 * Tests TypedWordHistory, which counts Latin codes typed with a spelling in one script and marks a
 * word learned once its count reaches a threshold. It also writes and reads the words as
 * tab-separated lines, evicts the oldest word of the same learned state when full, and suggests
 * learned spellings for a code. Each test builds its own history through RecordOne,
 * RecordAcrossScripts or Load. It then checks the result through Words, HasLearned, Serialize or
 * Suggest. LatinWord supplies many distinct valid words for filling a history to its per-state
 * limit.
 */
#include <gtest/gtest.h>

#include "learning/TypedWordHistory.h"

namespace {

using desktop_core::Script;
using desktop_core::TypedWordHistory;
using desktop_core::WideText;

// A distinct two-letter Latin word for each index below 676.
WideText LatinWord(std::size_t index) {
  // The second letter is index % 26 and the third is index / 26, so index 27 gives "wbb". From
  // index 676 on, the third unit falls outside a–z.
  return {u'w', static_cast<char16_t>(u'a' + index % 26), static_cast<char16_t>(u'a' + index / 26)};
}

// Three uses learn the word at threshold 3 but not at threshold 5. The code is stored lowered,
// while the spelling keeps its case.
TEST(TypedWordHistory, LearnedAfterThresholdUses) {
  for (const std::uint32_t threshold : {3u, 5u}) {
    TypedWordHistory history;
    for (int use = 0; use < 3; ++use) {
      ASSERT_TRUE(history.RecordOne(u"Salem", u"сәлем", Script::cyrillic, threshold, 1));
    }
    ASSERT_EQ(history.Words().size(), 1u);
    EXPECT_EQ(history.Words()[0].count, 3u);
    EXPECT_EQ(history.Words()[0].code, u"salem") << "codes are kept lowered";
    EXPECT_EQ(history.Words()[0].learned, threshold == 3) << "threshold " << threshold;
  }
  TypedWordHistory history;
  for (int use = 0; use < 3; ++use) history.RecordOne(u"salem", u"сәлем", Script::cyrillic, 3, 1);
  // Once learned, a further use returns false even with the spelling upper-cased. HasLearned
  // ignores case in code and spelling but not the script.
  EXPECT_FALSE(history.RecordOne(u"salem", u"СӘЛЕМ", Script::cyrillic, 3, 1))
      << "a learned word is not counted further, whatever its case";
  EXPECT_TRUE(history.HasLearned(u"SALEM", u"Сәлем", Script::cyrillic));
  EXPECT_FALSE(history.HasLearned(u"salem", u"сәлем", Script::latin));

  const struct {
    const char16_t* code;
    const char16_t* spelling;
    std::uint32_t threshold;
    const char* why;
  } refused[] = {
      {u"s", u"сә", 3, "a one-unit code"},
      {u"sa", u"с", 3, "a one-unit spelling"},
      {u"sa1", u"сә", 3, "a digit in the code"},
      {u"salem", u"сә-лем", 3, "a hyphen in the spelling"},
      {u"salem", u"сәлем", 4, "threshold 4"},
  };
  // Each row below expects RecordOne to return false: codes or spellings of one unit, a digit, a
  // hyphen, and a use of the already learned word.
  for (const auto& r : refused) {
    EXPECT_FALSE(history.RecordOne(r.code, r.spelling, Script::cyrillic, r.threshold, 1)) << r.why;
  }
}

// Each line holds script, count, learned flag, code and spelling, with Cyrillic written as 1. The
// newest word comes first, so salem, recorded after til, leads.
TEST(TypedWordHistory, SerializedNewestFirst) {
  TypedWordHistory history;
  history.RecordOne(u"til", u"тіл", Script::cyrillic, 5, 1);
  for (int use = 0; use < 3; ++use) history.RecordOne(u"salem", u"сәлем", Script::cyrillic, 3, 1);
  EXPECT_EQ(history.Serialize(), u"1\t3\t1\tsalem\tсәлем\n1\t1\t0\ttil\tтіл\n");
}

// Load takes the whole text or nothing, and the count must fit the learned flag: learned with
// count 2 or unlearned with count 5 is refused. CR endings, a wrong number of fields, leading
// zeros, script 3, codes outside a–z, digits in spellings and over-long text also fail.
TEST(TypedWordHistory, LoadRefusesAnyBadLineWhole) {
  const WideText good = u"1\t3\t1\tsalem\tсәлем\n";
  struct Case {
    WideText text;
    bool loads;
    const char* why;
  };
  const Case cases[] = {
      {good + u"\n\n2\t1\t0\tqazaq\tqazaq\n", true, "empty lines are skipped"},
      {u"", true, "no words"},
      {u"1\t4\t1\tsalem\tсәлем", true, "a learned word with count 4"},
      {u"1\t2\t1\tsalem\tсәлем", false, "a learned word with count 2"},
      {u"1\t5\t0\tsalem\tсәлем", false, "an unlearned word with count 5"},
      {u"1\t3\t1\tsalem\tсәлем\r\n", false, "a line ending in CR"},
      {u"1\t3\t1\tsalem", false, "four fields"},
      {u"1\t3\t1\tsalem\tсәлем\tx", false, "six fields"},
      {u"3\t3\t1\tsalem\tсәлем", false, "script 3"},
      {u"1\t0\t0\tsalem\tсәлем", false, "count 0"},
      {u"1\t3\t2\tsalem\tсәлем", false, "learned 2"},
      {u"1\t03\t1\tsalem\tсәлем", false, "two digits"},
      {u"1\t3\t1\tSalem\tсәлем", false, "a code outside the alphabet"},
      {u"1\t3\t1\tsalem\tсәлем1", false, "a digit in the spelling"},
      {u"1\t3\t1\ts\tсәлем", false, "a one-unit code"},
      {WideText(desktop_core::kMaxTypedWordTextUnits + 1, u'\n'), false, "over 131,072 units"},
  };
  // Every case starts from a history holding til, so a refused Load can be seen to keep it.
  for (const Case& c : cases) {
    TypedWordHistory history;
    history.RecordOne(u"til", u"тіл", Script::cyrillic, 3, 1);
    const auto before = history.Words();
    // The good line comes first, so any refusal is caused by the appended part.
    EXPECT_EQ(history.Load(good + c.text), c.loads) << c.why;
    if (!c.loads) {
      EXPECT_EQ(history.Words(), before) << c.why;
    }
  }
  // Loaded text serializes back identically, keeping the line order and the Arabic line written as
  // script 0.
  TypedWordHistory loaded;
  ASSERT_TRUE(loaded.Load(u"1\t3\t1\tsalem\tсәлем\n0\t2\t0\tqazaq\tقازاق\n"));
  EXPECT_EQ(loaded.Serialize(), u"1\t3\t1\tsalem\tсәлем\n0\t2\t0\tqazaq\tقازاق\n");

  WideText learned;
  // The loop runs kMaxTypedWordsPerState + 1 times, one learned line more than the history keeps,
  // so the whole text is refused.
  for (std::size_t i = 0; i <= desktop_core::kMaxTypedWordsPerState; ++i) {
    learned += u"2\t3\t1\t" + LatinWord(i) + u"\t" + LatinWord(i) + u"\n";
  }
  EXPECT_FALSE(loaded.Load(learned)) << "257 learned lines";
}

// Loaded lines are newest first, so LatinWord(255), the last line, is the oldest learned word.
// Recording one more learned word evicts it. The word before it becomes the back, and the
// unlearned word is kept.
TEST(TypedWordHistory, OldestOfTheSameStateEvicted) {
  WideText text = u"2\t1\t0\tunlearned\tunlearned\n";
  for (std::size_t i = 0; i < desktop_core::kMaxTypedWordsPerState; ++i) {
    text += u"2\t3\t1\t" + LatinWord(i) + u"\t" + LatinWord(i) + u"\n";
  }
  TypedWordHistory history;
  ASSERT_TRUE(history.Load(text));
  ASSERT_TRUE(history.RecordOne(u"newest", u"newest", Script::latin, 3, 3));
  ASSERT_EQ(history.Words().size(), desktop_core::kMaxTypedWordsPerState + 1);
  EXPECT_EQ(history.Words().front().spelling, u"newest");
  EXPECT_TRUE(history.Words().front().learned);
  EXPECT_EQ(history.Words()[1].spelling, u"unlearned") << "the other state is untouched";
  EXPECT_EQ(history.Words().back().spelling, LatinWord(desktop_core::kMaxTypedWordsPerState - 2));
  EXPECT_FALSE(history.HasLearned(LatinWord(255), LatinWord(255), Script::latin)) << "the oldest";
}

TEST(TypedWordHistory, AcrossScriptsRecordsEveryRelatedScript) {
  // Spellings are indexed by script number: Arabic 0, Cyrillic 1 (empty, being the source script)
  // and Latin 2. One call records a word in every script with a non-empty spelling.
  const std::array<WideText, 3> related = {u"سالەم", u"", u"sälem"};
  TypedWordHistory history;
  ASSERT_TRUE(history.RecordAcrossScripts(u"salem", u"сәлем", Script::cyrillic, 3, related));
  ASSERT_EQ(history.Words().size(), 3u) << "both other scripts, not only the first";
  for (int use = 0; use < 2; ++use) {
    history.RecordAcrossScripts(u"salem", u"сәлем", Script::cyrillic, 3, related);
  }
  EXPECT_TRUE(history.HasLearned(u"salem", u"сәлем", Script::cyrillic));
  // After three calls each related script is learned together with the source.
  EXPECT_TRUE(history.HasLearned(u"salem", u"سالەم", Script::arabic))
      << "learned at once where it was learned in its own script";
  EXPECT_TRUE(history.HasLearned(u"salem", u"sälem", Script::latin));

  // When the source word is already learned, the call still returns true because the other scripts
  // gain it. A second call, with everything learned, returns false.
  TypedWordHistory unchanged;
  for (int use = 0; use < 3; ++use) unchanged.RecordOne(u"salem", u"сәлем", Script::cyrillic, 3, 1);
  EXPECT_TRUE(unchanged.RecordAcrossScripts(u"salem", u"сәлем", Script::cyrillic, 3, related))
      << "learned here already, so the others still learn it";
  EXPECT_TRUE(unchanged.HasLearned(u"salem", u"sälem", Script::latin));
  EXPECT_FALSE(unchanged.RecordAcrossScripts(u"salem", u"сәлем", Script::cyrillic, 3, related));
}

// Suggest uses only learned words of the asked script with codes of two or more units: the exact
// code first, then newer longer codes with that prefix, two at most. That excludes salemet, which
// is unlearned, and the Latin row.
TEST(TypedWordHistory, SuggestsExactCodesFirstAndAtMostTwo) {
  TypedWordHistory history;
  ASSERT_TRUE(
      history.Load(u"1\t3\t1\tsalemdesu\tсәлемдесу\n"
                   u"1\t3\t1\tsalemder\tсәлемдер\n"
                   u"1\t3\t1\tsalem\tсәлем\n"
                   u"1\t3\t0\tsalemet\tсәлемет\n"
                   u"2\t3\t1\tsalem\tsälem\n"));
  const auto suggested = history.Suggest(u"salem", Script::cyrillic, u"");
  ASSERT_EQ(suggested.size(), 2u);
  EXPECT_EQ(suggested[0].cyrillic, u"сәлем") << "the exact code before newer longer codes";
  EXPECT_EQ(suggested[0].status, u"typed");
  EXPECT_EQ(suggested[1].cyrillic, u"сәлемдесу") << "then the newest longer code";
  EXPECT_TRUE(history.Suggest(u"s", Script::cyrillic, u"").empty()) << "one unit finds nothing";
  // The third argument keeps only spellings that start with it, ignoring case, so "СӘЛЕМД" leaves
  // the two сәлемд… words, newest first.
  const auto filtered = history.Suggest(u"salem", Script::cyrillic, u"СӘЛЕМД");
  ASSERT_EQ(filtered.size(), 2u);
  EXPECT_EQ(filtered[0].cyrillic, u"сәлемдесу");
  EXPECT_EQ(filtered[1].cyrillic, u"сәлемдер");
}

}  // namespace
