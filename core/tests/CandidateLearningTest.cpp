/*
 * Tests for the learning layer: the per-spelling hash that decides what may be learned, the score
 * a spelling earns from its count and age, and how Confirm grows, restarts or refuses rows. They
 * also check which row RecordUse evicts from a full history and how DayClock turns microseconds
 * into day numbers. Every call gets an explicit day number, so no result depends on the real clock
 * except the last DayClock check.
 */
#include <gtest/gtest.h>

#include <vector>

#include "MappingCore/MappingEngine.h"
#include "TestEntries.h"
#include "learning/CandidateLearning.h"
#include "learning/CandidateLearningSpelling.h"
#include "learning/DayClock.h"
#include "learning/LearningState.h"
#include "learning/UsageHistory.h"

namespace {

using desktop_core::ConfirmOutcome;
using desktop_core::LearningState;
using desktop_core::LexiconEntry;
using desktop_core::Script;
using desktop_core::WideText;
using test_entries::Entry;

constexpr std::uint32_t kToday = 154'497;  // 2024-01-01

// A default MappingEngine with no table loaded, passed to Confirm wherever no table is wanted.
const desktop_core::MappingEngine& NoTable() {
  static const desktop_core::MappingEngine engine;
  return engine;
}

ConfirmOutcome ConfirmOn(LearningState& state, const LexiconEntry& entry, std::uint32_t day,
                         Script script = Script::cyrillic, bool across = false) {
  // Every confirmation here passes 3 as the third argument. That is why the expected scores below
  // are the count times 3 plus a bonus.
  return state.Confirm(entry, script, 3, across, NoTable(), day);
}

TEST(CandidateLearningSpelling, HashesOfLearnableSpellings) {
  LexiconEntry phrase = Entry(u"aqsaqal", u"اق ساقال", u"ақ сақал", u"", u"attested");
  phrase.attestedPhrase = true;
  LexiconEntry notPhrase = phrase;
  notPhrase.attestedPhrase = false;
  struct Case {
    LexiconEntry entry;
    Script script;
    bool allowPhrase;
    std::uint32_t expected;
    const char* why;
  };
  // A zero result marks a spelling that cannot be learned. The decomposed case is checked against
  // the hash of the precomposed spelling rather than a fixed number.
  const Case cases[] = {
      {Entry(u"ab", u"اب", u"аб", u"ab"), Script::latin, true, 1294271946u, "FNV-1a over units"},
      {Entry(u"salem", u"سالەم", u"сәлем", u"sälem"), Script::cyrillic, true, 2821283029u,
       "each UTF-16 unit enters whole"},
      {phrase, Script::cyrillic, true, 2045068887u, "inner space of an attested phrase"},
      {phrase, Script::cyrillic, false, 0, "phrases only where allowed"},
      {notPhrase, Script::cyrillic, true, 0, "a space in a word that is no phrase"},
      {Entry(u"alaqaj", u"", u"ала-қай", u"ala-qai"), Script::cyrillic, true, 0, "a hyphen"},
      {Entry(u"abc", u"", u"аб1", u"ab1"), Script::latin, true, 0, "a digit"},
      {Entry(u"ab", u"", u"аб", u"ab"), Script::arabic, true, 0, "no spelling in the script"},
      {Entry(u"AB", u"", u"аб", u"ab"), Script::latin, true, 0, "an invalid code"},
      {Entry(u"salem", u"", u"сәлем", u"sa\u0308lem"), Script::latin, true,
       candidate_core::CandidateLearningSpelling(Entry(u"salem", u"", u"", u"sälem"), Script::latin,
                                                 true),
       "a decomposed letter hashes as the composed one"},
      {Entry(u"ab", u"", u"", WideText(65, u'a')), Script::latin, true, 0, "over 64 units"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(candidate_core::CandidateLearningSpelling(c.entry, c.script, c.allowPhrase),
              c.expected)
        << c.why;
  }
}

TEST(CandidateLearningScore, FreshnessOverTheWindow) {
  const LexiconEntry salem = Entry(u"salem", u"", u"сәлем", u"");
  LearningState state;
  // Two confirmations on one day give a count of 2, the smallest count that scores.
  ASSERT_EQ(ConfirmOn(state, salem, kToday), ConfirmOutcome::usage);
  ASSERT_EQ(ConfirmOn(state, salem, kToday), ConfirmOutcome::usage);
  const struct {
    std::uint32_t age;
    std::uint32_t bonus;
  } ages[] = {{0, 4}, {1, 4}, {2, 3}, {8, 3}, {9, 2}, {15, 2}, {16, 1}, {22, 1}, {23, 0}, {29, 0}};
  for (const auto& a : ages) {
    EXPECT_EQ(state.Learning().Score(salem, Script::cyrillic, kToday + a.age), 2 * 3 + a.bonus)
        << "age " << a.age;
  }
  EXPECT_EQ(state.Learning().Score(salem, Script::cyrillic, kToday + 30), 0u) << "past the window";
  EXPECT_EQ(state.Learning().Score(salem, Script::cyrillic, kToday - 1), 0u)
      << "a row dated after today is no old row";
  // Scores are kept per script and per spelling. Neither the Latin script nor the spelling салем
  // under the same code takes the Cyrillic сәлем row's score.
  EXPECT_EQ(state.Learning().Score(salem, Script::latin, kToday), 0u) << "another script";
  EXPECT_EQ(state.Learning().Score(Entry(u"salem", u"", u"салем", u""), Script::cyrillic, kToday),
            0u)
      << "another spelling of the same code";
}

TEST(CandidateLearningScore, CountsPerCodeAndSpelling) {
  const LexiconEntry salem = Entry(u"salem", u"", u"сәлем", u"");
  const LexiconEntry other = Entry(u"salem", u"", u"салем", u"");

  LearningState once;
  ConfirmOn(once, salem, kToday);
  EXPECT_EQ(once.Learning().Score(salem, Script::cyrillic, kToday), 0u) << "one use scores 0";

  LearningState full;
  for (int i = 0; i < 12; ++i) ASSERT_EQ(ConfirmOn(full, salem, kToday), ConfirmOutcome::usage);
  EXPECT_EQ(full.Rows()[0].count, 12u);
  const auto before = std::vector(full.Rows().begin(), full.Rows().end());
  // At the top count, a same-day confirmation leaves the rows untouched. A later day still returns
  // usage and moves the row's date, while the count stays at 12.
  EXPECT_EQ(ConfirmOn(full, salem, kToday), ConfirmOutcome::nothing) << "count 12 is the top";
  EXPECT_EQ(std::vector(full.Rows().begin(), full.Rows().end()), before);
  EXPECT_EQ(ConfirmOn(full, salem, kToday + 1), ConfirmOutcome::usage) << "a new day moves it";
  EXPECT_EQ(full.Rows()[0].count, 12u);

  LearningState switched;
  ConfirmOn(switched, salem, kToday);
  ConfirmOn(switched, salem, kToday);
  // A different spelling under the same code replaces the row instead of adding one. Its count
  // restarts at 1 and the row takes the new spelling's hash.
  ConfirmOn(switched, other, kToday);
  ASSERT_EQ(switched.Rows().size(), 1u);
  EXPECT_EQ(switched.Rows()[0].count, 1u);
  EXPECT_EQ(switched.Rows()[0].hash,
            candidate_core::CandidateLearningSpelling(other, Script::cyrillic, true));

  LearningState stale;
  ConfirmOn(stale, salem, kToday);
  ConfirmOn(stale, salem, kToday);
  // Thirty days is exactly where scoring ends, so the count restarts instead of reaching 3.
  ConfirmOn(stale, salem, kToday + 30);
  EXPECT_EQ(stale.Rows()[0].count, 1u) << "a row 30 days old starts again";

  LearningState future;
  ConfirmOn(future, salem, kToday + 5);
  ConfirmOn(future, salem, kToday + 5);
  // A row dated after the confirming day is not built on. The count restarts at 1 and the date
  // moves back to that day.
  ConfirmOn(future, salem, kToday);
  EXPECT_EQ(future.Rows()[0].count, 1u) << "a row dated after today is not counted on";
  EXPECT_EQ(future.Rows()[0].day, kToday);
}

TEST(CandidateLearningConfirm, AcrossScriptsAndTypedEntries) {
  const LexiconEntry salem = Entry(u"salem", u"سالەم", u"сәлем", u"sälem");
  LearningState across;
  // With the across flag, an entry spelled in all three scripts records one row per script.
  ASSERT_EQ(ConfirmOn(across, salem, kToday, Script::cyrillic, true), ConfirmOutcome::usage);
  ASSERT_EQ(across.Rows().size(), 3u);
  // The other scripts follow the chosen one in ascending number, here 0 then 2.
  EXPECT_EQ(across.Rows()[0].script, 1u) << "the chosen script first";
  EXPECT_EQ(across.Rows()[1].script, 0u);
  EXPECT_EQ(across.Rows()[2].script, 2u);

  LexiconEntry typed = Entry(u"salem", u"", u"сәлем", u"", u"typed");
  LearningState state;
  // A suggestion with "typed" provenance and a code holding a digit are both refused, and neither
  // leaves a row.
  EXPECT_EQ(ConfirmOn(state, typed, kToday), ConfirmOutcome::nothing)
      << "a typed suggestion is learned already";
  EXPECT_EQ(ConfirmOn(state, Entry(u"sa1", u"", u"с1", u""), kToday), ConfirmOutcome::nothing);
  EXPECT_TRUE(state.Rows().empty());
}

// A full history of `script` rows dated `day` with `count`, code "c<index>".
candidate_core::UsageRows FullHistory(std::uint32_t script, std::uint32_t count,
                                      std::uint32_t day) {
  // Row i gets "c" plus letters from i % 26 and i / 26, so codes stay distinct below 676 rows; row
  // 255, for example, is "cvj".
  candidate_core::UsageRows rows{};
  for (std::size_t i = 0; i < candidate_core::kMaxUsageRows; ++i) {
    const WideText code = {u'c', static_cast<char16_t>(u'a' + i % 26),
                           static_cast<char16_t>(u'a' + i / 26)};
    rows[i] = {script, count, day, 7, candidate_core::RowCode(code)};
  }
  return rows;
}

TEST(UsageHistoryEviction, VictimOfAFullHistory) {
  constexpr std::uint32_t kCyr = 1;
  struct Case {
    const char* why;
    void (*prepare)(candidate_core::UsageRows&);
    std::size_t victim;  // index of the row that must go
  };
  // Each case starts from a full history of Cyrillic rows with count 2, dated ten days back, and
  // changes a few of them. It then records "new": the history must stay full, "new" must land in
  // the last slot, and no copy of the named victim may remain.
  const Case cases[] = {
      {"a stale row of this script before another script's scoring row",
       [](candidate_core::UsageRows& rows) {
         rows[0] = {0, 3, kToday - 20, 7, candidate_core::RowCode(u"keep")};
         rows[1] = {kCyr, 1, kToday - 10, 7, candidate_core::RowCode(u"stale")};
       },
       1},
      {"the lowest score next, then the oldest day",
       [](candidate_core::UsageRows& rows) {
         rows[5] = {kCyr, 2, kToday - 25, 7, candidate_core::RowCode(u"weak")};
         rows[6] = {kCyr, 2, kToday - 26, 7, candidate_core::RowCode(u"weaker")};
       },
       6},
      {"the 16 newest rows of today and yesterday stay; the 17th may go",
       [](candidate_core::UsageRows& rows) {
         // Rows 239..255 are seventeen rows alternating between today (odd i) and yesterday. The
         // newest sixteen, 240..255, are protected, so 239 goes.
         for (std::size_t i = 239; i < 256; ++i) {
           rows[i] = {kCyr, 1, i % 2 ? kToday : kToday - 1, 7, rows[i].code};
         }
       },
       239},
      {"a row dated after today ends the protected tail and is no old row",
       [](candidate_core::UsageRows& rows) {
         rows[3] = {kCyr, 1, kToday - 40, 7, candidate_core::RowCode(u"old")};
         // With the last row dated ahead, no tail is protected, and neither future row counts as
         // old. The row forty days back is chosen over the ten-day-old rest.
         rows[2] = {kCyr, 5, kToday + 3, 7, candidate_core::RowCode(u"ahead")};
         rows[255] = {kCyr, 5, kToday + 3, 7, candidate_core::RowCode(u"ahead'")};
       },
       3},
      {"another script with 65 scoring rows is no longer kept",
       [](candidate_core::UsageRows& rows) {
         // Script 2 now holds 65 rows. Row 64 is the oldest of them at 28 days, so it is the one
         // given up when that script is over its limit.
         for (std::size_t i = 0; i < 65; ++i) rows[i].script = 2;
         rows[64].day = kToday - 28;
       },
       64},
  };
  for (const Case& c : cases) {
    candidate_core::UsageRows rows = FullHistory(kCyr, 2, kToday - 10);
    c.prepare(rows);
    const candidate_core::UsageRow gone = rows[c.victim];
    std::size_t count = candidate_core::kMaxUsageRows;
    // Passing count as kMaxUsageRows marks the history full, so RecordUse must evict a row before
    // it appends.
    ASSERT_TRUE(candidate_core::RecordUse(rows, count, u"new", Script::cyrillic, 9, kToday))
        << c.why;
    EXPECT_EQ(count, candidate_core::kMaxUsageRows) << c.why;
    EXPECT_EQ(rows[255].code, candidate_core::RowCode(u"new")) << c.why;
    EXPECT_EQ(std::count(rows.begin(), rows.end(), gone), 0) << c.why;
  }
}

TEST(UsageHistory, RelatedUsesAreAllRecorded) {
  candidate_core::UsageRows rows{};
  std::size_t count = 0;
  // The related list holds one hash per script number, and a zero means no spelling in that
  // script. So only the chosen Latin row and the script-0 row with hash 11 are written, chosen
  // script first.
  ASSERT_TRUE(candidate_core::RecordRelatedUses(rows, count, u"salem", Script::latin, 5, kToday,
                                                {11, 0, 13}));
  ASSERT_EQ(count, 2u) << "script 1 has no related spelling";
  EXPECT_EQ(rows[0].script, 2u);
  EXPECT_EQ(rows[1].script, 0u);
  EXPECT_EQ(rows[1].hash, 11u);
  // A zero in place of the spelling hash is refused, and so is a day of 0. A day of 0 is also what
  // DayClock gives before 1601.
  EXPECT_FALSE(candidate_core::RecordRelatedUses(rows, count, u"salem", Script::latin, 0, kToday,
                                                 {11, 12, 13}));
  EXPECT_FALSE(candidate_core::RecordUse(rows, count, u"salem", Script::latin, 5, 0)) << "day 0";
}

TEST(DayClock, DayNumbersFromAnInjectedClock) {
  constexpr std::int64_t kMicrosPerMinute = 60'000'000;
  const struct {
    std::int64_t micros;
    std::uint32_t day;
    const char* why;
  } cases[] = {
      {0, 134'774, "1970-01-01"},
      {19'723 * desktop_core::kMicrosecondsPerDay, 154'497, "2024-01-01"},
      {-kMicrosPerMinute, 134'773, "1969-12-31 23:59 rounds down"},
      {-1, 134'773, "one microsecond before 1970"},
      {-134'774 * desktop_core::kMicrosecondsPerDay - 1, 0, "before 1601 is no day"},
  };
  for (const auto& c : cases) {
    // DayClock takes a function that returns microseconds since 1970, so each case fixes the
    // moment. Negative values round down to the earlier day, not toward zero.
    const desktop_core::DayClock clock([&] { return c.micros; });
    EXPECT_EQ(clock.Today(), c.day) << c.why;
  }
  // The default constructor reads the system clock, which can only be checked to be later than the
  // fixed date.
  EXPECT_GT(desktop_core::DayClock().Today(), 154'497u) << "the system clock";
}

}  // namespace
