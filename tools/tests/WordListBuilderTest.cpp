/*
 * Tests BuildWordLists end to end on a seven-stem dictionary, hand-made word counts and FakeCode.
 * Counts are added per index into the packages vector, so source 1 is pkg-one and source 2 is
 * pkg-two. The tests check which words land in the frequency list and with which priority, which
 * stems fill the source list, and each entry's provenance text.
 */
#include "WordListBuilder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "text_helpers/CandidatePlatform.h"
#include "tumarly_text/Utf.h"

namespace {

using desktop_core::Lexicon;
using desktop_core::WideText;
using desktop_core::WideView;
using testing::HasSubstr;

constexpr char kAffixes[] = "SET UTF-8\nSFX A N 1\nSFX A 0 лар [аоуұыэ]\n";
constexpr char kStems[] = "7\nбала/A\nАбай\nар\nәр\nбар\nдала\nқала\n";

// A table that spells ә and а alike and has no қ, to show what happens to words whose code
// repeats or cannot be spelled.
std::optional<WideText> FakeCode(WideView word) {
  static const std::map<char16_t, WideText> kCodes = {
      {u'а', u"a"}, {u'ә', u"a"}, {u'б', u"b"}, {u'д', u"d"},
      {u'й', u"j"}, {u'л', u"l"}, {u'р', u"r"},
  };
  WideText code;
  // Lowers the word first, so capital and small spellings share a code. Any unit missing from the
  // table, such as қ, leaves the whole word without a code.
  for (char16_t unit : candidate_platform::Lower(word)) {
    const auto found = kCodes.find(unit);
    if (found == kCodes.end()) return std::nullopt;
    code += found->second;
  }
  return code;
}

wordlists::WordLists Build() {
  std::string error;
  const auto dictionary = wordlists::SpellingDictionary::Read(kStems, kAffixes, &error);
  EXPECT_TRUE(dictionary.has_value()) << error;
  const std::vector<wordlists::SourcePackage> packages = {
      {"hunspell-kk", "1.1-3", "GPL-2+", wordlists::SourceRole::kSpelling, "/"},
      {"pkg-one", "1.0", "MIT", wordlists::SourceRole::kCorpus, "/"},
      {"pkg-two", "2.0", "GPL-3+", wordlists::SourceRole::kCorpus, "/"},
  };
  wordlists::WordCounts counts;
  // Each tuple holds a word, a source index and how many times to add it. балалар and Балалар
  // together make 7 uses, 2 in pkg-one and 5 in pkg-two.
  const std::vector<std::tuple<WideText, std::size_t, int>> uses = {
      {u"балалар", 1, 2}, {u"Балалар", 2, 5}, {u"әр", 1, 4},   {u"ар", 2, 1},
      {u"абай", 2, 3},    {u"бар", 1, 1},     {u"қала", 1, 9}, {u"кітаптар", 1, 9},
  };
  for (const auto& [word, source, times] : uses) {
    for (int i = 0; i < times; ++i) counts.Add(word, source);
  }
  return wordlists::BuildWordLists(*dictionary, counts, packages, FakeCode);
}

std::vector<std::pair<std::u16string, std::uint32_t>> Words(const Lexicon& lexicon) {
  std::vector<std::pair<std::u16string, std::uint32_t>> words;
  for (const auto& entry : lexicon.Entries()) words.emplace_back(entry.cyrillic, entry.priority);
  return words;
}

TEST(BuildWordLists, FrequencyListHoldsRealWordsByCountWithALogPriority) {
  const auto lists = Build();
  // Priorities scale against 7, the top count among the kept words, even though қала and кітаптар
  // were seen 9 times. Абай gets 1 + floor(99 ln 3 / ln 7) = 1 + 55 = 56.
  const std::vector<std::pair<std::u16string, std::uint32_t>> expected = {
      {u"балалар", 100},  // 7 uses, the top
      {u"әр", 71},        // 1 + floor(99 ln 4 / ln 7); ар, used less, has the same code
      {u"Абай", 56},      // only the capitalised spelling is a word
      {u"бар", 1},
  };
  EXPECT_EQ(Words(lists.frequency), expected)
      << "қала has no code, кітаптар is no word of the dictionary";
  EXPECT_EQ(lists.attestedForms, 5u) << "all but қала and кітаптар";
}

TEST(BuildWordLists, SourceListHoldsTheOtherStemsWithoutRepeatingACode) {
  const auto lists = Build();
  // Source words carry priority 0.
  const std::vector<std::pair<std::u16string, std::uint32_t>> expected = {
      {u"бала", 0},
      {u"дала", 0},
  };
  EXPECT_EQ(Words(lists.source), expected)
      << "Абай, әр and бар are frequency words, ар repeats a code, қала has none";
}

TEST(BuildWordLists, EntriesAreCyrillicWordsNamingTheirSources) {
  const auto lists = Build();
  // front() is the entry with the highest priority, балалар.
  const auto& top = lists.frequency.Entries().front();
  EXPECT_EQ(top.code, u"balalar");
  EXPECT_EQ(top.status, desktop_core::kStatusCyrillic);
  EXPECT_TRUE(top.arabic.empty() && top.latin.empty());
  const std::string provenance = text_core::Utf16ToUtf8(top.provenance).value();
  EXPECT_THAT(provenance, HasSubstr("7 uses"));
  EXPECT_THAT(provenance, HasSubstr("2 Debian packages"));
  // pkg-two holds 5 of the 7 uses, so it is named as the package with the most.
  EXPECT_THAT(provenance, HasSubstr("most in pkg-two 2.0 (GPL-3+)"));
  EXPECT_THAT(provenance, HasSubstr("hunspell-kk 1.1-3 (GPL-2+)"));
  const auto& stem = lists.source.Entries().front();
  EXPECT_EQ(text_core::Utf16ToUtf8(stem.provenance).value(), "stem of hunspell-kk 1.1-3 (GPL-2+)");
  EXPECT_EQ(stem.status, desktop_core::kStatusCyrillic);
}

}  // namespace
