// The stored learning state on a real store file: typed words, the one-time migration of the
// old typed-word store, and stored values that cannot be read kept aside before a save.
#include "CandidatesTesting/CandidatesFixture.h"

namespace tumarly::testing {
namespace {

// A stored typed-words line with the fields the migration test below shows: script 1, count 3,
// learned flag 1, the code, then its spelling, ending in a newline. A count of 3 meets
// NewWordThreshold::three, so the word is offered once it is read.
constexpr std::string_view kLearnedWord = "1\t3\t1\tzyrkq\tзыркқ\n";

// Looks for the exact spelling among the code's Cyrillic candidates. A missing list counts as not
// offered, so a failed lookup reads as "not learned".
bool offers(DesktopCandidates& candidates, std::string_view code, std::string_view spelling) {
  const auto list = candidates.suggest(code, Script::cyrillic, true);
  if (!list) return false;
  return std::find(list->words().begin(), list->words().end(), spelling) != list->words().end();
}

// Three commits of one word reach NewWordThreshold::three, which makes the service learn the word
// and write the typed-words key. Tests use this as the save that follows a refused value.
void typeThreeTimes(DesktopCandidates& candidates) {
  for (int i = 0; i < 3; ++i) {
    candidates.learnCommittedWord("таспа", "taspaq", Script::cyrillic, nullptr,
                                  LearningScope::currentScript, NewWordThreshold::three);
  }
}

// Puts comma-joined JSON records in brackets, the array form of the old typed-word store.
std::string legacy(std::string_view records) { return "[" + std::string(records) + "]"; }

// One valid old record; migrating it gives the same bytes as kLearnedWord.
constexpr std::string_view kLegacyLearned =
    R"({"script":1,"code":"zyrkq","text":"зыркқ","uses":3,"learned":true})";

TEST_F(CandidatesTest, StoredTypedWordsAreRestored) {
  // Written into the store before the service starts, so only reading at load can make the word
  // appear.
  ASSERT_EQ(store().setData(kTypedWordsKey, kLearnedWord), platform::DefaultsStatus::ok);
  EXPECT_TRUE(offers(restart(), "zyrkq", "зыркқ"));
}

// Loading a history clears the typed words, so the two are restored in that order.
TEST_F(CandidatesTest, HistoryAndTypedWordsAreRestoredTogether) {
  DesktopCandidates& candidates = start();
  // The order before any confirmation, kept to show below that confirming changed it.
  const std::vector<std::string> unlearned =
      candidates.suggest("buul", Script::cyrillic, true)->words();
  for (int i = 0; i < 3; ++i) {
    const auto list = candidates.suggest("buul", Script::cyrillic, true);
    // Index size - 1 is the last row. Confirming it three times moves it up, so the learned order
    // differs from the unlearned one.
    ASSERT_TRUE(candidates.confirm(*list, static_cast<std::ptrdiff_t>(list->words().size()) - 1,
                                   LearningScope::currentScript, NewWordThreshold::three));
  }
  const std::vector<std::string> learned =
      candidates.suggest("buul", Script::cyrillic, true)->words();
  ASSERT_NE(learned, unlearned);
  // Typing comes after the confirmations, so both the history key and the typed-words key hold
  // something when the store is read again.
  typeThreeTimes(candidates);
  ASSERT_TRUE(stored(kCandidateHistoryKey));
  ASSERT_TRUE(stored(kTypedWordsKey));
  DesktopCandidates& restarted = restart();
  // The ranks read back after the restart must equal those held before it.
  EXPECT_EQ(restarted.suggest("buul", Script::cyrillic, true)->words(), learned);
  EXPECT_TRUE(offers(restarted, "taspaq", "таспа")) << "the history load cleared the typed words";
}

TEST_F(CandidatesTest, RefusedTypedWordsLeaveTypedWordsEmptyAndTheOldStoreUnread) {
  struct Case {
    platform::DefaultsValue stored;
    std::string_view why;
  };
  const Case cases[] = {
      {platform::DefaultsValue::data("1\t7\t1\tzyrkq\tзыркқ\n"), "a count above five"},
      {platform::DefaultsValue::data("1\t3\t1\tzyrkq\t\xFF\n"), "not UTF-8"},
      {platform::DefaultsValue::data(std::string(kLearnedWord) + '\0' + "x"), "a NUL inside"},
  };
  for (const Case& c : cases) {
    // Each case reopens the store and sets the typed-words key anew, so one case's leftovers do
    // not reach the next.
    reopenStore();
    store().remove(kTypedWordsKey);
    ASSERT_EQ(store().set(kTypedWordsKey, c.stored), platform::DefaultsStatus::ok);
    // The old store holds a valid record. It must stay unread because a typed-words value is
    // present, even though that value is refused.
    ASSERT_EQ(store().setData(kLegacyTypedWordsKey, legacy(kLegacyLearned)),
              platform::DefaultsStatus::ok);
    DesktopCandidates& candidates = restart();
    EXPECT_FALSE(offers(candidates, "zyrkq", "зыркқ")) << c.why;
    // The refused value is compared as a whole stored object, its kind included, so loading may
    // neither rewrite nor drop it.
    EXPECT_EQ(store().object(kTypedWordsKey), c.stored) << c.why << ": loading changed it";
  }
}

TEST_F(CandidatesTest, TheOldTypedWordStoreIsMigratedOnce) {
  struct Case {
    std::string legacy;
    bool migrated;
    std::string_view why;
  };
  // Two records, the second with uses 1 and learned false, show both the order and a false flag
  // carried over.
  const std::string twoRecords =
      legacy(std::string(kLegacyLearned) + "," +
             R"({"script":1,"code":"taspaq","text":"таспа","uses":1,"learned":false})");
  // Only the first case migrates. In the line-break case the raw string keeps a backslash-n, which
  // JSON decodes into a real line break inside the text. The size case pads a valid array with
  // trailing spaces, which is still valid JSON, so only its length is at fault.
  const Case cases[] = {
      {twoRecords, true, "records become lines in array order"},
      {legacy(R"({"script":1,"code":"zyrkq","text":"зыркқ","uses":7,"learned":true})"), false,
       "uses 7 is refused by the core, and with it the whole migration"},
      {legacy(R"({"script":1,"code":"zyrkq","text":"зыркқ","uses":3})"), false,
       "every field is required"},
      {legacy(R"({"script":1,"code":"zyrkq","text":"зыркқ","uses":"3","learned":true})"), false,
       "uses must be a number"},
      {legacy(R"({"script":1,"code":"zyrkq","text":"зыркқ","uses":3.5,"learned":true})"), false,
       "uses must be a whole number"},
      {legacy(R"({"script":1,"code":"zyrkq","text":"зыркқ","uses":3,"learned":1})"), false,
       "learned must be a Boolean"},
      {legacy(
           R"({"script":1,"code":"zyrkq","text":"зыркқ\n1\t3\t1\tqq\tққ","uses":3,"learned":true})"),
       false, "a line break in a text would add a record of its own"},
      {R"({"script":1})", false, "not an array"},
      {"[", false, "not JSON"},
      {legacy(std::string(kLegacyLearned)) + std::string(262'145, ' '), false,
       "more than 262,144 bytes"},
  };
  for (const Case& c : cases) {
    // Reopened and cleared for each case, so a typed-words key written by a migrating case does
    // not block the next one.
    reopenStore();
    store().remove(kTypedWordsKey);
    ASSERT_EQ(store().setData(kLegacyTypedWordsKey, c.legacy), platform::DefaultsStatus::ok);
    DesktopCandidates& candidates = restart();
    EXPECT_EQ(offers(candidates, "zyrkq", "зыркқ"), c.migrated) << c.why;
    EXPECT_EQ(stored(kTypedWordsKey).has_value(), c.migrated) << c.why;
    // Migration reads the old store but never removes it, whether it succeeds or not.
    EXPECT_EQ(stored(kLegacyTypedWordsKey), c.legacy) << c.why << ": the old store must stay";
  }
  // The last case refused its migration, so the loop ends with no typed-words key and the
  // two-record value can migrate here.
  EXPECT_EQ(stored(kTypedWordsKey), std::nullopt);
  ASSERT_EQ(store().setData(kLegacyTypedWordsKey, twoRecords), platform::DefaultsStatus::ok);
  restart();
  // Worked result: each JSON record becomes script, uses, learned as 1 or 0, code and text,
  // tab-separated and newline-ended, in array order. So uses 1 with learned false gives the line
  // starting 1, 1, 0.
  EXPECT_EQ(stored(kTypedWordsKey), "1\t3\t1\tzyrkq\tзыркқ\n1\t1\t0\ttaspaq\tтаспа\n");
}

TEST_F(CandidatesTest, TheOldStoreIsNotReadOnceTypedWordsAreStored) {
  ASSERT_EQ(store().setData(kLegacyTypedWordsKey, legacy(kLegacyLearned)),
            platform::DefaultsStatus::ok);
  // A typed-words key that is present, here with no lines, marks the migration as done, so the
  // valid old record is ignored.
  ASSERT_EQ(store().setData(kTypedWordsKey, ""), platform::DefaultsStatus::ok);
  EXPECT_FALSE(offers(restart(), "zyrkq", "зыркқ"));
}

// A refused value is kept aside, byte for byte, before the first save writes over it.
TEST_F(CandidatesTest, ARefusedValueIsKeptAsideBeforeTheFirstSave) {
  struct Case {
    std::string_view key;
    platform::DefaultsValue refused;
    void (*save)(DesktopCandidates&);
    std::string_view why;
  };
  // Confirming row 0 of "buul" is enough to make the service write its history.
  const auto confirmOne = [](DesktopCandidates& candidates) {
    const auto list = candidates.suggest("buul", Script::cyrillic, true);
    ASSERT_TRUE(
        candidates.confirm(*list, 0, LearningScope::currentScript, NewWordThreshold::three));
  };
  // The last two cases show that the stored kind is checked as well as the content: a number for
  // the history, a string rather than data for typed words.
  const Case cases[] = {
      {kCandidateHistoryKey, platform::DefaultsValue::data(std::string(81, '\x01')), confirmOne,
       "a history of 81 bytes"},
      {kCandidateHistoryKey, platform::DefaultsValue::data(std::string(80, '\x07')), confirmOne,
       "a row of script 7"},
      {kCandidateHistoryKey, platform::DefaultsValue(std::int64_t{80}), confirmOne,
       "a history stored as a number"},
      {kTypedWordsKey, platform::DefaultsValue::data("1\t9\t1\tzyrkq\tзыркқ\n"), typeThreeTimes,
       "typed words with a count of 9"},
      {kTypedWordsKey, platform::DefaultsValue("1\t3\t1\tzyrkq\tзыркқ\n"), typeThreeTimes,
       "typed words stored as a string"},
  };
  for (const Case& c : cases) {
    reopenStore();
    // Every key is removed, so the refused value is the only state and every kept-copy slot starts
    // empty.
    for (const std::string& key : store().snapshot().keys()) store().remove(key);
    ASSERT_EQ(store().set(c.key, c.refused), platform::DefaultsStatus::ok);
    DesktopCandidates& candidates = restart();
    EXPECT_FALSE(store().snapshot().contains(std::string(c.key) + ".unreadable"))
        << c.why << ": nothing is written before a save";
    c.save(candidates);
    // After the first save the copy sits under key + ".unreadable" and equals the refused value
    // exactly, its kind included.
    EXPECT_EQ(store().object(std::string(c.key) + ".unreadable"), c.refused) << c.why;
    EXPECT_TRUE(stored(c.key)) << c.why << ": the new state was not stored";
    EXPECT_NE(store().object(c.key), c.refused) << c.why;
    // A second load and save of the now valid state must neither touch the copy nor use a second
    // slot.
    c.save(restart());
    EXPECT_EQ(store().object(std::string(c.key) + ".unreadable"), c.refused)
        << c.why << ": the kept copy must not change on later saves";
    EXPECT_FALSE(store().snapshot().contains(std::string(c.key) + ".unreadable.2")) << c.why;
  }
}

TEST_F(CandidatesTest, AnOlderKeptValueIsNotReplacedByANewerOne) {
  ASSERT_EQ(store().setData(std::string(kTypedWordsKey) + ".unreadable", "older"),
            platform::DefaultsStatus::ok);
  // "newer" is not in the typed-words line form, so it is refused at load.
  ASSERT_EQ(store().setData(kTypedWordsKey, "newer"), platform::DefaultsStatus::ok);
  typeThreeTimes(restart());
  // The taken first slot keeps its value, and the new copy goes to the next free slot,
  // ".unreadable.2".
  EXPECT_EQ(stored(std::string(kTypedWordsKey) + ".unreadable"), "older");
  EXPECT_EQ(stored(std::string(kTypedWordsKey) + ".unreadable.2"), "newer");
}

TEST_F(CandidatesTest, ARefusedValueThatCannotBeKeptIsNotWrittenOver) {
  const std::string key(kTypedWordsKey);
  for (int number = 1; number <= kUnreadableCopiesMax; ++number) {
    // Slot 1 has no number suffix and later slots do: for key K, number 1 gives "K.unreadable" and
    // number 2 gives "K.unreadable.2".
    const std::string name = key + ".unreadable" + (number > 1 ? "." + std::to_string(number) : "");
    ASSERT_EQ(store().setData(name, "older " + std::to_string(number)),
              platform::DefaultsStatus::ok);
  }
  ASSERT_EQ(store().setData(kTypedWordsKey, "newer"), platform::DefaultsStatus::ok);
  typeThreeTimes(restart());
  EXPECT_EQ(stored(kTypedWordsKey), "newer") << "every slot was taken, so nothing may replace it";
}

TEST_F(CandidatesTest, ClearLearningAlsoRemovesKeptLearning) {
  ASSERT_EQ(store().setData(std::string(kTypedWordsKey) + ".unreadable", "older"),
            platform::DefaultsStatus::ok);
  ASSERT_EQ(store().setData(kTypedWordsKey, "newer"), platform::DefaultsStatus::ok);
  // "short" as history data is refused too, so clearing meets a refused history as well as kept
  // and refused typed words.
  ASSERT_EQ(store().setData(kCandidateHistoryKey, "short"), platform::DefaultsStatus::ok);
  DesktopCandidates& candidates = restart();
  // Called before any save, while every refused value and the kept copy are still in place.
  candidates.clearLearning();
  // Typing afterwards makes a save, so the only key left should be the newly written typed words.
  typeThreeTimes(candidates);
  const std::vector<std::string> keys = store().snapshot().keys();
  EXPECT_EQ(keys, std::vector<std::string>{std::string(kTypedWordsKey)})
      << "the user asked for all learning to go";
}

}  // namespace
}  // namespace tumarly::testing
