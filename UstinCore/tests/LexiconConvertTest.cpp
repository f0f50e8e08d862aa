/*
 * Checks Lexicon::convert. It swaps whole listed words for their target-script spelling, carrying
 * the typed case and exchanging punctuation, and leaves all other text to the MappingEngine.
 * Pending entries are skipped. A source spelling with several target spellings takes the first in
 * file order and adds an issue.
 */
#include <gtest/gtest.h>

#include "LanguageFixture.h"
#include "ustin/Lexicon.h"
#include "ustin/MappingEngine.h"

namespace ustin {
namespace {

// The reason attached to an ambiguous word; its length is checked in UTF-16 units below.
const std::u32string kAmbiguity =
    U"词库里同一原文对应多个目标拼写，请核对。 / Бір мәтінге бірнеше жазылым сәйкес келеді.";

class LexiconConvertTest : public ::testing::Test {
 protected:
  ConversionResult convert(std::u32string_view text, Script source, Script target) const {
    return lexicon.convert(text, source, target, engine);
  }

  const MappingEngine engine{testing::kMapping, testing::kPairs};
  // at and aat share Cyrillic ат but differ in Latin, so ат is ambiguous. salem and saelem differ
  // only by composition, so сәлем is not. qala is pending, and ak's spellings hold a space, making
  // it a phrase.
  const Lexicon lexicon{
      U"salem\tسالەم\tсәлем\tsälem\treviewed\tfixture\n"
      U"su\tسۋ\tсу\tsu\treviewed\tfixture\n"
      U"qala\tقالا\tқала\tkala\tpending\tfixture\n"
      U"at\tات\tат\tat\treviewed\tfixture\n"
      U"aat\tاات\tат\taat\tuser\tfixture\n"
      U"it\tيت\tит\tit\treviewed\tfixture\n"
      U"iit\tيت\tит\tİt\treviewed\tcapital spelling\n"
      U"saelem\tسالەم\tсәлем\tsa\u0308lem\tuser\tsame word, decomposed\n"
      U"ak\tاك\tақ ақ\tak ak\treviewed\ta phrase\n"};
};

TEST_F(LexiconConvertTest, WholeWordsComeFromTheListAndTheRestFromTheEngine) {
  struct Case {
    std::u32string text;
    Script source, target;
    std::u32string expected;
    const char* why;
  };
  const Case cases[] = {
      {U"сәлем су", Script::cyrillic, Script::latin, U"sälem su", "two listed words"},
      {U"Сәлем СУ", Script::cyrillic, Script::latin, U"Sälem SU", "title case and capitals"},
      {U"Сәлем, су?", Script::cyrillic, Script::arabic, U"سالەم، سۋ؟", "punctuation exchanged"},
      {U"سالەم", Script::arabic, Script::latin, U"sälem", "caseless source is not capitals"},
      {U"sa\u0308lem", Script::latin, Script::cyrillic, U"сәлем", "composed before matching"},
      {U"SA\u0308LEM.", Script::latin, Script::cyrillic, U"СӘЛЕМ.", "case over a composed letter"},
      {U"ақ ақ!", Script::cyrillic, Script::latin, U"ak ak!", "a phrase across a space"},
      {U"İt.", Script::latin, Script::cyrillic, U"Ит.", "a dotted capital keeps the full stop"},
      {U"İT İt", Script::latin, Script::cyrillic, U"ИТ Ит", "positions hold after İ"},
      {U"IT", Script::latin, Script::cyrillic, U"ІТ", "the capital of ı is no capital of i"},
      {U"ИТ, Ит", Script::cyrillic, Script::latin, U"İT, İt", "Kazakh Latin capitals"},
      {U"сусын", Script::cyrillic, Script::latin, U"susyn", "not inside a longer word"},
      {U"су5", Script::cyrillic, Script::latin, U"su5", "a digit is no separator"},
      {U"қала", Script::cyrillic, Script::latin, U"qala", "pending words go through the engine"},
      {U"су", Script::cyrillic, Script::cyrillic, U"су", "same script"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(convert(c.text, c.source, c.target).text, c.expected) << c.why;
  }
}

TEST_F(LexiconConvertTest, EverySeparatorEndsAWord) {
  const std::u32string separators =
      U" \t\r\n,.!?;:،؛؟()\"-'[]{}\\/‘’“”«»‹›—–\u200B\u0085\u00A0\u2003\u2029";
  // The Latin spelling zz differs from the engine's output, so each zz in the result proves a
  // listed-word match on that side of the separator.
  const Lexicon list(U"zz\tسۋ\tсу\tzz\treviewed\tfixture\n");
  for (const char32_t separator : separators) {
    const std::u32string text = std::u32string(U"су") + separator + U"су";
    const ConversionResult result = list.convert(text, Script::cyrillic, Script::latin, engine);
    EXPECT_EQ(result.text, std::u32string(U"zz") + separator + U"zz")
        << "U+" << std::hex << static_cast<std::uint32_t>(separator);
  }
}

TEST_F(LexiconConvertTest, OneSourceWithTwoTargetSpellingsIsFlagged) {
  // The emoji is one scalar but two UTF-16 units, so with the space ат starts at offset 3 and runs
  // 2 units.
  const ConversionResult result = convert(U"\U0001F600 ат", Script::cyrillic, Script::latin);
  EXPECT_EQ(result.text, U"\U0001F600 at") << "the first in file order";
  ASSERT_EQ(result.issues.size(), 1u);
  EXPECT_EQ(result.issues[0], (ConversionIssue{3, 2, U"ат", kAmbiguity}))
      << "offsets in UTF-16 units";
  EXPECT_EQ(text_core::Utf16Length(result.issues[0].reason), 65u);

  EXPECT_TRUE(convert(U"сәлем", Script::cyrillic, Script::latin).issues.empty())
      << "sälem and its decomposed spelling are the same after composition";
}

TEST_F(LexiconConvertTest, WithoutListedWordsTheResultIsTheEngines) {
  // No active listed word occurs here. жол uses ж, which kMapping leaves out; сусын holds су only
  // inside a longer word; қала is pending.
  const std::u32string texts[] = {
      U"\U0001F600 жол сусын, қала",
      U"Тақта, жүз?",
      U"",
  };
  for (const std::u32string& text : texts) {
    for (const Script target : {Script::arabic, Script::latin}) {
      EXPECT_EQ(convert(text, Script::cyrillic, target),
                engine.convert(text, Script::cyrillic, target))
          << text_core::ScalarsToUtf8(text);
    }
  }
  EXPECT_FALSE(engine.convert(texts[0], Script::cyrillic, Script::latin).issues.empty())
      << "the comparison covers moved issue offsets";
}

}  // namespace
}  // namespace ustin
