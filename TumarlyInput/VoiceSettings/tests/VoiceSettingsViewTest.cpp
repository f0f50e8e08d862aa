/*
 * Drives VoiceSettingsView through the VoicePage fixture. It checks how the models row, its
 * buttons and the note depend on the worker, the built-in bundle and the stored folder. It also
 * checks that choosing a folder is stored only when every model file opens, and that each control
 * writes its preference. Folders are filled with fillModelFolder, and the stored folder goes into
 * the in-memory store before make(), because the view reads it when built. Answers to the file
 * chooser are queued before the click that asks for them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "VoiceFixture.h"

namespace tumarly {
namespace {

using testing::Folder;
using testing::VoicePage;

struct ModelsCase {
  bool worker;
  bool builtIn;
  // The chosen folder's contents; none: no folder chosen.
  std::optional<Folder> chosen;
  // The expected text of the models status label.
  const char* status;
  bool chooseShown;
  bool useBuiltInShown;
  // Compared as a prefix, because the rest of the note varies.
  const char* noteStart;
  const char* why;
};

TEST(VoiceSettingsView, TheModelsRowAndTheNoteFollowTheWorkerTheBundleAndTheChosenFolder) {
  qputenv("LANGUAGE", "en");
  // For example, with the worker and the bundle, a stored folder missing its last file falls back
  // to "Built-in models ready". The use-built-in button still shows, because the folder is still
  // stored. Without the bundle, a complete folder hides that button, since there is nothing to
  // return to.
  const ModelsCase cases[] = {
      {false, true, std::nullopt, "Unavailable", false, false,
       "This build does not include the local speech engine.", "no worker: nothing can run"},
      {false, true, Folder::complete, "Unavailable", false, true, "This build does not include",
       "no worker, a folder stored: it can still be forgotten"},
      {true, true, std::nullopt, "Built-in models ready", true, false, "Up to six minutes",
       "the bundle's models"},
      {true, true, Folder::complete, "Ready", true, true, "Up to six minutes",
       "the user's own folder"},
      {true, true, Folder::missingLast, "Built-in models ready", true, true, "Up to six minutes",
       "a chosen folder that lost a file falls back to the bundle's"},
      {true, false, std::nullopt, "Unavailable", true, false, "Choose the folder containing",
       "no models anywhere"},
      {true, false, Folder::complete, "Ready", true, false, "Up to six minutes",
       "nothing built in to return to"},
  };
  for (const ModelsCase& c : cases) {
    VoicePage page;
    page.worker = c.worker;
    page.builtIn = c.builtIn;
    // Stays empty and unstored when the case chooses no folder.
    std::string chosen;
    if (c.chosen) {
      testing::fillModelFolder(page.userFolder("mine"), *c.chosen);
      chosen = page.userFolder("mine").string();
      page.store.setString(Preferences::Keys::dictationModels, chosen);
    }
    auto view = page.make();
    EXPECT_EQ(view->modelsStatus()->text(), QString::fromUtf8(c.status)) << c.why;
    EXPECT_EQ(!view->chooseFolderButton()->isHidden(), c.chooseShown) << c.why;
    EXPECT_EQ(!view->useBuiltInButton()->isHidden(), c.useBuiltInShown) << c.why;
    EXPECT_TRUE(view->note()->text().startsWith(QString::fromUtf8(c.noteStart)))
        << c.why << ": " << view->note()->text().toStdString();
    // The whole dictation group is disabled exactly when there is no worker.
    EXPECT_EQ(view->dictationGroup()->isEnabled(), c.worker) << c.why;
  }
}

TEST(VoiceSettingsView, TheNoteNamesTheFilesThisBuildsWorkerReads) {
  qputenv("LANGUAGE", "en");
  VoicePage page;
  // With no bundle and no folder the note lists the required files, so each name from filenames()
  // must appear in it.
  page.builtIn = false;
  auto view = page.make();
  for (const std::string& name : DictationModels::filenames())
    EXPECT_TRUE(view->note()->text().contains(QString::fromStdString(name))) << name;
}

struct ChooseCase {
  // Empty means the chooser was cancelled.
  std::optional<Folder> contents;  // none: the chooser was cancelled
  bool stored;
  bool alert;
  const char* why;
};

TEST(VoiceSettingsView, AChosenFolderIsStoredOnlyWhenEveryModelFileOpens) {
  qputenv("LANGUAGE", "en");
  const ChooseCase cases[] = {
      {Folder::complete, true, false, "every file opens"},
      {Folder::missingLast, false, true, "a file is missing"},
      {Folder::lastIsFifo, false, true, "a pipe in place of a file must not hang the program"},
      {Folder::empty, false, true, "an empty folder"},
      {std::nullopt, false, false, "cancelled"},
  };
  for (const ChooseCase& c : cases) {
    VoicePage page;
    // A complete folder is stored first, so each case shows whether the choice replaced it or left
    // it in place.
    const std::string earlier = page.userFolder("earlier").string();
    testing::fillModelFolder(earlier, Folder::complete);
    page.store.setString(Preferences::Keys::dictationModels, earlier);
    auto view = page.make();
    const std::string chosen = page.userFolder("chosen").string();
    if (c.contents) testing::fillModelFolder(chosen, *c.contents);
    // Queued before the click; an empty optional makes the fake chooser act as if it was
    // cancelled.
    page.files.answers.push_back(c.contents ? std::optional<QString>(QString::fromStdString(chosen))
                                            : std::nullopt);
    // Opens the chooser and checks the answer. The FIFO case passes only if this click returns.
    view->chooseFolderButton()->click();
    ASSERT_EQ(page.files.asked.size(), 1u) << c.why;
    EXPECT_EQ(page.files.asked[0].kind, testing::FakeFileChooser::Kind::folder) << c.why;
    EXPECT_EQ(page.files.asked[0].request.folder, QString::fromStdString(earlier))
        << "the chooser starts in the stored folder: " << c.why;
    // value_or("") lets an absent key compare as empty.
    const std::string stored = page.store.string(Preferences::Keys::dictationModels).value_or("");
    // Only the complete folder replaces the earlier one; every failure and the cancel keep it.
    EXPECT_EQ(stored, c.stored ? chosen : earlier) << c.why;
    // The model's preferences must agree with the store.
    EXPECT_EQ(page.model->preferences().dictationModels, stored) << c.why;
    // Every failed check shows an alert; a cancel shows none.
    ASSERT_EQ(view->alert() != nullptr, c.alert) << c.why;
    if (c.alert) {
      EXPECT_EQ(view->alert()->windowTitle(), QStringLiteral("Cannot open speech models")) << c.why;
      EXPECT_TRUE(view->alert()->informativeText().startsWith("Choose the folder containing"))
          << c.why;
      view->alert()->close();
    }
  }
}

TEST(VoiceSettingsView, UseBuiltInModelsForgetsTheFolderAndTheStatusReturns) {
  qputenv("LANGUAGE", "en");
  VoicePage page;
  testing::fillModelFolder(page.userFolder("mine"), Folder::complete);
  page.store.setString(Preferences::Keys::dictationModels, page.userFolder("mine").string());
  auto view = page.make();
  ASSERT_EQ(view->modelsStatus()->text(), "Ready");
  view->useBuiltInButton()->click();
  // value_or("?") tells an absent key from an empty one: forgetting must store an empty string,
  // not remove the key.
  EXPECT_EQ(page.store.string(Preferences::Keys::dictationModels).value_or("?"), "");
  EXPECT_EQ(view->modelsStatus()->text(), "Built-in models ready");
  // With nothing stored, there is no folder to forget, so the button hides.
  EXPECT_TRUE(view->useBuiltInButton()->isHidden());
}

TEST(VoiceSettingsView, AFolderThatBecomesUnreadableIsSeenWhenTheWindowComesBack) {
  qputenv("LANGUAGE", "en");
  VoicePage page;
  testing::fillModelFolder(page.userFolder("mine"), Folder::complete);
  page.store.setString(Preferences::Keys::dictationModels, page.userFolder("mine").string());
  QWidget window;
  auto view = page.make();
  view->setParent(&window);
  window.show();
  ASSERT_EQ(view->modelsStatus()->text(), "Ready");
  // Removed while the view is shown; the status changes only once the window is activated again.
  std::filesystem::remove(page.userFolder("mine") / DictationModels::filenames().back());
  QEvent activate(QEvent::WindowActivate);
  QApplication::sendEvent(&window, &activate);
  EXPECT_EQ(view->modelsStatus()->text(), "Built-in models ready");
  view->setParent(nullptr);
}

// Each control is driven and then read back through the store or the model's preferences.
TEST(VoiceSettingsView, EveryControlWritesItsPreference) {
  qputenv("LANGUAGE", "en");
  VoicePage page;
  auto view = page.make();
  // 22 shortcuts, by title, stored by raw value.
  ASSERT_EQ(view->shortcutPicker()->count(), 22);
  const int altF5 = view->shortcutPicker()->findText("Alt+F5");
  ASSERT_GE(altF5, 0);
  view->shortcutPicker()->setCurrentIndex(altF5);
  // setCurrentIndex does not emit activated, so the test emits it as a user's choice would.
  Q_EMIT view->shortcutPicker()->activated(altF5);
  // The picker shows a title, but the store keeps the shortcut's raw value.
  EXPECT_EQ(page.store.string(Preferences::Keys::dictationShortcut).value_or(""), "optionF5");

  ASSERT_EQ(view->outputPicker()->count(), 4);
  view->outputPicker()->setCurrentIndex(2);
  Q_EMIT view->outputPicker()->activated(2);
  EXPECT_EQ(page.model->preferences().dictationOutput, DictationOutput::arabic)
      << "the order is follow, Cyrillic, Arabic-based, Latin";

  // Clicking turns dictation off, which shows that it starts enabled.
  view->enableSwitch()->click();
  EXPECT_FALSE(page.model->preferences().dictationEnabled);
  EXPECT_FALSE(view->enableSwitch()->isChecked());

  // Alt+F2 and Alt+F4 stay in the list, with a word about the desktop under it.
  EXPECT_GE(view->shortcutPicker()->findText("Alt+F2"), 0);
  EXPECT_GE(view->shortcutPicker()->findText("Alt+F4"), 0);
  EXPECT_TRUE(view->desktopKeysNote()->text().contains("Alt+F2"));
  EXPECT_TRUE(view->desktopKeysNote()->text().contains("Alt+F4"));
}

TEST(VoiceSettingsView, WithoutAPunctuationModelTheSwitchIsGreyAndKeepsTheStoredValue) {
  qputenv("LANGUAGE", "en");
  // Runs with both stored values, so that keeping the value cannot pass by luck.
  for (bool stored : {true, false}) {
    VoicePage page;
    page.store.setBoolean(Preferences::Keys::dictationPunctuation, stored);
    auto view = page.make();
    EXPECT_FALSE(view->punctuationSwitch()->isEnabled());
    EXPECT_EQ(view->punctuationSwitch()->isChecked(), stored);
    // A click on a disabled button does nothing, so the stored value must stay as it was.
    view->punctuationSwitch()->click();
    EXPECT_EQ(page.store.boolean(Preferences::Keys::dictationPunctuation), stored);
  }
}

TEST(VoiceSettingsView, TheLimitNoteSpeaksOfThisComputerInEveryLanguage) {
  struct Row {
    const char* language;
    const char* expected;
  } rows[] = {
      {"en", "Up to six minutes per recording. Audio is processed on this computer."},
      {"zh_CN", "单次最多录音六分钟，音频在这台电脑上处理。"},
      {"kk_KZ", "Әр жазба алты минутқа дейін. Дыбыс осы компьютерде өңделеді."},
  };
  // With the worker and the bundle, the note is only the limit sentence, so it is compared in
  // full.
  for (const Row& row : rows) {
    qputenv("LANGUAGE", row.language);
    VoicePage page;
    auto view = page.make();
    EXPECT_EQ(view->note()->text(), QString::fromUtf8(row.expected)) << row.language;
  }
  // Restores English for the tests that run afterwards in the same process.
  qputenv("LANGUAGE", "en");
}

}  // namespace
}  // namespace tumarly
