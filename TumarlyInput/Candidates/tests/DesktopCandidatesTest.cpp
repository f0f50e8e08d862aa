// Loading from a Dictionary folder, suggestions, learning and conversion on the shipped lists.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CandidatesTesting/CandidatesFixture.h"

namespace tumarly::testing {
namespace {

using LoadError = DesktopCandidates::LoadError;

// Copies every shipped file so that a case can damage one of them without touching the bundle.
// copy_file fails on an existing target, which is why callers clear the folder first.
void copyShipped(const std::filesystem::path& to) {
  std::filesystem::create_directories(to);
  for (const auto& file : std::filesystem::directory_iterator(shippedDictionary())) {
    std::filesystem::copy_file(file.path(), to / file.path().filename());
  }
}

// Truncates, then writes the raw bytes; taking a string_view keeps an embedded NUL, which the NUL
// case needs.
void write(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

TEST_F(CandidatesTest, LoadsTheShippedFolderWithItsMappingTable) {
  DesktopCandidates& candidates = start();
  // Only the folder's mapping table can give the Latin spelling. Both revisions must still be zero
  // after loading.
  const auto converted = candidates.convert("сәлем", Script::cyrillic, Script::latin);
  ASSERT_TRUE(converted) << "the mapping table of the folder was not loaded";
  EXPECT_EQ(converted->text, "sälem");
  EXPECT_TRUE(candidates.canEditPersonalWords());
  EXPECT_EQ(candidates.learningRevision(), 0);
  EXPECT_EQ(candidates.dictionaryRevision(), 0);
}

TEST_F(CandidatesTest, NativeIsAbsentOutsideABundleAndMakesNoStore) {
  // Calls native twice to show that the second call also gives null and does not try again; no
  // config folder may appear under the fixture's XDG_CONFIG_HOME.
  EXPECT_EQ(DesktopCandidates::native(), nullptr) << "a test program stands in no bundle";
  EXPECT_EQ(DesktopCandidates::native(), nullptr) << "a failed creation is not retried";
  EXPECT_FALSE(std::filesystem::exists(folder() / "config"));
  EXPECT_FALSE(DesktopCandidates::bundled(&store()));
}

TEST_F(CandidatesTest, RefusesAFolderThatCannotBeRead) {
  // Contents that stand for a file removed, a file of no bytes and a folder in its place.
  constexpr std::string_view kRemoved = "<removed>", kEmpty = "<empty>", kFolder = "<folder>";
  struct Case {
    std::string_view file;
    std::string_view content;
    // True when loading fails on reading the file itself, false when the bytes were read and then
    // refused as text.
    bool readError;
    std::string_view why;
  };
  const Case cases[] = {
      {kReviewWordsFile, kRemoved, true, "a missing list is the read error itself"},
      {kPhoneticTableFile, kRemoved, true, "a missing table is the read error itself"},
      {kSourceWordsFile, kFolder, true, "a folder where a list should be cannot be read"},
      {kReviewWordsFile, kEmpty, false, "an empty list is refused by the core"},
      {kXinjiangWordsFile, " ", false, "a list the core refuses is an invalid dictionary"},
      {kSourceWordsFile, "abc\tx\n", false, "a line of two fields is refused"},
      {kPhoneticTableFile, "a\tа\n", false, "a table the core refuses is an invalid dictionary"},
      {kFrequencyWordsFile, std::string_view("# KZ\0", 5), false, "a NUL would cut the text"},
  };
  // Each round rebuilds a full copy of the shipped folder, so only this case's one damaged file
  // can cause the refusal.
  for (const Case& c : cases) {
    const std::filesystem::path dictionary = folder() / "Dictionary";
    std::filesystem::remove_all(dictionary);
    copyShipped(dictionary);
    // kRemoved and kFolder both delete the file and kFolder then puts a directory in its place;
    // kEmpty writes zero bytes; any other content is written as given.
    if (c.content == kRemoved || c.content == kFolder) std::filesystem::remove(dictionary / c.file);
    if (c.content == kFolder) std::filesystem::create_directory(dictionary / c.file);
    if (c.content == kEmpty) write(dictionary / c.file, "");
    if (c.content != kRemoved && c.content != kFolder && c.content != kEmpty)
      write(dictionary / c.file, c.content);
    const DesktopCandidates::LoadResult loaded = DesktopCandidates::load(dictionary, &store());
    EXPECT_FALSE(loaded) << c.why;
    // Both kinds of failure report invalidDictionary; only readError tells them apart, and only a
    // read error names the file.
    EXPECT_EQ(loaded.error().error, LoadError::invalidDictionary) << c.why;
    EXPECT_EQ(static_cast<bool>(loaded.error().readError), c.readError) << c.why;
    if (c.readError) {
      EXPECT_EQ(loaded.error().file, dictionary / c.file) << c.why;
    }
  }
}

std::string readAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The lists' words for a handful of codes in every script.
std::vector<std::string> wordsFor(DesktopCandidates& candidates) {
  std::vector<std::string> seen;
  // Short and long codes in all three scripts. Each line holds the code and its words, or "none"
  // when suggest gives no list, so two loads can be compared whole.
  for (const std::string_view code : {"b", "buul", "qazaq", "sae", "ueshin", "kaz", "a", "zh"}) {
    for (const Script script : {Script::arabic, Script::cyrillic, Script::latin}) {
      const auto list = candidates.suggest(code, script, false);
      std::string line(code);
      for (const std::string& word : list ? list->words() : std::vector<std::string>{"none"}) {
        line += ' ' + word;
      }
      seen.push_back(std::move(line));
    }
  }
  return seen;
}

TEST_F(CandidatesTest, TheLexiconImageNeverChangesAWord) {
  const std::filesystem::path shipped = shippedDictionary();
  // Loading straight from the four list texts with no store gives the words that any load must
  // reproduce, whatever the image holds.
  const DesktopCandidates::LoadResult fromLists = DesktopCandidates::load(
      readAll(shipped / kReviewWordsFile), readAll(shipped / kSourceWordsFile),
      readAll(shipped / kFrequencyWordsFile), readAll(shipped / kXinjiangWordsFile), nullptr);
  ASSERT_TRUE(fromLists);
  const std::vector<std::string> expected = wordsFor(*fromLists.value());
  ASSERT_TRUE(std::filesystem::exists(shipped / kLexiconImageFile)) << "the build writes it";
  const std::string built = readAll(shipped / kLexiconImageFile);

  struct Case {
    std::string_view image;  // what the folder holds in place of the built image
    bool remove;
    bool cached;  // the lists were read and their image cached
    std::string_view why;
  };
  const std::string flipped = [&] {
    std::string damaged = built;
    // Flipping one bit of the middle byte keeps the size but changes the content, so only a check
    // of the content can catch it.
    damaged[damaged.size() / 2] ^= 0x01;
    return damaged;
  }();
  // Only the image the build wrote is used as it is. A missing, empty, cut or flipped image falls
  // back to the lists and writes a cache, which must equal the built image byte for byte.
  const Case cases[] = {
      {built, false, false, "the image the build wrote is read"},
      {"", true, true, "no image: the lists, then the cache"},
      {"", false, true, "an empty image"},
      {std::string_view(built).substr(0, built.size() / 3), false, true, "a cut image"},
      {flipped, false, true, "a flipped byte"},
  };
  int round = 0;
  for (const Case& c : cases) {
    const std::filesystem::path dictionary = folder() / "Dictionary";
    // Each round gets its own cache folder, so an image cached in an earlier round cannot be read
    // in place of the lists.
    const std::filesystem::path cache = folder() / ("cache-" + std::to_string(round++));
    ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    std::filesystem::remove_all(dictionary);
    copyShipped(dictionary);
    if (c.remove) {
      std::filesystem::remove(dictionary / kLexiconImageFile);
    } else {
      write(dictionary / kLexiconImageFile, c.image);
    }
    const DesktopCandidates::LoadResult loaded = DesktopCandidates::load(dictionary, &store());
    ASSERT_TRUE(loaded) << c.why;
    EXPECT_EQ(wordsFor(*loaded.value()), expected) << c.why;
    // The cache sits in a tumarly folder under XDG_CACHE_HOME.
    const std::filesystem::path cached = cache / "tumarly" / kLexiconImageFile;
    EXPECT_EQ(std::filesystem::exists(cached), c.cached) << c.why;
    if (c.cached) {
      EXPECT_EQ(readAll(cached), built) << c.why << ": the cache holds the image";
    }
  }
}

TEST_F(CandidatesTest, StartsWithNothingLearnedWithoutStoredData) {
  DesktopCandidates& candidates = start();
  EXPECT_TRUE(candidates.words("", true, 10).first.empty());
  EXPECT_EQ(candidates.words("", true, 10).second, 0u);
  // With an empty store the export is the header line alone, and loading must write no key.
  EXPECT_EQ(candidates.exportPersonalWords(), asData(kHeader));
  EXPECT_TRUE(store().snapshot().keys().empty()) << "loading wrote to the store";
  for (const std::string_view code : {"buul", "ueshin", "b"}) {
    EXPECT_EQ(candidates.suggest(code, Script::cyrillic, true)->words(),
              candidates.suggest(code, Script::cyrillic, false)->words())
        << code << ": learning changed a list with nothing learned";
  }
}

TEST_F(CandidatesTest, SuggestsFromTheShippedLists) {
  DesktopCandidates& candidates = start();
  const auto plain = candidates.suggest("buul", Script::cyrillic, true);
  ASSERT_TRUE(plain);
  ASSERT_FALSE(plain->words().empty());
  EXPECT_EQ(plain->words().front(), "бұл");
  // With the fourth argument every word offered must begin with "бұ".
  const auto direct = candidates.suggest("buul", Script::cyrillic, true, "бұ");
  ASSERT_TRUE(direct);
  for (const std::string& word : direct->words()) EXPECT_TRUE(word.starts_with("бұ")) << word;
  // The explicit length keeps the NUL, so the code is four bytes and must be refused, not read as
  // "bu".
  EXPECT_FALSE(candidates.suggest(std::string_view("bu\0l", 4), Script::cyrillic, true))
      << "a code with a NUL must not be cut short";
}

TEST_F(CandidatesTest, ConfirmRefusesIndexesOutsideTheList) {
  DesktopCandidates& candidates = start();
  const auto list = candidates.suggest("buul", Script::cyrillic, true);
  ASSERT_TRUE(list);
  const std::ptrdiff_t count = static_cast<std::ptrdiff_t>(list->words().size());
  // -1, the size and one past it each lie outside the valid indexes 0 to count-1. A refused
  // confirm must leave no history key.
  for (const std::ptrdiff_t index : {std::ptrdiff_t{-1}, count, count + 1}) {
    EXPECT_FALSE(
        candidates.confirm(*list, index, LearningScope::currentScript, NewWordThreshold::three))
        << "index " << index;
  }
  EXPECT_FALSE(stored(kCandidateHistoryKey));
}

TEST_F(CandidatesTest, ConfirmingAListMadeWithoutLearningStoresNothing) {
  DesktopCandidates& candidates = start();
  const auto list = candidates.suggest("buul", Script::cyrillic, false);
  ASSERT_TRUE(list);
  // A list made with learning off cannot be confirmed, and nothing at all is written.
  EXPECT_FALSE(candidates.confirm(*list, 0, LearningScope::currentScript, NewWordThreshold::three));
  EXPECT_TRUE(store().snapshot().keys().empty());
}

TEST_F(CandidatesTest, AConfirmationIsStoredAtOnceAndRestoredOnTheNextStart) {
  DesktopCandidates& candidates = start();
  const std::vector<std::string> unlearned =
      candidates.suggest("buul", Script::cyrillic, true)->words();
  ASSERT_GE(unlearned.size(), 3u);
  // The last word is chosen so that any move up the list shows.
  const std::string last = unlearned.back();
  for (int i = 0; i < 3; ++i) {
    // The word's index is looked up in a new list each round because confirming may move it.
    const auto again = candidates.suggest("buul", Script::cyrillic, true);
    const auto found = std::find(again->words().begin(), again->words().end(), last);
    ASSERT_TRUE(candidates.confirm(*again, found - again->words().begin(),
                                   LearningScope::currentScript, NewWordThreshold::three));
  }
  const std::vector<std::string> learned =
      candidates.suggest("buul", Script::cyrillic, true)->words();
  ASSERT_NE(learned, unlearned) << "three confirmations did not move the word";
  const std::optional<std::string> history = stored(kCandidateHistoryKey);
  ASSERT_TRUE(history) << "the history was not stored at once";
  // The stored history length must be a multiple of 80, like the 80-byte value the clearing test
  // writes.
  EXPECT_EQ(history->size() % 80, 0u);

  // restart opens a second connection to the same file, as the next program start would.
  DesktopCandidates& restarted = restart();
  EXPECT_EQ(restarted.suggest("buul", Script::cyrillic, true)->words(), learned)
      << "the stored history was not restored";
  EXPECT_EQ(restarted.suggest("buul", Script::cyrillic, false)->words(), unlearned)
      << "a list without learning uses none";
}

TEST_F(CandidatesTest, ListsMadeBeforeClearingLearningCannotBeConfirmed) {
  DesktopCandidates& candidates = start();
  const auto list = candidates.suggest("buul", Script::cyrillic, true);
  ASSERT_TRUE(list);
  candidates.clearLearning();
  // Clearing moves learningRevision from 0 to 1, and the list made at 0 is then refused.
  EXPECT_EQ(candidates.learningRevision(), 1);
  EXPECT_FALSE(candidates.confirm(*list, 0, LearningScope::currentScript, NewWordThreshold::three));
}

TEST_F(CandidatesTest, ClearLearningRemovesEveryLearningKeyAndKeepsPersonalWords) {
  ASSERT_EQ(store().setData(kCandidateHistoryKey, std::string(80, 'x')),
            platform::DefaultsStatus::ok);
  ASSERT_EQ(store().setData(kTypedWordsKey, "1\t1\t0\tqazaq\tқазақ\n"),
            platform::DefaultsStatus::ok);
  // The legacy key is written too, so the test also checks that clearing removes it.
  ASSERT_EQ(store().setData(kLegacyTypedWordsKey, "[]"), platform::DefaultsStatus::ok);
  DesktopCandidates& candidates = start();
  ASSERT_TRUE(candidates.importPersonalWords(asData(std::string(kHeader) + personalLine("salem"))));
  candidates.clearLearning();
  const platform::DefaultsSnapshot after = store().snapshot();
  // After clearing, the personal dictionary key must be the only one left.
  EXPECT_EQ(after.keys(), std::vector<std::string>{std::string(kPersonalDictionaryKey)});
  EXPECT_TRUE(candidates.personalWord("salem"));
}

TEST_F(CandidatesTest, TypedWordsAreLearnedAfterTheThreshold) {
  struct Case {
    NewWordThreshold threshold;
    int uses;
    bool offered;
    std::string_view why;
  };
  const Case cases[] = {
      {NewWordThreshold::three, 2, false, "two uses are below three"},
      {NewWordThreshold::three, 3, true, "three uses reach three"},
      {NewWordThreshold::five, 4, false, "four uses are below five"},
      {NewWordThreshold::five, 5, true, "five uses reach five"},
  };
  for (const Case& c : cases) {
    // Each case restarts and clears learning, so uses from the previous case do not add up.
    DesktopCandidates& candidates = restart();
    candidates.clearLearning();
    for (int i = 0; i < c.uses; ++i) {
      candidates.learnCommittedWord("зыркқ", "zyrkq", Script::cyrillic, nullptr,
                                    LearningScope::currentScript, c.threshold);
    }
    // Uses below the threshold are still stored at once; they are just not offered yet.
    ASSERT_TRUE(stored(kTypedWordsKey)) << c.why << ": typed words were not stored at once";
    // Suggesting after another restart checks what was stored, not what the service holds in
    // memory.
    const auto list = restart().suggest("zyrkq", Script::cyrillic, true);
    ASSERT_TRUE(list) << c.why;
    const bool offered =
        std::find(list->words().begin(), list->words().end(), "зыркқ") != list->words().end();
    EXPECT_EQ(offered, c.offered) << c.why;
  }
}

TEST_F(CandidatesTest, ACommittedWordIsStoredComposed) {
  DesktopCandidates& candidates = start();
  // й written as и and a combining breve.
  candidates.learnCommittedWord("ба\u0438\u0306", "baij", Script::cyrillic, nullptr,
                                LearningScope::currentScript, NewWordThreshold::three);
  const std::optional<std::string> typed = stored(kTypedWordsKey);
  ASSERT_TRUE(typed);
  // The stored typed words must hold the composed й and no combining breve.
  EXPECT_NE(typed->find("ба\u0439"), std::string::npos) << *typed;
  EXPECT_EQ(typed->find("\u0306"), std::string::npos) << *typed;
}

TEST_F(CandidatesTest, ACommittedSuggestionIsConfirmedNotTyped) {
  DesktopCandidates& candidates = start();
  const auto list = candidates.suggest("buul", Script::cyrillic, true);
  ASSERT_TRUE(list);
  // Committing a word of the shown list counts as a confirmation in the history, never as a typed
  // word.
  candidates.learnCommittedWord(list->words().front(), "buul", Script::cyrillic, &*list,
                                LearningScope::currentScript, NewWordThreshold::three);
  EXPECT_TRUE(stored(kCandidateHistoryKey)) << "the suggestion was not confirmed";
  EXPECT_FALSE(stored(kTypedWordsKey)) << "the suggestion was counted as typed";
}

TEST_F(CandidatesTest, ACommittedSuggestionIsFoundUnderCanonicalEquivalence) {
  DesktopCandidates& candidates = start();
  const auto list = candidates.suggest("fayil", Script::cyrillic, true);
  ASSERT_TRUE(list);
  const auto found = std::find(list->words().begin(), list->words().end(), "файл");
  ASSERT_NE(found, list->words().end()) << "the shipped lists were expected to hold файл";
  // й written as и and a combining breve, as some clients report committed text.
  candidates.learnCommittedWord("фа\u0438\u0306л", "fayil", Script::cyrillic, &*list,
                                LearningScope::currentScript, NewWordThreshold::three);
  EXPECT_TRUE(stored(kCandidateHistoryKey)) << "the shown suggestion was not confirmed";
  EXPECT_FALSE(stored(kTypedWordsKey));
}

TEST_F(CandidatesTest, VoicePreviewGivesTheThreeScripts) {
  DesktopCandidates& candidates = start();
  const auto preview = candidates.voicePreview("сәлем");
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->at(Script::cyrillic), "сәлем");
  EXPECT_EQ(preview->at(Script::latin), "sälem");
  // The Arabic spelling is only checked to be present.
  EXPECT_FALSE(preview->at(Script::arabic).empty());
  EXPECT_FALSE(candidates.voicePreview("2026")) << "no Cyrillic letter";
}

TEST_F(CandidatesTest, ConvertRefusesTextTheCoreRefuses) {
  DesktopCandidates& candidates = start();
  EXPECT_FALSE(candidates.convert("\xFF\xFE", Script::cyrillic, Script::latin)) << "not UTF-8";
  EXPECT_FALSE(candidates.convert(std::string_view("а\0б", 4), Script::cyrillic, Script::latin))
      << "a NUL would cut the text";
  // The four-list load takes no mapping table, so convert has nothing to use even for valid
  // Cyrillic.
  const auto withoutTable =
      DesktopCandidates::load("# x\n", "# x\n", "# x\n", "# x\n", nullptr).valueOr(nullptr);
  ASSERT_TRUE(withoutTable);
  EXPECT_FALSE(withoutTable->convert("сәлем", Script::cyrillic, Script::latin));
}

}  // namespace
}  // namespace tumarly::testing
