/*
 * Tests SpellingDictionary::Read and StemOf on a small affix file and stem list in hunspell's
 * format. The stems include one listed twice with a second flag, and one that opens with a Latin
 * letter and must be dropped. The word cases trace each suffix rule's strip, add and condition
 * fields. The last test lists affix features that Read must refuse with an error.
 */
#include "SpellingDictionary.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using desktop_core::WideText;

// As hunspell-kk ships them: byte-order mark, CR LF, one-letter flags, suffix rules with
// conditions on the end of the stem.
constexpr char kAffixes[] =
    "\xEF\xBB\xBFSET UTF-8\r\n"
    "TRY әіңғүұқөһоаи\r\n"
    "\r\n"
    "SFX A N 2\r\n"
    "SFX A 0 лар [аоуұыэ]\r\n"
    "SFX A к гім [әеёиөүіюя]к\r\n"
    "SFX B N 2\r\n"
    "SFX B 0 ды [^әеі]\r\n"
    "SFX B а [аоу]ға\r\n";
constexpr char kStems[] =
    "\xEF\xBB\xBF"
    "5\r\n"
    "бала/A\r\n"
    "жүрек/A\r\n"
    "Aманжол\r\n"
    "кітап\r\n"
    "Абай/B\r\n"
    "бала/B";

wordlists::SpellingDictionary Dictionary() {
  std::string error;
  auto dictionary = wordlists::SpellingDictionary::Read(kStems, kAffixes, &error);
  EXPECT_TRUE(dictionary.has_value()) << error;
  return *dictionary;
}

TEST(SpellingDictionary, KeepsKazakhStemsOnce) {
  const auto dictionary = Dictionary();
  // бала is listed twice yet appears once, at its first position; the dropped stem is counted, not
  // kept.
  const std::vector<WideText> expected = {u"бала", u"жүрек", u"кітап", u"Абай"};
  EXPECT_EQ(dictionary.Stems(), expected);
  EXPECT_EQ(dictionary.DroppedStems(), 1u) << "Aманжол begins with a Latin A";
}

TEST(SpellingDictionary, JudgesWordFormsByTheStemsFlagsAndConditions) {
  const auto dictionary = Dictionary();
  struct Case {
    WideText word;
    std::optional<WideText> stem;
    const char* why;
  };
  // Rule A's second line strips к and adds гім when a listed vowel comes before к, so жүрек
  // becomes жүре + гім = жүрегім.
  const Case cases[] = {
      {u"бала", u"бала", "a stem"},
      {u"балалар", u"бала", "suffix added"},
      {u"жүрегім", u"жүрек", "к stripped before гім"},
      {u"жүрекгім", std::nullopt, "the rule strips к"},
      {u"балады", u"бала", "a second line of the stem adds flag B"},
      {u"Абайды", u"Абай", "negated condition: й is none of әеі"},
      {u"кітаптар", std::nullopt, "кітап has no flag"},
      {u"жүреклар", std::nullopt, "condition wants a back vowel at the end"},
      {u"Балалар", std::nullopt, "case must match"},
      {u"лар", std::nullopt, "a suffix alone is no word"},
      {u"Aманжол", std::nullopt, "dropped stems are no words"},
      {u"бал[аоу]ға", u"бала", "a rule without condition takes its fourth field as the suffix"},
  };
  // In the last case the rule line has no condition field, so [аоу]ға is the added text: бала
  // minus а plus [аоу]ға gives бал[аоу]ға.
  for (const Case& c : cases) EXPECT_EQ(dictionary.StemOf(c.word), c.stem) << c.why;
}

TEST(SpellingDictionary, RefusesAffixFilesWithRulesItWouldMisread) {
  struct Case {
    const char* affixes;
    const char* why;
  };
  // Each affix file holds one feature the reader does not handle. Read must both fail and set a
  // message.
  const Case cases[] = {
      {"SET KOI8-R\n", "not UTF-8"},
      {"PFX A Y 1\nPFX A 0 қай .\n", "prefix rules"},
      {"SFX A N 1\nSFX A 0 лар/B .\n", "continuation classes"},
      {"SFX A N 2\nSFX A 0 лар .\nSFX B N 1\n", "fewer rules than the header says"},
      {"SFX A N 2\nSFX A 0 лар .\n", "the file ends before the rules the header counts"},
      {"SFX AB N 1\nSFX AB 0 лар .\n", "long flags"},
      {"SFX A N 1\nSFX A 0 лар [аоу\n", "unclosed condition"},
      {"COMPOUNDMIN 2\n", "compounding"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(wordlists::SpellingDictionary::Read(kStems, c.affixes, &error)) << c.why;
    EXPECT_FALSE(error.empty()) << c.why;
  }
}

}  // namespace
