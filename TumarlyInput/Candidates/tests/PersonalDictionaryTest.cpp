// The personal dictionary: search, save, remove, import and export, stored at once.
#include "CandidatesTesting/CandidatesFixture.h"

namespace tumarly::testing {
namespace {

// Gives the same spellings, status and source as personalLine for the same code and Cyrillic, so
// saved words and stored text can be compared.
DictionaryWord word(std::string code, std::string cyrillic = "сәлем") {
  DictionaryWord w;
  w.code = std::move(code);
  w.arabic = "سالەم";
  w.cyrillic = std::move(cyrillic);
  w.latin = "sälem";
  w.status = "user";
  w.source = "Personal";
  return w;
}

std::vector<std::string> codes(const std::vector<DictionaryWord>& words) {
  std::vector<std::string> result;
  for (const DictionaryWord& w : words) result.push_back(w.code);
  return result;
}

TEST_F(CandidatesTest, SavedWordsAreStoredAtOnceAndOffered) {
  DesktopCandidates& candidates = start();
  ASSERT_TRUE(candidates.saveWord(word("salemm"), false));
  EXPECT_EQ(candidates.dictionaryRevision(), 1);
  // One accepted save moves the revision to 1, and the store holds exactly that one word
  // serialized.
  EXPECT_EQ(stored(kPersonalDictionaryKey), DictionaryWord::serialize({word("salemm")}));
  const auto list = candidates.suggest("salemm", Script::cyrillic, true);
  ASSERT_TRUE(list);
  ASSERT_FALSE(list->words().empty());
  EXPECT_EQ(list->words().front(), "сәлем");
  EXPECT_EQ(restart().personalWord("salemm"), word("salemm")) << "not restored on restart";
}

TEST_F(CandidatesTest, SaveWordFollowsReplaceExisting) {
  struct Case {
    DictionaryWord saved;
    bool replaceExisting;
    bool accepted;
    std::string_view cyrillicAfter;
    std::string_view why;
  };
  DictionaryWord blank = word("salem");
  // A Latin spelling left empty shows that a missing spelling is refused even with
  // replaceExisting.
  blank.latin.clear();
  const Case cases[] = {
      {word("salem", "сәлем!"), false, false, "сәлем", "an existing code is not replaced"},
      {word("salem", "сәләм"), true, true, "сәләм", "replaceExisting puts the word in its place"},
      {word("taza", "таза"), false, true, "сәлем", "a new code is appended"},
      {blank, true, false, "сәлем", "a user word needs all three spellings"},
      {word("", "бос"), false, false, "сәлем", "an empty code cannot be saved"},
      {word("Salem"), false, false, "сәлем", "the core refuses a capital in the code"},
  };
  for (const Case& c : cases) {
    DesktopCandidates& candidates = restart();
    candidates.clearLearning();
    const std::string before = std::string(kHeader) + personalLine("salem");
    // Each case puts back one word under salem and restarts, so no case sees another case's save.
    ASSERT_EQ(store().setData(kPersonalDictionaryKey, before), platform::DefaultsStatus::ok);
    DesktopCandidates& fresh = restart();
    EXPECT_EQ(fresh.saveWord(c.saved, c.replaceExisting), c.accepted) << c.why;
    // The revision counts only accepted changes.
    EXPECT_EQ(fresh.dictionaryRevision(), c.accepted ? 1 : 0) << c.why;
    EXPECT_EQ(fresh.personalWord("salem")->cyrillic, c.cyrillicAfter) << c.why;
    if (!c.accepted) {
      // A refused save leaves the stored text unchanged, byte for byte.
      EXPECT_EQ(stored(kPersonalDictionaryKey), before) << c.why;
    }
  }
}

TEST_F(CandidatesTest, RemoveWordDropsEveryWordOfTheCode) {
  DesktopCandidates& candidates = start();
  ASSERT_TRUE(candidates.importPersonalWords(
      asData(std::string(kHeader) + personalLine("salem") + personalLine("taza", "таза"))));
  EXPECT_TRUE(candidates.removeWord("salem"));
  EXPECT_EQ(codes(candidates.words("", true, 10).first), std::vector<std::string>{"taza"});
  EXPECT_TRUE(candidates.removeWord("absent")) << "removing a code no word has still succeeds";
  // Three changes count: the import and both removals, including the one that matched no word.
  EXPECT_EQ(candidates.dictionaryRevision(), 3);
  // Only taza survives the restart.
  EXPECT_EQ(restart().words("", true, 10).second, 1u);
}

TEST_F(CandidatesTest, SearchMatchesInsideCodesAndSpellings) {
  DesktopCandidates& candidates = start();
  ASSERT_TRUE(candidates.importPersonalWords(
      asData(std::string(kHeader) + personalLine("salem") + personalLine("taza", "таза"))));
  struct Case {
    std::string_view query;
    bool personal;
    std::size_t limit;
    std::vector<std::string> codes;
    std::size_t total;
    std::string_view why;
  };
  // "ТАЗ" in capitals matches таза. Limit 1 keeps the first code while the total still counts
  // both, and limit 0 returns no words but still counts.
  const Case cases[] = {
      {"", true, 10, {"salem", "taza"}, 2, "an empty query lists every personal word"},
      {"ale", true, 10, {"salem"}, 1, "inside the code"},
      {"ТАЗ", true, 10, {"taza"}, 1, "case-insensitively inside a spelling"},
      {"", true, 1, {"salem"}, 2, "the limit keeps the first, the total counts all"},
      {"", true, 0, {}, 2, "limit 0 only counts"},
  };
  for (const Case& c : cases) {
    const auto [found, total] = candidates.words(c.query, c.personal, c.limit);
    EXPECT_EQ(codes(found), c.codes) << c.why;
    EXPECT_EQ(total, c.total) << c.why;
  }
  // With personal false only the built-in words are searched; a total above 3 shows that the limit
  // cut the list.
  const auto [builtIn, total] = candidates.words("buul", false, 3);
  EXPECT_EQ(builtIn.size(), 3u) << "the built-in words are searched apart";
  EXPECT_GT(total, 3u);
  for (const DictionaryWord& w : builtIn) EXPECT_NE(w.code.find("buul"), std::string::npos);
}

TEST_F(CandidatesTest, ImportRefusesUnusableData) {
  struct Case {
    std::string data;
    std::string_view why;
  };
  std::string justTooLarge = std::string(kHeader) + personalLine("salem");
  // Pads the text to exactly 1,048,577 bytes: the header and one word, then a comment line. The 2
  // taken off are the '#' and the newline.
  justTooLarge += "#" + std::string(1'048'577 - justTooLarge.size() - 2, 'x') + "\n";
  ASSERT_EQ(justTooLarge.size(), 1'048'577u);
  const Case cases[] = {
      {justTooLarge, "1,048,577 bytes are one too many"},
      {std::string(kHeader) + "salem\tسالەم\tсә\0лем\tsälem\tuser\tPersonal\n", "a NUL character"},
      {std::string(kHeader), "a header line only"},
      {"", "no data"},
      {std::string(kHeader) + "salem\tx\n", "a line the reader refuses"},
      {std::string(kHeader) + "\xFF\xFE\n", "not UTF-8"},
      {std::string(kHeader) + personalLine("Salem"), "a word the core refuses"},
  };
  for (const Case& c : cases) {
    // Each case restarts; a refused import must leave the revision at 0 and write no key.
    DesktopCandidates& candidates = restart();
    EXPECT_FALSE(candidates.importPersonalWords(asData(c.data))) << c.why;
    EXPECT_EQ(candidates.dictionaryRevision(), 0) << c.why;
    EXPECT_FALSE(stored(kPersonalDictionaryKey)) << c.why;
  }
}

TEST_F(CandidatesTest, ImportReplacesWordsOfTheSameCodeAndKeepsTheRest) {
  DesktopCandidates& candidates = start();
  ASSERT_TRUE(candidates.importPersonalWords(
      asData(std::string(kHeader) + personalLine("taza", "таза") + personalLine("salem"))));
  // The second import begins with a UTF-8 byte order mark, which must be accepted. It replaces
  // salem, adds ana and keeps taza.
  ASSERT_TRUE(candidates.importPersonalWords(asData("\xEF\xBB\xBF" + std::string(kHeader) +
                                                    personalLine("salem", "сәләм") +
                                                    personalLine("ana", "ана"))));
  const std::vector<DictionaryWord> after = candidates.words("", true, 10).first;
  EXPECT_EQ(codes(after), (std::vector<std::string>{"ana", "salem", "taza"})) << "sorted by code";
  EXPECT_EQ(candidates.personalWord("salem")->cyrillic, "сәләм");
  EXPECT_EQ(candidates.personalWord("taza")->cyrillic, "таза");
}

TEST_F(CandidatesTest, ExportGivesTheStoredText) {
  DesktopCandidates& candidates = start();
  const std::string text = std::string(kHeader) + personalLine("salem");
  ASSERT_TRUE(candidates.importPersonalWords(asData(text)));
  // The export and the stored value both equal the imported text exactly.
  EXPECT_EQ(asString(candidates.exportPersonalWords()), text);
  EXPECT_EQ(stored(kPersonalDictionaryKey), text);
}

// A stored dictionary that cannot be applied switches editing off, and no change of personal
// words touches it.
TEST_F(CandidatesTest, AStoredDictionaryTheCoreRefusesIsNeverOverwritten) {
  std::string tooMany(kHeader);
  for (int i = 0; i < 2'001; ++i) {
    std::string code = "w";
    // 2,001 distinct codes made of "w" plus the base-26 letters of i, lowest digit first: i = 0
    // gives "wa", i = 26 gives "wab", i = 27 gives "wbb".
    for (int n = i; n > 0 || code.size() == 1; n /= 26) code += static_cast<char>('a' + n % 26);
    tooMany += personalLine(code);
  }
  struct Case {
    platform::DefaultsValue value;
    std::string_view why;
  };
  const Case cases[] = {
      {platform::DefaultsValue::data(tooMany), "2,001 words"},
      {platform::DefaultsValue::data("salem\tx\n"), "a line the core refuses"},
      {platform::DefaultsValue::data("\xFF\xFE"), "not UTF-8"},
      {platform::DefaultsValue(std::string(kHeader)), "a string, not data"},
  };
  for (const Case& c : cases) {
    reopenStore();
    // A fresh connection for each case, so the value set here is what the restart reads.
    ASSERT_EQ(store().set(kPersonalDictionaryKey, c.value), platform::DefaultsStatus::ok);
    DesktopCandidates& candidates = restart();
    EXPECT_FALSE(candidates.canEditPersonalWords()) << c.why;
    EXPECT_FALSE(candidates.saveWord(word("salem"), true)) << c.why;
    EXPECT_FALSE(candidates.removeWord("salem")) << c.why;
    EXPECT_FALSE(candidates.importPersonalWords(asData(std::string(kHeader) + personalLine("a"))))
        << c.why;
    // The stored object, whether data or string, must be exactly the value written before.
    EXPECT_EQ(store().object(kPersonalDictionaryKey), c.value) << c.why;
    EXPECT_EQ(candidates.dictionaryRevision(), 0) << c.why;
  }
}

// The core keeps personal words whose spellings hold characters that the app's reader takes as
// line breaks; a change made from the unreadable list would have dropped every one of them.
TEST_F(CandidatesTest, AListThatCannotBeReadBackIsNotReplaced) {
  const std::string text =
      std::string(kHeader) + personalLine("salem", "сә\u2028лем") + personalLine("taza", "таза");
  ASSERT_EQ(store().setData(kPersonalDictionaryKey, text), platform::DefaultsStatus::ok);
  DesktopCandidates& candidates = restart();
  ASSERT_TRUE(candidates.canEditPersonalWords()) << "the core was expected to accept the words";
  // Each change is refused, yet the stored text, the export and the suggestions all stay as
  // loaded.
  EXPECT_FALSE(candidates.saveWord(word("ana", "ана"), false));
  EXPECT_FALSE(candidates.removeWord("taza"));
  EXPECT_FALSE(candidates.importPersonalWords(asData(std::string(kHeader) + personalLine("ana"))));
  EXPECT_EQ(stored(kPersonalDictionaryKey), text);
  EXPECT_EQ(asString(candidates.exportPersonalWords()), text) << "the export must keep them all";
  const auto list = candidates.suggest("taza", Script::cyrillic, true);
  EXPECT_EQ(list->words().front(), "таза") << "the stored words stay in use";
}

TEST_F(CandidatesTest, ThePreviewWithoutAStoreLeavesNothingBehind) {
  // With no store the service keeps changes only in memory.
  DesktopCandidates& preview = start(nullptr);
  ASSERT_TRUE(preview.saveWord(word("salemm"), false));
  EXPECT_EQ(preview.suggest("salemm", Script::cyrillic, true)->words().front(), "сәлем");
  for (int i = 0; i < 3; ++i) {
    preview.learnCommittedWord("зыркқ", "zyrkq", Script::cyrillic, nullptr,
                               LearningScope::currentScript, NewWordThreshold::three);
  }
  const auto learned = preview.suggest("zyrkq", Script::cyrillic, true);
  EXPECT_EQ(learned->words().front(), "зыркқ") << "learning works for the life of the preview";
  preview.clearLearning();
  // The fixture's store stays empty, and neither the config nor the home folder appears.
  EXPECT_TRUE(store().snapshot().keys().empty());
  EXPECT_FALSE(std::filesystem::exists(folder() / "config")) << "no store was opened";
  EXPECT_FALSE(std::filesystem::exists(folder() / "home"));
}

}  // namespace
}  // namespace tumarly::testing
