/*
 * Tests InputMenuActions against an in-memory defaults store: the menu it builds for a language,
 * with localized titles and which item is on, how choose and selectScript turn item keys into
 * stored Preferences, and which choices call the finish-composition callback. Each test writes
 * preferences through store, acts, and reads them back with Preferences::load, so the menu and the
 * store are checked against each other. The fixture's callback only counts its calls.
 */
#include "InputMenuActions.h"

#include <gtest/gtest.h>

#include "platform/defaults/DefaultsStore.h"

namespace tumarly {
namespace {

// "key=title" for every item, with "*" when it is on.
std::vector<std::string> rows(const platform::InputMenu& menu) {
  std::vector<std::string> out;
  for (const auto& item : menu.items)
    out.push_back(item.key + "=" + item.title + (item.on ? "*" : ""));
  return out;
}

struct InputMenuActionsTest : ::testing::Test {
  // Loads the current preferences first so that other fields keep their values, and only script
  // and literal change.
  void store(Script script, bool literal) {
    Preferences p = Preferences::load(defaults);
    p.script = script;
    p.literal = literal;
    p.save(defaults);
  }
  Preferences stored() const { return Preferences::load(defaults); }

  platform::DefaultsStore defaults = platform::DefaultsStore::inMemory();
  // Declared after defaults, so it is built after the store it is given.
  InputMenuActions actions{defaults};
  int finished = 0;
  InputMenuActions::FinishComposition finish = [this] { ++finished; };
};

TEST_F(InputMenuActionsTest, ItemsAndTitlesInEachLanguage) {
  // With nothing stored, script.1 is the one item on; the settings title stays the same in every
  // language.
  EXPECT_EQ(rows(actions.menu("en")),
            (std::vector<std::string>{"script.0=Xinjiang Kazakh", "script.1=Cyrillic*",
                                      "script.2=Latin draft", "literal=ABC", "separator=",
                                      "settings=Tumarly Settings…", "report=Report a Problem…"}));
  EXPECT_EQ(rows(actions.menu("zh-CN")),
            (std::vector<std::string>{
                "script.0=新疆哈萨克文", "script.1=西里尔文*", "script.2=拉丁草案", "literal=ABC",
                "separator=", "settings=Tumarly Settings…", "report=反馈问题…"}));
  EXPECT_EQ(rows(actions.menu("kk-KZ")),
            (std::vector<std::string>{"script.0=Шыңжаң қазақ жазуы", "script.1=Кирилл жазуы*",
                                      "script.2=Латын жобасы", "literal=ABC", "separator=",
                                      "settings=Tumarly Settings…", "report=Мәселені хабарлау…"}));
  EXPECT_EQ(actions.menu("en").title, "Tumarly");
}

TEST_F(InputMenuActionsTest, StatesFollowTheStoredPreferences) {
  const struct {
    Script script;
    bool literal;
    std::vector<bool> on;  // script 0, 1, 2, ABC
    const char* why;
  } cases[] = {
      {Script::arabic, false, {true, false, false, false}, "the stored script is on"},
      {Script::latin, false, {false, false, true, false}, "another script"},
      {Script::latin, true, {false, false, false, true}, "literal mode: no script is on"},
  };
  for (const auto& c : cases) {
    store(c.script, c.literal);
    const platform::InputMenu menu = actions.menu("en");
    // Indices 0 to 3 are the three scripts and ABC, in menu order.
    for (std::size_t i = 0; i < c.on.size(); ++i) EXPECT_EQ(menu.items[i].on, c.on[i]) << c.why;
  }
}

TEST_F(InputMenuActionsTest, ChoosingAScriptLeavesLiteralModeAndFinishesFirst) {
  store(Script::arabic, true);
  // Reads the store while the callback runs: literal still being true proves the composition ends
  // before the new choice is saved.
  InputMenuActions::FinishComposition checkFirst = [this] {
    ++finished;
    EXPECT_TRUE(stored().literal) << "the composition ends before the new choice is stored";
  };
  actions.choose("script.1", checkFirst);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(stored().script, Script::cyrillic);
  EXPECT_FALSE(stored().literal);
  EXPECT_EQ(rows(actions.menu("en"))[1], "script.1=Cyrillic*");
}

TEST_F(InputMenuActionsTest, LiteralModeStaysOnWhenChosenAgain) {
  // Choosing literal twice leaves it on rather than toggling it off, and each choice finishes the
  // composition, so finished reaches 2.
  actions.choose("literal", finish);
  actions.choose("literal", finish);
  EXPECT_TRUE(stored().literal);
  EXPECT_EQ(stored().script, Script::cyrillic) << "the script is kept for later";
  EXPECT_EQ(finished, 2);
}

TEST_F(InputMenuActionsTest, UnexpectedItemsDoNothing) {
  // Bad suffixes, an index past the three scripts, and the separator must neither finish the
  // composition nor change the stored script.
  for (const char* key :
       {"script.3", "script.", "script.x", "script.-1", "script.1x", "nonsense", "separator"}) {
    actions.choose(key, finish);
    EXPECT_EQ(finished, 0) << key;
  }
  // Out-of-range and empty script indices are ignored here too.
  actions.selectScript(std::nullopt, finish);
  actions.selectScript(7, finish);
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(stored().script, Script::cyrillic);
}

TEST_F(InputMenuActionsTest, SettingsFinishesTheCompositionAndReportDoesNot) {
  // Settings ends the composition, while report leaves the count at 1.
  actions.choose("settings", finish);
  EXPECT_EQ(finished, 1);
  actions.choose("report", finish);
  EXPECT_EQ(finished, 1);
}

}  // namespace
}  // namespace tumarly
