/*
 * Fuzz-tests ReplacedWords::Relay, which lays a personal word list over an InputLexicon indexed
 * from the built-in lexicon. The result is compared with merging the same list into a fresh copy
 * of the built-in lexicon and indexing that copy. RandomWords draws entries from a seeded
 * generator over tiny alphabets, so personal and built-in codes collide often. Each round compares
 * the merged entries, the order, the Latin index, every built-in word read back by position, and
 * random suggestions.
 */
#include "lexicon/ReplacedWords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "TestEntries.h"
#include "suggestion/InputLexicon.h"

namespace {

using desktop_core::InputLexicon;
using desktop_core::Lexicon;
using desktop_core::LexiconEntry;
using desktop_core::ReplacedWords;
using desktop_core::Script;
using desktop_core::WideText;
using test_entries::Entry;

// Random built-in and personal words over a small alphabet, so that personal codes often
// meet built-in ones and the overlay and phrase marks are kept or dropped.
class RandomWords {
 public:
  explicit RandomWords(std::uint32_t seed) : random_(seed) {}

  // Uniform over 0 to n − 1; n must be at least 1.
  std::size_t Pick(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
  }
  // The length is uniform from shortest to longest inclusive: Word(u"abc'", 1, 5) picks 1 +
  // Pick(5), which gives 1 to 5 characters.
  WideText Word(std::u16string_view letters, std::size_t shortest, std::size_t longest) {
    WideText text;
    const std::size_t length = shortest + Pick(longest - shortest + 1);
    for (std::size_t i = 0; i < length; ++i) text.push_back(letters[Pick(letters.size())]);
    return text;
  }
  // Codes over a, b, c and an apostrophe, at most five long, give 1364 possible codes, so the 400
  // built-in codes fill much of that space.
  WideText Code() { return Word(u"abc'", 1, 5); }

  LexiconEntry BuiltIn(WideText code) {
    const WideText statuses[] = {u"reviewed", u"attested", u"cyrillic", u"pending"};
    // One time in four the Latin spelling is empty. Priority is 0 one time in three and otherwise
    // 0 to 100, and one entry in ten is pinned.
    LexiconEntry entry = Entry(std::move(code), Word(u"\u0627\u0628 ", 1, 4), Word(u"аб ", 1, 4),
                               Pick(4) ? Word(u"ab", 1, 4) : u"", statuses[Pick(4)],
                               static_cast<std::uint32_t>(Pick(3) ? Pick(101) : 0), Pick(10) == 0);
    if (Pick(3) == 0) entry.xinjiangPriority = static_cast<std::uint32_t>(Pick(101));
    entry.attestedPhrase = Pick(4) == 0;
    return entry;
  }

  // Often a copy of the built-in word with the same code, so that it keeps its marks.
  LexiconEntry Personal(const WideText& code, const LexiconEntry* builtIn) {
    // Half the time, when a built-in word shares the code, the entry starts as a copy of it. The
    // Xinjiang priority and the phrase mark are cleared on every personal entry.
    LexiconEntry entry = builtIn != nullptr && Pick(2) == 0 ? *builtIn : BuiltIn(code);
    if (Pick(2) == 0) entry.status = u"user";
    if (Pick(3) == 0) entry.priority = static_cast<std::uint32_t>(Pick(101));
    if (Pick(3) == 0) entry.provenance = u"mine";
    entry.xinjiangPriority.reset();
    entry.attestedPhrase = false;
    return entry;
  }

 private:
  std::mt19937 random_;
};

// Laying one personal list after another over the index must leave what merging each
// list over a fresh copy of the built-in words and indexing that copy gives.
TEST(ReplacedWords, RelayEqualsMergingACopy) {
  // A fixed seed makes every run draw the same words, so a failure repeats.
  RandomWords random(1601);
  std::vector<LexiconEntry> builtInWords;
  std::set<WideText> codes;
  while (builtInWords.size() < 400) {
    WideText code = random.Code();
    // The codes set rejects repeats, so each built-in code is unique.
    if (codes.insert(code).second) builtInWords.push_back(random.BuiltIn(std::move(code)));
  }
  const Lexicon builtIn(builtInWords);
  InputLexicon index;
  index.SetDictionary(builtIn);
  // Sized by the built-in count, since BuiltIn below is asked for every built-in position.
  ReplacedWords replaced(builtIn.Size());

  // The same index and ReplacedWords carry over from round to round, so each Relay must fully
  // replace the previous round's personal words. Rounds 0, 7, 14 and so on relay an empty list.
  for (int round = 0; round < 40; ++round) {
    std::vector<LexiconEntry> personalWords;
    std::set<WideText> personalCodes;
    const std::size_t count = round % 7 == 0 ? 0 : random.Pick(120);
    while (personalWords.size() < count) {
      // Half the codes come from built-in words, so they replace one. The rest may contain d,
      // which no built-in code has, so some are new.
      WideText code = random.Pick(2) ? builtInWords[random.Pick(builtInWords.size())].code
                                     : random.Word(u"abcd'", 1, 6);
      // A repeated code is skipped, so each personal code appears once.
      if (!personalCodes.insert(code).second) continue;
      const auto same = std::find_if(builtInWords.begin(), builtInWords.end(),
                                     [&](const LexiconEntry& e) { return e.code == code; });
      personalWords.push_back(random.Personal(code, same != builtInWords.end() ? &*same : nullptr));
    }
    const Lexicon personal(personalWords);
    replaced.Relay(index, personal);

    Lexicon merged = builtIn;
    merged.Merge(personal);
    InputLexicon expected;
    expected.SetDictionary(merged);

    ASSERT_EQ(index.Dictionary().Entries(), merged.Entries()) << "round " << round;
    ASSERT_EQ(index.Order(), expected.Order()) << "round " << round;
    ASSERT_EQ(index.LatinIndex(), expected.LatinIndex()) << "round " << round;
    // Every built-in word must still be readable by its position, even where a personal word has
    // replaced it in the index.
    for (std::size_t i = 0; i < builtIn.Size(); ++i) {
      ASSERT_EQ(replaced.BuiltIn(index.Dictionary(), i), builtInWords[i]) << "position " << i;
    }
    // Suggestions are compared for random codes, scripts, optional Cyrillic prefixes and limits
    // from 1 to 8.
    for (int i = 0; i < 60; ++i) {
      const WideText code = random.Word(u"abcd'", 1, 3);
      const Script script = static_cast<Script>(random.Pick(3));
      const WideText prefix = random.Pick(4) == 0 ? random.Word(u"аб", 1, 2) : u"";
      const std::size_t limit = 1 + random.Pick(8);
      EXPECT_EQ(index.Suggest(code, limit, script, false, nullptr, prefix, 0),
                expected.Suggest(code, limit, script, false, nullptr, prefix, 0))
          << "round " << round;
    }
  }
}

}  // namespace
