#pragma once
// The editors over the real candidate service on a real store file, a personal dictionary of
// real words in all three scripts, and a file chooser answered by the test.

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "CandidatesTesting/CandidatesFixture.h"
#include "SettingsEditors/DictionarySettingsView.h"
#include "SettingsEditors/DictionaryWordList.h"
#include "SettingsWindowTesting/FakeClipboard.h"
#include "SettingsWindowTesting/FakeFileChooser.h"

namespace tumarly::testing {

// Built-in words, their Cyrillic spelling converted by the service into the other two scripts.
inline std::vector<DictionaryWord> threeScriptWords(DesktopCandidates& service, std::size_t count) {
  std::vector<DictionaryWord> words;
  const auto [builtIn, total] = service.words("", false, count * 2);
  for (const DictionaryWord& source : builtIn) {
    if (words.size() == count) break;
    const auto arabic = service.convert(source.cyrillic, Script::cyrillic, Script::arabic);
    const auto latin = service.convert(source.cyrillic, Script::cyrillic, Script::latin);
    if (!arabic || !latin || arabic->text.empty() || latin->text.empty()) continue;
    DictionaryWord word = source;
    word.arabic = arabic->text;
    word.latin = latin->text;
    word.status = "user";
    word.source = "Personal";
    word.priority = static_cast<std::int64_t>(words.size() % 7);
    word.pinned = words.size() % 11 == 0;
    words.push_back(word);
  }
  return words;
}

class EditorsTest : public CandidatesTest {
 protected:
  // Stores the personal words as the service would, then starts the service on them.
  DesktopCandidates& startWith(const std::string& personalText) {
    EXPECT_EQ(store().setData(kPersonalDictionaryKey, personalText), platform::DefaultsStatus::ok);
    return restart();
  }
  DesktopCandidates& startWithWords(std::size_t count) {
    DesktopCandidates& first = start();
    return startWith(DictionaryWord::serialize(threeScriptWords(first, count)));
  }

  std::unique_ptr<DictionarySettingsView> page(
      DesktopCandidates& service,
      DictationCopy::Language language = DictationCopy::Language::english) {
    auto view = std::make_unique<DictionarySettingsView>(
        service, [this] { ++changes_; }, files_, LocalText(language), nullptr);
    view->resize(706, 900);
    return view;
  }

  // Clicks a drawn button of a row.
  static void clickRow(DictionarySettingsView& view, int row,
                       DictionaryWordDelegate::Action action) {
    const QRect rect = view.list()->visualRect(view.list()->model()->index(row, 0));
    for (const auto& [a, box] : view.delegate()->buttons(rect)) {
      if (a == action) QTest::mouseClick(view.list()->viewport(), Qt::LeftButton, {}, box.center());
    }
  }

  std::filesystem::path file(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = folder() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static std::string read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // The next chooser's answer: a path, or nothing for a cancelled panel.
  void answer(const std::optional<std::filesystem::path>& path) {
    files_.answers.push_back(path ? std::optional<QString>(QString::fromStdString(path->string()))
                                  : std::nullopt);
  }
  QString proposedName() const {
    return files_.asked.empty() ? QString() : files_.asked.back().request.suggestedName;
  }

  FakeFileChooser files_;
  FakeClipboard clipboard_;
  int changes_ = 0;
};

}  // namespace tumarly::testing
