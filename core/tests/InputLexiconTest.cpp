/*
 * Tests how InputLexicon ranks suggestions and when it falls back to retries. Each test builds an
 * index through Index, which hands a Lexicon of entries to SetDictionary, then compares what
 * Suggest returns with fixed lists, reduced to codes or spellings by Codes and Spellings. The rank
 * test and the randomized test also call the dictionary's SuggestWithOrder directly, passing the
 * index's precomputed Order, and expect exactly the list Suggest gives, so both paths must keep
 * the same rules. Learning comes from a LearningState filled by Confirm with a MappingEngine and a
 * fixed day. Its Learning() view is passed as the score source, or null to leave learning out.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "MappingCore/MappingEngine.h"
#include "TestEntries.h"
#include "learning/LearningState.h"
#include "suggestion/DirectPrefix.h"
#include "suggestion/InputLexicon.h"

namespace {

using desktop_core::InputLexicon;
using desktop_core::LearningState;
using desktop_core::Lexicon;
using desktop_core::LexiconEntry;
using desktop_core::Script;
using desktop_core::WideText;
using test_entries::Entry;

// Fixed day used both when confirming and when suggesting, so every run sees the same current day.
constexpr std::uint32_t kToday = 154'497;

// Moves the entries into a Lexicon and installs it; each call returns a fresh index, so tests
// share no state.
InputLexicon Index(std::vector<LexiconEntry> entries) {
  InputLexicon index;
  index.SetDictionary(Lexicon(std::move(entries)));
  return index;
}

// Keeps result order, so a test sees the spellings as they would be listed in that script.
std::vector<WideText> Spellings(const std::vector<LexiconEntry>& entries, Script script) {
  std::vector<WideText> spellings;
  for (const LexiconEntry& entry : entries) spellings.push_back(entry.Spelling(script));
  return spellings;
}

// Compares order by code alone, which stays readable when several entries share a spelling.
std::vector<WideText> Codes(const std::vector<LexiconEntry>& entries) {
  std::vector<WideText> codes;
  for (const LexiconEntry& entry : entries) codes.push_back(entry.code);
  return codes;
}

// Returns a copy with only the Xinjiang priority replaced; the one row using it runs under
// Script::arabic.
LexiconEntry WithXinjiang(LexiconEntry entry, std::uint32_t priority) {
  entry.xinjiangPriority = priority;
  return entry;
}

// Each row is run with both insertion orders, so a win cannot come from the order of the input.
// Each row is also checked on both the plain SuggestWithOrder pass and Suggest.
TEST(InputLexiconRank, EachRuleOnAPair) {
  // In every row `first` wins by the rule named, although every later rule favours `second`.
  struct Case {
    const char* rule;
    LexiconEntry first;
    LexiconEntry second;
    const char16_t* code;
    Script script;
    // Passed unchanged as the drafts argument of both suggest calls; only the row for rule 5 sets
    // it.
    bool drafts;
    int firstUses;  // confirmations of `first`, for the learning score
  };
  // Example, row "2 pinned": both codes extend "ba" and neither equals it. first is pinned, while
  // second has status user and priority 100, which rules 3 and 7 would prefer, so only pinning can
  // put first ahead.
  const Case cases[] = {
      {"1 exact code", Entry(u"al", u"ال", u"ал", u"al", u"attested", 0),
       Entry(u"ala", u"الا", u"ала", u"ala", u"user", 100, true), u"al", Script::cyrillic, false,
       0},
      {"2 pinned", Entry(u"bad", u"باد", u"бад", u"bad", u"attested", 0, true),
       Entry(u"bac", u"باج", u"бац", u"bac", u"user", 100), u"ba", Script::cyrillic, false, 0},
      {"3 personal", Entry(u"bad", u"باد", u"бад", u"bad", u"user", 0),
       Entry(u"bac", u"باج", u"бац", u"bac", u"reviewed", 100), u"ba", Script::cyrillic, false, 2},
      {"4 ready", Entry(u"bad", u"باد", u"бад", u"bad", u"reviewed", 0),
       Entry(u"bac", u"باج", u"бац", u"bac", u"attested", 100), u"ba", Script::cyrillic, false, 0},
      {"5 not a draft", Entry(u"bad", u"باد", u"бад", u"", u"attested", 0),
       Entry(u"bac", u"باج", u"бац", u"", u"cyrillic", 100), u"ba", Script::arabic, true, 0},
      {"6 learning score", Entry(u"bad", u"باد", u"бад", u"bad", u"reviewed", 0),
       Entry(u"bac", u"باج", u"бац", u"bac", u"reviewed", 100), u"ba", Script::cyrillic, false, 2},
      {"7 priority", Entry(u"bada", u"بادا", u"бада", u"bada", u"reviewed", 60),
       Entry(u"bac", u"باج", u"бац", u"bac", u"reviewed", 10), u"ba", Script::cyrillic, false, 0},
      {"7 Xinjiang priority in script 0",
       WithXinjiang(Entry(u"bada", u"بادا", u"бада", u"bada", u"reviewed", 10), 60),
       Entry(u"bac", u"باج", u"бац", u"bac", u"reviewed", 50), u"ba", Script::arabic, false, 0},
      {"8 shorter code", Entry(u"bad", u"باد", u"бад", u"bad"),
       Entry(u"bacd", u"باجد", u"бацд", u"bacd"), u"ba", Script::cyrillic, false, 0},
      {"8 code order", Entry(u"bac", u"باج", u"бац", u"bac"), Entry(u"bad", u"باد", u"бад", u"bad"),
       u"ba", Script::cyrillic, false, 0},
  };
  // Built once and reused by every row's Confirm calls.
  const desktop_core::MappingEngine engine;
  for (const Case& c : cases) {
    // A fresh state per row, so one rule's confirmations cannot shift another row's ranking.
    LearningState learning;
    // Confirms first firstUses times in the row's script on the fixed day; the rows that set
    // firstUses use 2.
    for (int use = 0; use < c.firstUses; ++use) {
      learning.Confirm(c.first, c.script, 3, false, engine, kToday);
    }
    // The expected order is first then second for both the original and the swapped lexicon.
    const std::vector<WideText> expected = {c.first.code, c.second.code};
    for (const bool swapped : {false, true}) {
      const InputLexicon index = swapped ? Index({c.second, c.first}) : Index({c.first, c.second});
      // Empty direct units and a limit of 5, above the pair's size, so no result is cut off.
      const auto plain = index.Dictionary().SuggestWithOrder(
          c.code, 5, c.script, c.drafts, &learning.Learning(), kToday, index.Order(), u"", nullptr);
      EXPECT_EQ(Codes(plain), expected) << c.rule;
      // Suggest adds retries and typed words, but for these pairs it must return the same order as
      // the plain pass.
      const auto ranked =
          index.Suggest(c.code, 5, c.script, c.drafts, &learning.Learning(), u"", kToday);
      EXPECT_EQ(Codes(ranked), expected) << c.rule;
    }
  }
}

// Per the rows, a code that finds nothing is retried only when, ignoring case, it starts the word
// kazak and no direct units are given. For "KAZ", qazan, with priority 5, comes before qazaq;
// "kazakh" and "kazi" stay empty.
TEST(InputLexiconSuggest, RetriesKazAsQazaq) {
  const InputLexicon index = Index({Entry(u"qazaq", u"قازاق", u"қазақ", u"qazaq"),
                                    Entry(u"qazan", u"قازان", u"қазан", u"qazan", u"reviewed", 5),
                                    Entry(u"kaspi", u"كاسپي", u"каспи", u"kaspi")});
  const struct {
    const char16_t* code;
    // Direct units typed before the code; a non-empty value turns the retry off, as the "kaza" row
    // shows.
    const char16_t* prefix;
    std::vector<WideText> expected;
    const char* why;
  } cases[] = {
      {u"KAZ", u"", {u"қазан", u"қазақ"}, "upper case, nothing under kaz"},
      {u"kazak", u"", {u"қазақ"}, "the whole word"},
      {u"kaza", u"қ", {}, "no retry with direct units"},
      {u"kas", u"", {u"каспи"}, "found directly"},
      {u"kazi", u"", {}, "only the start of qazaq is retried"},
      {u"kazakh", u"", {}, "not a spelling of qazaq"},
  };
  // Cyrillic script, no learning and day 0, so only the lexicon and the retry decide.
  for (const auto& c : cases) {
    EXPECT_EQ(Spellings(index.Suggest(c.code, 5, Script::cyrillic, false, nullptr, c.prefix, 0),
                        Script::cyrillic),
              c.expected)
        << c.why;
  }
}

// When the code pass finds nothing, the Latin script looks the direct units up among Latin
// spellings instead.
TEST(InputLexiconSuggest, LatinSpellingsWhenCodesFindNothing) {
  const InputLexicon index =
      Index({Entry(u"salem", u"سالەم", u"сәлем", u"sälem"),
             Entry(u"saalem", u"ساالەم", u"сәәлем", u"sälem", u"reviewed", 10),
             Entry(u"saelem", u"سالەم", u"сәлем", u"sa\u0308lem", u"reviewed", 50),
             Entry(u"salemdesu", u"سالەمدەسۋ", u"сәлемдесу", u"sälemdesu"),
             Entry(u"sabaq", u"ساباق", u"сабақ", u"sabaq")});
  // Worked case: "SÄ" is matched without regard to case. salem and saalem share the composed
  // spelling, and saalem (priority 10) is the one kept for it. saelem's decomposed spelling is a
  // separate string, but it is still reached through the composed key.
  const auto found = index.Suggest(u"zz", 5, Script::latin, false, nullptr, u"SÄ", 0);
  EXPECT_EQ(Codes(found), (std::vector<WideText>{u"saelem", u"saalem", u"salemdesu"}))
      << "one result per Latin spelling; a decomposed one is found by its composed key";
  EXPECT_EQ(Codes(index.Suggest(u"", 5, Script::latin, false, nullptr, u"sab", 0)),
            std::vector<WideText>{u"sabaq"})
      << "an empty code still reaches the Latin pass";
  EXPECT_TRUE(index.Suggest(u"zz", 5, Script::cyrillic, false, nullptr, u"сә", 0).empty())
      << "only in the Latin script";
  // An empty code with empty direct units gives nothing to match, even in Latin.
  EXPECT_TRUE(index.Suggest(u"", 5, Script::latin, false, nullptr, u"", 0).empty());
  EXPECT_TRUE(index.Suggest(u"sa", 0, Script::cyrillic, false, nullptr, u"", 0).empty())
      << "limit 0";
  // All five codes start with "sa"; salem and saalem share a spelling yet each keeps its own row.
  EXPECT_EQ(index.Suggest(u"sa", 5, Script::cyrillic, false, nullptr, u"", 0).size(), 5u)
      << "two codes with one spelling both appear in the code pass";
}

// A learned typed word joins the lexicon's entries; when it matches an entry's spelling it is
// listed once, first.
TEST(InputLexiconSuggest, LearnedTypedWordsFirstAndOnce) {
  const InputLexicon index =
      Index({Entry(u"salem", u"سالەم", u"сәлем", u"sälem"),
             Entry(u"salemdesu", u"", u"сәлемдесу", u""), Entry(u"salyq", u"", u"салық", u"")});
  LearningState learning;
  // Asserted, since every check below depends on the two typed rows being present.
  ASSERT_TRUE(
      learning.Learning().Typed().Load(u"1\t3\t1\tsalemder\tсәлемдер\n"
                                       u"1\t3\t1\tsalem\tсәлем\n"));
  // A capitalised code still finds the lowercase codes and typed words.
  const auto suggested =
      index.Suggest(u"Salem", 5, Script::cyrillic, false, &learning.Learning(), u"", kToday);
  // сәлем comes from both the typed row and the salem entry but appears only once, with status
  // typed.
  EXPECT_EQ(Spellings(suggested, Script::cyrillic),
            (std::vector<WideText>{u"сәлем", u"сәлемдер", u"сәлемдесу"}));
  EXPECT_EQ(suggested[0].status, u"typed");
  EXPECT_EQ(
      index.Suggest(u"salem", 1, Script::cyrillic, false, &learning.Learning(), u"", kToday).size(),
      1u);
  // Without learning, only the two lexicon codes starting with salem remain; salyq does not match.
  EXPECT_EQ(index.Suggest(u"salem", 5, Script::cyrillic, false, nullptr, u"", kToday).size(), 2u)
      << "typed words only with learning";
}

// Per the rows, in the Arabic script a high hamza is skipped on either side, and a lone one
// matches every spelling. Other scripts compare units plainly, ignoring case only.
TEST(MatchesDirectPrefix, HighHamzaAndCase) {
  const struct {
    const char16_t* spelling;
    const char16_t* prefix;
    Script script;
    bool matches;
    const char* why;
  } cases[] = {
      {u"\u0627\u0644", u"\u0674", Script::arabic, true, "a lone high hamza matches all"},
      {u"\u0674\u0627\u0644", u"\u0674\u0627", Script::arabic, true, "hamza on both sides"},
      {u"\u0627\u0644", u"\u0674\u0627", Script::arabic, true, "hamza in the prefix only"},
      {u"\u0674\u0627\u0644", u"\u0627", Script::arabic, true, "hamza in the spelling only"},
      {u"\u0644", u"\u0674\u0627", Script::arabic, false, "another letter"},
      {u"\u0674\u0627", u"\u0674", Script::cyrillic, true, "a plain prefix elsewhere"},
      {u"\u0627", u"\u0674", Script::cyrillic, false, "no hamza rule outside script 0"},
      {u"Сәлем", u"сӘ", Script::cyrillic, true, "case is ignored"},
      {u"сә", u"сәл", Script::cyrillic, false, "a spelling shorter than the prefix"},
      {u"", u"", Script::latin, true, "an empty prefix"},
  };
  // The script argument alone decides whether the hamza rule applies.
  for (const auto& c : cases) {
    EXPECT_EQ(candidate_core::MatchesDirectPrefix(c.spelling, c.prefix, c.script), c.matches)
        << c.why;
  }
}

// Direct units filter the code pass, but user-status words pass whatever the units are.
TEST(InputLexiconSuggest, DirectPrefixSparesPersonalWords) {
  const InputLexicon index = Index({Entry(u"al", u"ال", u"ал", u"al"),
                                    Entry(u"ala", u"\u0674\u0627\u0644\u0627", u"ала", u"ala"),
                                    Entry(u"alma", u"الما", u"алма", u"alma", u"user")});
  EXPECT_EQ(Codes(index.Suggest(u"al", 5, Script::arabic, false, nullptr, u"\u0674\u0627", 0)),
            (std::vector<WideText>{u"al", u"alma", u"ala"}));
  EXPECT_EQ(Codes(index.Suggest(u"al", 5, Script::cyrillic, false, nullptr, u"х", 0)),
            std::vector<WideText>{u"alma"})
      << "personal words whatever the literal units";
}

// Random lexicons over a small alphabet give long runs of shared prefixes, so the
// precomputed order, its lists and the fall-back to a full scan are all exercised.
TEST(InputLexiconSuggest, PrecomputedOrderEqualsThePlainPass) {
  // A fixed seed makes the lexicon, the learning and the queries the same on every run, so a
  // failure can be repeated.
  std::mt19937 random(20240101);
  // Uniform in [0, n-1]; callers always pass n of at least 1.
  const auto pick = [&](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
  };
  // Length is uniform from shortest to longest inclusive; for 1..6, pick(6) adds 0 to 5 to the
  // shortest length of 1.
  const auto word = [&](std::u16string_view letters, std::size_t shortest, std::size_t longest) {
    WideText text;
    const std::size_t length = shortest + pick(longest - shortest + 1);
    for (std::size_t i = 0; i < length; ++i) text.push_back(letters[pick(letters.size())]);
    return text;
  };
  // The Arabic letters include U+0674, so random direct units also exercise the hamza rule.
  const std::u16string_view arabic = u"\u0627\u0628\u062A\u062F\u0674";
  const std::u16string_view cyrillic = u"абвәқ";
  const std::u16string_view latin = u"abvä";
  // Few personal words: they pass every direct prefix, and would hide the fall-back.
  const auto status = [&]() -> WideText {
    // pick(50) == 0 makes about one word in fifty personal.
    const WideText others[] = {u"reviewed", u"attested", u"cyrillic", u"pending"};
    return pick(50) == 0 ? u"user" : others[pick(4)];
  };

  std::vector<LexiconEntry> entries;
  // Rejects a repeated code, so the 3000 entries each have their own code.
  std::set<WideText> codes;
  while (entries.size() < 3000) {
    WideText code = word(u"abc'", 1, 6);
    if (!codes.insert(code).second) continue;
    // About one entry in five lacks an Arabic spelling and one in four a Latin one. One in four
    // has priority 0, and about one in twelve has the last flag set.
    LexiconEntry entry = Entry(code, pick(5) ? word(arabic, 2, 5) : u"", word(cyrillic, 2, 5),
                               pick(4) ? word(latin, 2, 5) : u"", status(),
                               static_cast<std::uint32_t>(pick(4) ? pick(101) : 0), pick(12) == 0);
    // About a third of the entries also get a Xinjiang priority, for rank rule 7 in the Arabic
    // script.
    if (pick(3) == 0) entry.xinjiangPriority = static_cast<std::uint32_t>(pick(101));
    entries.push_back(std::move(entry));
  }
  const InputLexicon index = Index(entries);

  const desktop_core::MappingEngine engine;
  LearningState learning;
  // Confirmations on random entries and scripts, dated up to 39 days before kToday; the boolean
  // argument is true about a quarter of the time.
  for (int i = 0; i < 600; ++i) {
    const LexiconEntry& chosen = entries[pick(entries.size())];
    const Script script = static_cast<Script>(pick(3));
    learning.Confirm(chosen, script, 3, pick(4) == 0, engine,
                     kToday - static_cast<std::uint32_t>(pick(40)));
  }
  // Asserts that the learning built up enough rows to affect ranking in the comparisons below.
  ASSERT_GT(learning.Rows().size(), 200u);

  std::size_t compared = 0;
  for (int i = 0; i < 3000; ++i) {
    // The capital A in the alphabet makes some codes upper case.
    const WideText code = word(u"abcA'", 1, 4);
    const Script script = static_cast<Script>(pick(3));
    const std::u16string_view letters = script == Script::arabic     ? arabic
                                        : script == Script::cyrillic ? cyrillic
                                                                     : latin;
    // A third of the queries carry one to three direct units from the chosen script's own letters.
    const WideText prefix = pick(3) == 0 ? word(letters, 1, 3) : u"";
    const std::size_t limit = 1 + pick(8);
    const bool withLearning = pick(5) != 0;
    const auto* state = withLearning ? &learning.Learning() : nullptr;
    const auto plain = index.Dictionary().SuggestWithOrder(code, limit, script, false, state,
                                                           kToday, index.Order(), prefix, nullptr);
    if (plain.empty()) continue;  // the retries of Suggest take over
    ++compared;
    // Whenever the plain pass finds something, Suggest must return exactly that list, elements and
    // order.
    EXPECT_EQ(index.Suggest(code, limit, script, false, state, prefix, kToday), plain)
        << "code " << std::string(code.begin(), code.end()) << " script "
        << text_core::RawValue(script) << " limit " << limit;
  }
  // At least two thirds of the queries must have reached the comparison for the test to count.
  EXPECT_GT(compared, 2000u);
}

}  // namespace
