/*
 * Tests the binary usage history of LearningState. A history is made of fixed rows of
 * kHistoryRowBytes: script, count, day and hash as little-endian 32-bit fields, then the code
 * padded with NUL bytes. Row builds such rows by hand and Joined concatenates them. Saved reads
 * the current history through HistorySize and ReadHistory, so each test can compare what Confirm
 * or LoadHistory left byte for byte.
 */
#include <gtest/gtest.h>

#include <vector>

#include "MappingCore/MappingEngine.h"
#include "TestEntries.h"
#include "learning/CandidateLearningSpelling.h"
#include "learning/LearningState.h"
#include "learning/UsageHistory.h"

namespace {

using desktop_core::LearningState;
using desktop_core::Script;
using Bytes = std::vector<unsigned char>;

constexpr std::uint32_t kToday = 154'497;

Bytes Row(std::uint32_t script, std::uint32_t count, std::uint32_t day, std::uint32_t hash,
          std::string_view code) {
  Bytes bytes;
  // Each field takes four bytes, low byte first, so the code starts at byte 16. Zero padding fills
  // the row, and resize cuts a code that is longer than the row.
  for (std::uint32_t field : {script, count, day, hash}) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back((field >> shift) & 0xFF);
  }
  bytes.insert(bytes.end(), code.begin(), code.end());
  bytes.resize(candidate_core::kHistoryRowBytes, 0);
  return bytes;
}

Bytes Joined(std::initializer_list<Bytes> rows) {
  Bytes all;
  for (const Bytes& row : rows) all.insert(all.end(), row.begin(), row.end());
  return all;
}

Bytes Saved(const LearningState& state) {
  Bytes bytes(state.HistorySize());
  EXPECT_TRUE(state.ReadHistory(bytes));
  return bytes;
}

TEST(UsageRow, StoredLittleEndianEightyBytes) {
  const desktop_core::MappingEngine engine;
  const auto salem = test_entries::Entry(u"salem", u"", u"сәлем", u"");
  const std::uint32_t hash =
      candidate_core::CandidateLearningSpelling(salem, Script::cyrillic, true);
  LearningState state;
  // Two confirmations of one word on one day give a single row with count 2, hashed by
  // CandidateLearningSpelling.
  state.Confirm(salem, Script::cyrillic, 3, false, engine, kToday);
  state.Confirm(salem, Script::cyrillic, 3, false, engine, kToday);
  EXPECT_EQ(Saved(state), Row(1, 2, kToday, hash, "salem"));
  // Byte 8 is the first byte of the day field, so the day 0x00025B81 stores 0x81 there.
  EXPECT_EQ(Row(1, 2, 0x00025B81, 0x11223344, "ab")[8], 0x81) << "low byte first";

  // A code filling all kRowCodeBytes leaves no NUL terminator, yet the row still loads and saves
  // back unchanged.
  const std::string longest(candidate_core::kRowCodeBytes, 'q');
  const Bytes full = Row(2, 1, kToday, 5, longest);
  LearningState loaded;
  ASSERT_TRUE(loaded.LoadHistory(full)) << "a code of 64 bytes has no NUL";
  EXPECT_EQ(Saved(loaded), full);
}

TEST(UsageRow, RefusedHistoriesChangeNothing) {
  const Bytes good = Row(1, 2, kToday, 5, "salem");
  Bytes padded = Row(1, 2, kToday, 5, "salem");
  // "salem" fills bytes 16–20 and its NUL is at 21, so byte 23 is padding. Byte 17 is the code's
  // second letter.
  padded[16 + 7] = 'x';
  Bytes highByte = Row(1, 2, kToday, 5, "salem");
  highByte[16 + 1] = 0x80;
  struct Case {
    Bytes bytes;
    const char* why;
  };
  const Case cases[] = {
      {Bytes(81, 0), "81 bytes"},
      {Joined({good, Row(1, 3, kToday, 6, "salem")}), "two rows for one script and code"},
      {Row(1, 13, kToday, 5, "salem"), "count 13"},
      {Row(1, 0, kToday, 5, "salem"), "count 0"},
      {highByte, "a code byte 0x80"},
      {padded, "padding after the NUL that is not zero"},
      {Row(3, 1, kToday, 5, "salem"), "script 3"},
      {Row(1, 1, 0, 5, "salem"), "day 0"},
      {Row(1, 1, kToday, 0, "salem"), "hash 0"},
      {Row(1, 1, kToday, 5, ""), "an empty code"},
      {Row(1, 1, kToday, 5, "Salem"), "a code letter outside the alphabet"},
      {Bytes(candidate_core::kMaxHistoryBytes + candidate_core::kHistoryRowBytes, 0),
       "more than 256 rows"},
  };
  // Each case first loads the good row, then must be refused without touching it, seen both in the
  // saved bytes and in the one Cyrillic usage entry.
  for (const Case& c : cases) {
    LearningState state;
    ASSERT_TRUE(state.LoadHistory(good));
    EXPECT_FALSE(state.LoadHistory(c.bytes)) << c.why;
    EXPECT_EQ(Saved(state), good) << c.why;
    EXPECT_EQ(state.Learning().Usage(Script::cyrillic).Size(), 1u) << c.why;
  }
}

TEST(UsageRow, SaveLoadSaveIsByteIdentical) {
  const desktop_core::MappingEngine engine;
  LearningState state;
  const auto words = {test_entries::Entry(u"salem", u"سالەم", u"сәлем", u"sälem"),
                      test_entries::Entry(u"qazaq", u"قازاق", u"қазақ", u"qazaq"),
                      test_entries::Entry(u"til", u"تىل", u"тіл", u"til")};
  std::uint32_t day = kToday;
  for (const auto& word : words) {
    // Six confirmations over three days are expected to give nine rows, three per word.
    state.Confirm(word, Script::latin, 3, true, engine, day++);
    state.Confirm(word, Script::cyrillic, 3, false, engine, day);
  }
  const Bytes first = Saved(state);
  ASSERT_EQ(first.size(), 9 * candidate_core::kHistoryRowBytes);
  LearningState reloaded;
  ASSERT_TRUE(reloaded.LoadHistory(first));
  EXPECT_EQ(Saved(reloaded), first);
  // A buffer one byte short makes ReadHistory fail and leaves every byte 0xAA.
  Bytes shorter(first.size() - 1, 0xAA);
  EXPECT_FALSE(reloaded.ReadHistory(shorter));
  EXPECT_EQ(shorter, Bytes(first.size() - 1, 0xAA)) << "nothing copied";
}

TEST(UsageRow, LoadedRowsAreCountedOnNotDuplicated) {
  const desktop_core::MappingEngine engine;
  const auto salem = test_entries::Entry(u"salem", u"", u"сәлем", u"");
  const std::uint32_t hash =
      candidate_core::CandidateLearningSpelling(salem, Script::cyrillic, true);
  LearningState state;
  // A loaded row with count 4 from the day before is counted on, not duplicated: confirming
  // returns the usage outcome and leaves one row with count 5 and today's day.
  ASSERT_TRUE(state.LoadHistory(Row(1, 4, kToday - 1, hash, "salem")));
  EXPECT_EQ(state.Confirm(salem, Script::cyrillic, 3, false, engine, kToday),
            desktop_core::ConfirmOutcome::usage);
  EXPECT_EQ(Saved(state), Row(1, 5, kToday, hash, "salem"));
}

}  // namespace
