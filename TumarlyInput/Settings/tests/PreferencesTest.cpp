/*
 * Tests how `Preferences` reads and writes a `DefaultsStore`. On load, each key is taken only when
 * it has the expected type and a known raw value, and otherwise the default is used. On save, the
 * values are written as load resolved them. A record survives a real store file, stored values
 * that load could not read are left in place, and a failed save reports one status and journals
 * it. The tests also pin down the `DictationShortcut` choices and the `script` and
 * `acrossScriptsFlag` helpers. The failure test forks one child per case, dropping to an
 * unprivileged user when run as root, and reads the child's exit code.
 */
#include "Settings/Preferences.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iostream>

#include "tumarly_testing/JournalCapture.h"
#include "tumarly_testing/TempFolder.h"

namespace tumarly {
namespace {

using platform::DefaultsStore;
using platform::DefaultsValue;
using Keys = Preferences::Keys;

// Builds the expected record for a case as the defaults plus one change, so the case names only
// the field it alters.
Preferences Changed(const std::function<void(Preferences&)>& change) {
  Preferences p;
  change(p);
  return p;
}

// A keyboard that differs from the empty default: index 1 uses a custom copy of the phonetic
// layout with normal key 13 set to "=!", and index 0 uses the regional layout. The tests need a
// value that must encode, decode and compare equal.
DesktopKeyboardPreferences CustomKeyboard() {
  DesktopKeyboardLayout layout = DesktopKeyboardLayout::phonetic();
  layout.normal[13] = "=!";
  return {
      {{1, DesktopKeyboardLayout::Choice::custom}, {0, DesktopKeyboardLayout::Choice::regional}},
      {{1, layout}}};
}

// The last check ties the listed defaults to a default-constructed `Preferences`. Later cases rely
// on this, using `Preferences{}` as the expected result of a refused value.
TEST(PreferencesLoad, AnEmptyStoreGivesTheDefaults) {
  const Preferences p = Preferences::load(DefaultsStore::inMemory());
  EXPECT_EQ(p.script, Script::cyrillic);
  EXPECT_FALSE(p.literal);
  EXPECT_EQ(p.keyboard, DesktopKeyboardPreferences{});
  EXPECT_TRUE(p.localLearning);
  EXPECT_EQ(p.learningScope, LearningScope::currentScript);
  EXPECT_EQ(p.appearance, AppearanceMode::system);
  EXPECT_TRUE(p.candidateFonts.empty());
  EXPECT_EQ(p.newWordThreshold, NewWordThreshold::three);
  EXPECT_TRUE(p.dictationEnabled);
  EXPECT_EQ(p.dictationShortcut.rawValue, "f8");
  EXPECT_EQ(p.dictationModels, "");
  EXPECT_TRUE(p.dictationPunctuation);
  EXPECT_EQ(p.dictationOutput, DictationOutput::followInput);
  EXPECT_EQ(p, Preferences{});
}

// Each row stores one or two keys and compares the whole loaded record, so a refused value must
// leave every field at its default. A value of the wrong type falls back, such as an integer for a
// Boolean, a string for an integer or a string for data. Integers outside the known values fall
// back, as script 3 or -1, threshold 4 and output 4 do. String raw values match only with the same
// case.
TEST(PreferencesLoad, EachKeyFallsBackByItsRule) {
  const std::string json = *CustomKeyboard().encode();
  const struct {
    std::vector<std::pair<std::string, DefaultsValue>> stored;
    Preferences expected;
    const char* why;
  } cases[] = {
      {{{Keys::script, 0}}, Changed([](Preferences& p) { p.script = Script::arabic; }), "script 0"},
      {{{Keys::script, 3}}, Preferences{}, "script 3"},
      {{{Keys::script, -1}}, Preferences{}, "script -1"},
      {{{Keys::script, "0"}}, Preferences{}, "script as a string"},
      {{{Keys::literal, true}}, Changed([](Preferences& p) { p.literal = true; }), "literal"},
      {{{Keys::literal, 1}}, Preferences{}, "literal as an integer reads false"},
      {{{Keys::keyboard, DefaultsValue::data(json)}},
       Changed([](Preferences& p) { p.keyboard = CustomKeyboard(); }),
       "keyboard JSON"},
      {{{Keys::keyboard, DefaultsValue::data("{\"choices\":{}}")}},
       Preferences{},
       "keyboard JSON without custom"},
      {{{Keys::keyboard, DefaultsValue(json)}}, Preferences{}, "keyboard JSON as a string"},
      {{{Keys::localLearning, false}},
       Changed([](Preferences& p) { p.localLearning = false; }),
       "learning off"},
      {{{Keys::localLearning, 0}}, Preferences{}, "learning as an integer stays on"},
      {{{Keys::learningScope, "allScripts"}},
       Changed([](Preferences& p) { p.learningScope = LearningScope::allScripts; }),
       "scope"},
      {{{Keys::learningScope, "allscripts"}}, Preferences{}, "scope differs in case"},
      {{{Keys::appearance, "dark"}},
       Changed([](Preferences& p) { p.appearance = AppearanceMode::dark; }),
       "dark"},
      {{{Keys::appearance, "Dark"}}, Preferences{}, "appearance differs in case"},
      {{{Keys::candidateFonts, platform::DefaultsDictionary{{"0", 2}, {"2", 7}}}},
       Changed([](Preferences& p) {
         // The font map is taken whole or not at all: the next row shows that one non-integer
         // value drops every entry.
         p.candidateFonts = {{"0", 2}, {"2", 7}};
       }),
       "fonts"},
      {{{Keys::candidateFonts, platform::DefaultsDictionary{{"0", 2}, {"1", "x"}}}},
       Preferences{},
       "one font value not an integer"},
      {{{Keys::newWordThreshold, 5}},
       Changed([](Preferences& p) { p.newWordThreshold = NewWordThreshold::five; }),
       "five"},
      {{{Keys::newWordThreshold, 4}}, Preferences{}, "threshold 4"},
      {{{Keys::dictationShortcut, "off"}},
       Changed([](Preferences& p) { p.dictationEnabled = false; }),
       "off, no enabled key"},
      {{{Keys::dictationShortcut, "off"}, {Keys::dictationEnabled, true}},
       Preferences{},
       "off with dictation enabled"},
      {{{Keys::dictationShortcut, "off"}, {Keys::dictationEnabled, "no"}},
       Changed([](Preferences& p) { p.dictationEnabled = false; }),
       "enabled not a Boolean"},
      {{{Keys::dictationShortcut, "F8"}}, Preferences{}, "capital F is no raw value"},
      {{{Keys::dictationShortcut, "optionF5"}},
       Changed([](Preferences& p) {
         // Dereferencing is valid because "optionF5" is one of the 22 choices listed by the
         // `DictationShortcut` test.
         p.dictationShortcut = *DictationShortcut::fromRawValue("optionF5");
       }),
       "Option F5"},
      {{{Keys::dictationEnabled, false}},
       Changed([](Preferences& p) { p.dictationEnabled = false; }),
       "dictation off"},
      {{{Keys::dictationModels, "/models"}},
       Changed([](Preferences& p) { p.dictationModels = "/models"; }),
       "models folder"},
      {{{Keys::dictationPunctuation, false}},
       Changed([](Preferences& p) { p.dictationPunctuation = false; }),
       "punctuation off"},
      {{{Keys::dictationOutput, 2}},
       Changed([](Preferences& p) { p.dictationOutput = DictationOutput::arabic; }),
       "output 2"},
      {{{Keys::dictationOutput, 4}}, Preferences{}, "output 4"},
  };
  // Each case uses a fresh in-memory store, so keys written by earlier cases cannot affect it.
  for (const auto& c : cases) {
    DefaultsStore store = DefaultsStore::inMemory();
    for (const auto& [key, value] : c.stored) store.set(key, value);
    EXPECT_EQ(Preferences::load(store), c.expected) << c.why;
  }
}

// The shortcut "off" loads as dictation disabled with the default shortcut, and the refused
// threshold 4 loads as 3. A save then writes these resolved values, not the stored ones. The two
// keys written beforehand are overwritten, and the store ends with 13 keys in all.
TEST(PreferencesSave, WritesRealRawValues) {
  DefaultsStore store = DefaultsStore::inMemory();
  store.setString(Keys::dictationShortcut, "off");
  store.setInteger(Keys::newWordThreshold, 4);
  Preferences::load(store).save(store);
  EXPECT_EQ(store.boolean(Keys::dictationEnabled), false);
  EXPECT_EQ(store.string(Keys::dictationShortcut), "f8");
  EXPECT_EQ(store.integer(Keys::newWordThreshold), 3);
  EXPECT_EQ(store.snapshot().keys().size(), 13u);
}

// The temporary folder is new for each test. `file()` only names the store file inside it; the
// store creates the file when it opens.
class PreferencesFileTest : public ::testing::Test {
 protected:
  std::filesystem::path file() const { return folder_.path() / "kz.test.sqlite3"; }
  tumarly::testing::TempFolder folder_;
};

// Every field is moved off its default, including a models path with non-ASCII letters, so the
// round trip covers each key's encoding.
TEST_F(PreferencesFileTest, RoundTripsThroughARealStoreFile) {
  Preferences p;
  p.script = Script::latin;
  p.literal = true;
  p.keyboard = CustomKeyboard();
  p.localLearning = false;
  p.learningScope = LearningScope::allScripts;
  p.appearance = AppearanceMode::light;
  p.candidateFonts = {{"0", 3}, {"1", 6}};
  p.newWordThreshold = NewWordThreshold::five;
  p.dictationEnabled = false;
  p.dictationShortcut = *DictationShortcut::fromRawValue("optionF12");
  p.dictationModels = "/home/user/Қазақ models";
  p.dictationPunctuation = false;
  p.dictationOutput = DictationOutput::latin;
  {
    // The store used for the save is destroyed at the end of this block, before a new store opens
    // the same file for the load.
    DefaultsStore store(file());
    p.save(store);
  }
  const Preferences loaded = Preferences::load(DefaultsStore(file()));
  EXPECT_EQ(loaded, p);
  // Erasing keyboard choice 0 must make the copy unequal, so equality compares the keyboard
  // choices too.
  EXPECT_NE(loaded, Changed([&](Preferences& q) {
              q = p;
              q.keyboard.choices.erase(0);
            }))
      << "records differing only in keyboard choices are unequal";
  // Candidate font key "0" holds 3, and `Script::arabic` is script 0, as the load test for "script
  // 0" shows, so the Arabic typeface id is 3.
  EXPECT_EQ(loaded.candidateTypeface(Script::arabic).id, 3u);
}

// Load falls back to defaults for a keyboard it cannot read and for a font map with a non-integer
// value. A save that changes only the script must leave both stored values byte for byte. Once the
// keyboard and fonts are given values, the next save replaces them.
TEST_F(PreferencesFileTest, AnUnreadableKeyboardValueSurvivesASave) {
  // The JSON ends in the middle of a key, so decoding it fails.
  const std::string unreadable = "{\"choices\": {\"1\": \"custom\"}, \"custom\": {\"1\": {\"dir";
  {
    DefaultsStore store(file());
    store.setData(Keys::keyboard, unreadable);
    // The value 1.5 is not an integer, so load refuses the whole font map.
    store.set(Keys::candidateFonts, platform::DefaultsDictionary{{"0", 2}, {"1", 1.5}});
  }
  DefaultsStore store(file());
  Preferences p = Preferences::load(store);
  EXPECT_EQ(p.keyboard, DesktopKeyboardPreferences{}) << "falls back to the empty keyboard";
  EXPECT_TRUE(p.candidateFonts.empty());
  p.script = Script::arabic;
  p.save(store);
  const platform::DefaultsData kept = store.data(Keys::keyboard).value();
  const std::string text(kept.begin(), kept.end());
  EXPECT_EQ(text, unreadable) << "a save of other values keeps the stored keyboard bytes";
  EXPECT_EQ(store.dictionary(Keys::candidateFonts)->size(), 2u) << "and the stored fonts";
  // The script saved as `Script::arabic` is stored as the integer 0.
  EXPECT_EQ(store.integer(Keys::script), 0);

  p.keyboard = CustomKeyboard();
  p.candidateFonts = {{"0", 2}};
  p.save(store);
  EXPECT_EQ(Preferences::load(DefaultsStore(file())).keyboard, CustomKeyboard())
      << "a keyboard the user set replaces it";
  EXPECT_EQ(Preferences::load(DefaultsStore(file())).candidateFonts, p.candidateFonts);
}

// Each case opens a store in its own folder, saves a record with one changed field and reports
// through the child's exit code. Running in a forked child keeps the `chmod`, the `setuid` calls,
// the extra open store and the journal out of the test process.
TEST_F(PreferencesFileTest, ASaveThatIsNotKeptReturnsTheFirstFailureAndJournalsIt) {
  namespace fs = std::filesystem;
  using platform::DefaultsStatus;
  using Open = std::function<DefaultsStore(const fs::path& folder, std::optional<DefaultsStore>&)>;
  const struct {
    const char* why;
    Open open;
    DefaultsStatus expected;
    const char* journalled;  // the status as the journal names it; none for no line
  } cases[] = {
      {"the config folder is read-only",
       [](const fs::path& folder, std::optional<DefaultsStore>&) {
         // The file is written once while the folder is writable, and the folder is then made
         // read-only. The reopened store finds the file but cannot write to it.
         DefaultsStore(folder / "kz.test.sqlite3").setInteger(Keys::script, 1);
         ::chmod(folder.c_str(), 0500);
         return DefaultsStore(folder / "kz.test.sqlite3");
       },
       DefaultsStatus::readOnly, "read-only"},
      {"a file stands where the config folder should be",
       [](const fs::path& folder, std::optional<DefaultsStore>&) {
         // A regular file named "config" sits where the store's folder would go, so the folder
         // cannot be created.
         std::ofstream(folder / "config") << "not a folder";
         return DefaultsStore(folder / "config" / "kz.test.sqlite3");
       },
       DefaultsStatus::unavailable, "store unavailable"},
      {"another session writes the file: kept in memory, as that store said when it opened",
       [](const fs::path& folder, std::optional<DefaultsStore>& holder) {
         // `holder` keeps a first exclusive store open while the child runs. The second exclusive
         // store of the same file is then kept in memory; its save returns `inMemory` and journals
         // nothing.
         holder.emplace(folder / "kz.test.sqlite3", "tumarly", DefaultsStore::Writing::exclusive);
         return DefaultsStore(folder / "kz.test.sqlite3", "tumarly",
                              DefaultsStore::Writing::exclusive);
       },
       DefaultsStatus::inMemory, nullptr},
      {"a store that can be written",
       [](const fs::path& folder, std::optional<DefaultsStore>&) {
         // A store that can be written: the save must return `ok` and journal nothing.
         return DefaultsStore(folder / "kz.test.sqlite3");
       },
       DefaultsStatus::ok, nullptr},
  };
  // Root writes into any folder, so each case runs as an ordinary user who owns its folder.
  constexpr uid_t kNobody = 65534;
  const bool root = ::geteuid() == 0;
  // The test's own folder is private to its maker; that user must still reach its case folder.
  if (root) {
    // Adds search permission for others on the test folder, so the unprivileged user can reach its
    // case folder inside it.
    fs::permissions(folder_.path(), fs::perms::others_exec, fs::perm_options::add);
  }
  int n = 0;
  for (const auto& c : cases) {
    // Numbered folders give each case its own store file.
    const fs::path folder = folder_.path() / std::to_string(++n);
    fs::create_directories(folder);
    if (root) {
      // The child runs as this user, so it owns its folder and the 0500 mode in the first case
      // really blocks its writes.
      ASSERT_EQ(::chown(folder.c_str(), kNobody, kNobody), 0);
    }
    const pid_t child = ::fork();
    if (child == 0) {
      // The group is set first because, after `setuid`, a process that is no longer root cannot
      // change its group. Exit 10 means the drop of privileges failed.
      if (root && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(10);
      std::optional<DefaultsStore> holder;
      DefaultsStore store = c.open(folder, holder);
      // The journal is cleared after the store opens, so only lines written by `save` are counted.
      tumarly::testing::clearJournal();
      Preferences p;
      p.script = Script::latin;
      const DefaultsStatus status = p.save(store);
      const std::vector<std::string> lines = tumarly::testing::journalMessages();
      for (const std::string& line : lines) std::cerr << "journal: " << line << '\n';
      if (status != c.expected) ::_exit(1);
      if (c.journalled == nullptr) ::_exit(lines.empty() ? 0 : 2);
      if (lines.size() != 1) ::_exit(3);
      // The journal line must name the script key in double quotes and contain the status wording
      // from the table.
      const bool named =
          lines[0].find(std::string("\"") + Keys::script + "\"") != std::string::npos &&
          lines[0].find(c.journalled) != std::string::npos;
      ::_exit(named ? 0 : 4);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ::chmod(folder.c_str(), 0700);
    // `WIFEXITED` separates a normal exit from a crash or signal; in that case the message shows
    // -1 as the exit code.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << c.why << ": 1 wrong status, 2 a line journalled, 3 not one line, 4 key or status "
        << "not named; exit " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  }
}

// The choices are the 11 plain keys f2 to f12, followed by the 11 Option keys optionF2 to
// optionF12. Raw values are case-sensitive, and f1 and f13 are refused. Hashing and equality use
// the raw value only: a record with "f8", number 0 and option true equals `f8()`.
TEST(DictationShortcut, TheTwentyTwoChoices) {
  const auto& choices = DictationShortcut::choices();
  ASSERT_EQ(choices.size(), 22u);
  EXPECT_EQ(choices.front().rawValue, "f2");
  EXPECT_EQ(choices[10].rawValue, "f12");
  EXPECT_EQ(choices[11].rawValue, "optionF2");
  EXPECT_EQ(choices.back().rawValue, "optionF12");
  const auto f5 = DictationShortcut::fromRawValue("optionF5");
  ASSERT_TRUE(f5.has_value());
  EXPECT_TRUE(f5->option);
  EXPECT_EQ(f5->number, 5);
  EXPECT_EQ(f5->title(), "Alt+F5");
  EXPECT_EQ(f5->keyCode(), 96);
  EXPECT_EQ(DictationShortcut::f8().title(), "F8");
  EXPECT_EQ(DictationShortcut::f8().keyCode(), 100);
  EXPECT_EQ(choices[0].keyCode(), 120);
  EXPECT_EQ(choices[10].keyCode(), 111);
  for (const char* refused : {"F8", "off", "f1", "f13", "optionf5", "", " f8"})
    EXPECT_FALSE(DictationShortcut::fromRawValue(refused).has_value()) << refused;
  EXPECT_EQ(std::hash<DictationShortcut>()(DictationShortcut{"f8", 0, true}),
            std::hash<DictationShortcut>()(DictationShortcut::f8()));
  EXPECT_EQ((DictationShortcut{"f8", 0, true}), DictationShortcut::f8()) << "raw value only";
}

// `DictationOutput::followInput` gives back the input script, and any fixed output replaces it.
// `acrossScriptsFlag` maps `allScripts` to 1 and `currentScript` to 0.
TEST(DictationOutputScript, FollowsOrFixesTheScript) {
  EXPECT_EQ(script(DictationOutput::followInput, Script::latin), Script::latin);
  EXPECT_EQ(script(DictationOutput::cyrillic, Script::latin), Script::cyrillic);
  EXPECT_EQ(script(DictationOutput::arabic, Script::latin), Script::arabic);
  EXPECT_EQ(script(DictationOutput::latin, Script::arabic), Script::latin);
  EXPECT_EQ(acrossScriptsFlag(LearningScope::allScripts), 1);
  EXPECT_EQ(acrossScriptsFlag(LearningScope::currentScript), 0);
}

}  // namespace
}  // namespace tumarly
