/*
 * Checks SettingsModel directly, without widgets, over the fixture's in-memory store, fake
 * services, shipped language data and candidate lists. The model keeps its own Preferences copy
 * loaded at construction, writes back only the keys an edit changed, and writes nothing in
 * preview. The trial sample drives two outputs: suggestions for its last code, asked of the
 * candidate service, and a result that is the whole rendering, a confirmed candidate, or the text
 * as typed in literal mode. Further tests cover clearing learning, dictionary changes and how dark
 * mode follows the setting or the desktop.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <fstream>
#include <sstream>

#include "SettingsFixture.h"
#include "tumarly_testing/TempFolder.h"

namespace tumarly {
namespace {

using platform::DefaultsValue;

std::vector<std::string> words(const SettingsModel& model) {
  // A model without suggestions gives an empty word list.
  return model.suggestions() ? model.suggestions()->words() : std::vector<std::string>{};
}

std::vector<std::string> suggested(DesktopCandidates& candidates, const char* code, Script script,
                                   bool learning = true) {
  // Asks with learning on by default; no answer counts as an empty list.
  auto list = candidates.suggest(code, script, learning);
  return list ? list->words() : std::vector<std::string>{};
}

QString rendered(const QString& sample, Script script) {
  const ustin::LanguageData* data = testing::shippedLanguageData().data();
  // Renders through the shipped engine in UTF-32; if the language data failed to load the result
  // is an empty string.
  return data ? QString::fromStdU32String(data->engine.render(sample.toStdU32String(), script))
              : QString();
}

std::string fileBytes(const std::filesystem::path& file) {
  // Reads the whole file as raw bytes, so any write to the database file shows up as a difference.
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(SettingsModel, StartsWithTheStoredPreferencesAndQaz) {
  testing::ModelParts parts;
  // 0 is stored before the model exists and must load as Script::arabic.
  parts.store.setInteger(Preferences::Keys::script, 0);
  auto model = parts.model();
  EXPECT_EQ(model->preferences().script, Script::arabic);
  EXPECT_EQ(model->sample(), QStringLiteral("qaz"));
  EXPECT_FALSE(model->selectedSpelling());
  ASSERT_TRUE(testing::shippedLanguageData().data()) << "the shipped language data must load";
}

// Every edit writes its own key and no other, so what another writer stored under the other
// keys while the window was open stays.
TEST(SettingsModel, AChangeWritesOnlyTheKeysItChanged) {
  struct Row {
    const char* why;
    std::function<void(Preferences&)> edit;
    std::vector<std::string> written;
  };
  const std::vector<Row> rows = {
      {"appearance",
       [](Preferences& p) { p.appearance = AppearanceMode::dark; },
       {Preferences::Keys::appearance}},
      {"script and literal from the script row",
       [](Preferences& p) {
         p.script = Script::latin;
         // Literal is false by default, as the next row shows by writing its key when set to true,
         // so only the script key changes here.
         p.literal = false;
       },
       {Preferences::Keys::script}},
      {"literal", [](Preferences& p) { p.literal = true; }, {Preferences::Keys::literal}},
      {"a candidate font",
       [](Preferences& p) { p.candidateFonts["0"] = 3; },
       {Preferences::Keys::candidateFonts}},
      {"learning off",
       [](Preferences& p) { p.localLearning = false; },
       {Preferences::Keys::localLearning}},
      {"scope and threshold",
       [](Preferences& p) {
         p.learningScope = LearningScope::allScripts;
         p.newWordThreshold = NewWordThreshold::five;
       },
       {Preferences::Keys::learningScope, Preferences::Keys::newWordThreshold}},
      {"dictation fields",
       [](Preferences& p) {
         p.dictationEnabled = false;
         p.dictationShortcut = *DictationShortcut::fromRawValue("optionF5");
         p.dictationModels = "/models";
         p.dictationPunctuation = false;
         p.dictationOutput = DictationOutput::latin;
       },
       {Preferences::Keys::dictationEnabled, Preferences::Keys::dictationShortcut,
        Preferences::Keys::dictationModels, Preferences::Keys::dictationPunctuation,
        Preferences::Keys::dictationOutput}},
      {"an equal value writes nothing", [](Preferences&) {}, {}},
  };
  // Each row gets a new in-memory store, so the snapshot's keys are exactly those its one edit
  // wrote.
  for (const Row& row : rows) {
    testing::ModelParts parts;
    auto model = parts.model(false, false);
    model->editPreferences(row.edit);
    std::vector<std::string> keys = parts.store.snapshot().keys();
    std::vector<std::string> expected = row.written;
    // Both lists are sorted because only the set of keys matters, not the order the store reports
    // them in.
    std::sort(keys.begin(), keys.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(keys, expected) << row.why;
    EXPECT_EQ(model->lastSaveStatus(), platform::DefaultsStatus::ok) << row.why;
    // What was written reads back as the model's value.
    EXPECT_TRUE(Preferences::load(parts.store) == model->preferences()) << row.why;
  }
}

TEST(SettingsModel, AScriptChosenFromTheMenuSurvivesALaterChangeInTheWindow) {
  testing::ModelParts parts;
  // The model loads script 1, Cyrillic, and keeps that copy.
  parts.store.setInteger(Preferences::Keys::script, 1);
  auto model = parts.model(false, false);
  // The input menu, meanwhile: Latin, literal off.
  parts.store.setInteger(Preferences::Keys::script, 2);
  parts.store.setBoolean(Preferences::Keys::literal, false);
  // This edit changes only appearance, so only that key is written and the script and literal set
  // behind the model survive in the store.
  model->editPreferences([](Preferences& p) { p.appearance = AppearanceMode::dark; });
  const Preferences stored = Preferences::load(parts.store);
  EXPECT_EQ(stored.script, Script::latin);
  EXPECT_EQ(stored.appearance, AppearanceMode::dark);
  // The open window keeps its own copy, as before.
  EXPECT_EQ(model->preferences().script, Script::cyrillic);
}

TEST(SettingsModel, PreviewNeverWritesTheStore) {
  tumarly::testing::TempFolder folder;
  const auto file = folder.path() / "preview.sqlite3";
  {
    // The seeding store is destroyed at the end of its scope, so it is closed before the reference
    // bytes are read.
    platform::DefaultsStore seed(file);
    seed.setInteger(Preferences::Keys::script, 0);
  }
  const std::string before = fileBytes(file);
  {
    platform::DefaultsStore store(file);
    SettingsModel::Services services;
    services.preview = true;
    services.defaults = &store;
    // The model takes ownership of a candidate service built with no store behind it.
    services.ownDictionary = testing::shippedCandidates(nullptr);
    services.languageData = &testing::shippedLanguageData();
    testing::FakeUrlOpener urls;
    testing::FakeFileChooser files;
    testing::FakeClipboard clipboard;
    services.urlOpener = &urls;
    services.fileChooser = &files;
    services.clipboard = &clipboard;
    SettingsModel model(std::move(services));
    EXPECT_EQ(model.preferences().script, Script::arabic) << "the preview reads the store";
    // Each kind of call that writes outside preview runs here: a preference edit, a candidate
    // request, a confirmation and a learning reset.
    model.editPreferences([](Preferences& p) {
      p.appearance = AppearanceMode::dark;
      p.script = Script::latin;
    });
    model.refreshCandidates();
    model.confirmCandidate(0);
    model.clearLearning();
    EXPECT_EQ(model.preferences().script, Script::latin) << "the edit counts in the window";
  }
  // Compared after the model and store are destroyed, so nothing can be written after the check.
  EXPECT_EQ(fileBytes(file), before);
}

TEST(SettingsModel, TrialCandidatesFollowTheLastCode) {
  testing::ModelParts parts;
  auto model = parts.model();
  ASSERT_NE(model->dictionary(), nullptr);
  DesktopCandidates& candidates = *parts.candidates;
  struct Row {
    const char* sample;
    Script script;
    bool literal;
    bool expectList;
    const char* code;  // what the list must equal the service's answer for
    const char* why;
  };
  // Rows run in order on one model, each setting script and literal first. The code is the last
  // word after whitespace: "men qaz" asks for qaz, a trailing space or tab asks for nothing, and
  // literal mode never asks.
  const Row rows[] = {
      {"qaz", Script::cyrillic, false, true, "qaz", "the first code"},
      {"qaz", Script::arabic, false, true, "qaz", "in the Arabic-based script"},
      {"qaz", Script::latin, false, true, "qaz", "in Latin"},
      {"qaz ", Script::cyrillic, false, false, "", "a trailing space asks for nothing"},
      {"qaz\t", Script::cyrillic, false, false, "", "any whitespace at the end"},
      {"men qaz", Script::cyrillic, false, true, "qaz", "two codes: candidates of the second"},
      {"  kitap", Script::cyrillic, false, true, "kitap", "leading spaces are dropped"},
      {"", Script::cyrillic, false, true, "", "an empty text still asks, with an empty code"},
      {"qaz", Script::cyrillic, true, false, "", "literal mode asks for nothing"},
  };
  for (const Row& row : rows) {
    model->editPreferences([&row](Preferences& p) {
      p.script = row.script;
      p.literal = row.literal;
    });
    model->setSample(QString::fromUtf8(row.sample));
    model->refreshCandidates();
    if (!row.expectList) {
      EXPECT_EQ(model->suggestions(), nullptr) << row.why;
      continue;
    }
    // The model's list must match what the service returns for the expected code with learning on,
    // including when the service has nothing.
    const auto expected = candidates.suggest(row.code, row.script, true);
    ASSERT_EQ(model->suggestions() != nullptr, expected.has_value()) << row.why;
    if (expected) {
      EXPECT_EQ(words(*model), expected->words()) << row.why;
    }
  }
  // Guards the table: without words for qaz the rows above would only compare two absent answers.
  EXPECT_FALSE(suggested(candidates, "qaz", Script::cyrillic).empty())
      << "the shipped lists know qaz";
}

TEST(SettingsModel, TheOutputIsTheWholeRenderingTheChoiceOrTheTextAsTyped) {
  testing::ModelParts parts;
  auto model = parts.model();
  // Both codes are rendered together, while candidates come only for the last one.
  model->setSample(QStringLiteral("men qaz"));
  EXPECT_EQ(model->result(), rendered(QStringLiteral("men qaz"), Script::cyrillic))
      << "both codes are drawn";
  EXPECT_FALSE(model->result().isEmpty());

  ASSERT_GE(words(*model).size(), 1u);
  const QString third =
      QString::fromStdString(words(*model).at(std::min<std::size_t>(2, words(*model).size() - 1)));
  // min(2, n - 1) picks the third word, or the last when there are fewer; with two words it picks
  // index 1.
  model->confirmCandidate(int(std::min<std::size_t>(2, words(*model).size() - 1)));
  EXPECT_EQ(model->result(), third);
  // 99 and -1 both fall outside the list and leave the chosen spelling as it was.
  model->confirmCandidate(99);
  EXPECT_EQ(model->result(), third) << "a position outside the list changes nothing";
  model->confirmCandidate(-1);
  EXPECT_EQ(model->result(), third);

  model->setSample(QStringLiteral("men qazaq"));
  EXPECT_FALSE(model->selectedSpelling()) << "typing returns to the live rendering";
  EXPECT_EQ(model->result(), rendered(QStringLiteral("men qazaq"), Script::cyrillic));

  model->confirmCandidate(0);
  ASSERT_TRUE(model->selectedSpelling());
  model->editPreferences([](Preferences& p) { p.appearance = AppearanceMode::dark; });
  EXPECT_FALSE(model->selectedSpelling()) << "any preference change clears the choice";

  // Literal mode bypasses both the engine and the candidate service.
  model->editPreferences([](Preferences& p) { p.literal = true; });
  EXPECT_EQ(model->result(), QStringLiteral("men qazaq")) << "ABC shows the text unchanged";
  EXPECT_EQ(model->suggestions(), nullptr);
}

TEST(SettingsModel, TheTrialTeachesNothing) {
  testing::ModelParts parts;
  auto model = parts.model();
  const auto before = parts.candidates->suggest("qaz", Script::cyrillic, true);
  ASSERT_TRUE(before);
  // Six confirmations exceed both new-word thresholds the page offers, three and five uses, so any
  // learning from the trial would show.
  for (int i = 0; i < 6; ++i) {
    model->setSample(QStringLiteral("qaz"));
    model->confirmCandidate(int(before->words().size()) - 1);
    model->setSample(QStringLiteral("qa"));
  }
  // None of these history and typed-word keys may appear in the store.
  for (const std::string_view key : {kCandidateHistoryKey, kTypedWordsKey, kLegacyTypedWordsKey})
    EXPECT_FALSE(parts.store.snapshot().contains(key)) << key;
  const auto after = parts.candidates->suggest("qaz", Script::cyrillic, true);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->words(), before->words()) << "the ranking is as it was";
}

TEST(SettingsModel, ClearLearningForgetsAndRefreshes) {
  testing::ModelParts parts;
  auto model = parts.model();
  QSignalSpy refreshed(model.get(), &SettingsModel::suggestionsChanged);
  const auto revision = parts.candidates->learningRevision();
  // Clearing bumps the service's learning revision once and emits suggestionsChanged once so the
  // page redraws its list.
  model->clearLearning();
  EXPECT_EQ(parts.candidates->learningRevision(), revision + 1);
  EXPECT_EQ(refreshed.count(), 1);

  // A second model over the same parts, but with no dictionary.
  auto without = parts.model(false, false);
  QSignalSpy alone(without.get(), &SettingsModel::suggestionsChanged);
  without->clearLearning();
  EXPECT_EQ(alone.count(), 1) << "no candidate service: the button only refreshes";
  EXPECT_EQ(without->suggestions(), nullptr);
}

TEST(SettingsModel, TheDictionaryPageStartsTheTrialOver) {
  testing::ModelParts parts;
  auto model = parts.model();
  model->refreshCandidates();
  // A candidate is confirmed first so that the reset has something to undo.
  model->confirmCandidate(0);
  ASSERT_TRUE(model->selectedSpelling());
  // After dictionaryDidChange the choice is gone and a fresh suggestion list exists, as at the
  // trial's start.
  model->dictionaryDidChange();
  EXPECT_FALSE(model->selectedSpelling());
  EXPECT_NE(model->suggestions(), nullptr);
}

TEST(SettingsModel, DarkFollowsTheSettingOrTheDesktop) {
  struct Row {
    AppearanceMode mode;
    SystemAppearance desktop;
    bool dark;
  };
  // A fixed mode wins over the desktop and system mode copies it; the palette must agree with
  // dark() in every row.
  const Row rows[] = {
      {AppearanceMode::light, SystemAppearance::dark, false},
      {AppearanceMode::dark, SystemAppearance::light, true},
      {AppearanceMode::system, SystemAppearance::light, false},
      {AppearanceMode::system, SystemAppearance::dark, true},
  };
  for (const Row& row : rows) {
    testing::ModelParts parts;
    parts.desktop = row.desktop;
    auto model = parts.model(false, false);
    model->editPreferences([&row](Preferences& p) { p.appearance = row.mode; });
    EXPECT_EQ(model->dark(), row.dark) << rawValue(row.mode);
    EXPECT_EQ(model->appearance().palette,
              row.dark ? TumarlyDesktopPalette::dark : TumarlyDesktopPalette::light);
  }
}

TEST(SettingsModel, SystemAppearanceChangesLive) {
  testing::ModelParts parts;
  auto model = parts.model(false, false);
  QSignalSpy changed(model.get(), &SettingsModel::appearanceChanged);
  // The fixture's lambda returns parts.desktop, so changing it is enough; the model reacts when
  // systemAppearanceDidChange is called.
  parts.desktop = SystemAppearance::dark;
  model->systemAppearanceDidChange();
  EXPECT_EQ(changed.count(), 1);
  EXPECT_TRUE(model->dark());
  model->editPreferences([](Preferences& p) { p.appearance = AppearanceMode::light; });
  // Drops any signal the light edit emitted, so only the next desktop change is counted.
  changed.clear();
  model->systemAppearanceDidChange();
  EXPECT_EQ(changed.count(), 0) << "a fixed appearance ignores the desktop";
}

}  // namespace
}  // namespace tumarly
