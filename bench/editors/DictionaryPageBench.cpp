// The Dictionary and Text Conversion pages' work, which runs on the engine's thread and so
// stalls typing everywhere while it runs: a search per keystroke over the whole built-in list
// with its visible rows drawn, a 1 MiB import of 2,000 words into a real store file, and a
// conversion of 16,384 UTF-16 units.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Candidates/DesktopCandidates.h"
#include "SettingsEditors/DictionaryImportFile.h"
#include "SettingsEditors/DictionarySettingsView.h"
#include "SettingsEditors/TextConverterView.h"
#include "SettingsWindow/FileChooser.h"
#include "platform/defaults/DefaultsStore.h"

namespace {

using tumarly::DesktopCandidates;

std::filesystem::path dictionary() {
  return std::filesystem::path(TUMARLY_SHARE_DIR) / tumarly::kDictionaryFolder;
}

QApplication& application() {
  static int argc = 1;
  static char name[] = "DictionaryPageBench";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(argc, argv);
  return app;
}

// A fresh folder with a store file, removed at the end.
class Folder {
 public:
  Folder()
      : path_(std::filesystem::temp_directory_path() /
              ("tumarly-editors-bench-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~Folder() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// No panel is opened while searching.
class NoFiles final : public tumarly::FileChooser {
 public:
  void chooseFileToSave(QWidget*, const Request&, Done done) override { done({}); }
  void chooseFileToOpen(QWidget*, const Request&, Done done) override { done({}); }
  void chooseFolder(QWidget*, const Request&, Done done) override { done({}); }
};

// One keystroke: the query changes, the page searches and rebuilds its rows, and the rows
// are drawn. Argument: the query's length; 0 stands for a query that matches nothing.
void BM_SearchPerKeystroke(benchmark::State& state) {
  application();
  auto loaded = DesktopCandidates::load(dictionary(), nullptr);
  if (!loaded) {
    state.SkipWithError("the shipped lists did not load");
    return;
  }
  NoFiles files;
  tumarly::DictionarySettingsView view(*loaded.value(), {}, files, tumarly::LocalText(), nullptr);
  view.resize(686, 900);
  view.setScope(tumarly::DictionarySettingsView::Scope::bundled);

  const auto [all, total] = loaded.value()->words("", false, 100'000);
  std::mt19937 random(26);
  std::vector<QString> queries;
  const auto length = static_cast<std::size_t>(state.range(0));
  for (int i = 0; i < 64; ++i) {
    if (length == 0) {
      queries.push_back(QStringLiteral("qqx%1").arg(i));
      continue;
    }
    const std::string& code = all[random() % all.size()].code;
    queries.push_back(QString::fromStdString(code.substr(0, std::min(length, code.size()))));
  }
  QImage rows(686, 1400, QImage::Format_ARGB32_Premultiplied);
  std::size_t i = 0;
  for (auto _ : state) {
    // Two different queries in a row, so that every keystroke searches.
    const QString& query = queries[i % queries.size()];
    view.setQuery(i % 2 == 0 ? query : query + QStringLiteral(" "));
    ++i;
    QPainter painter(&rows);
    view.list()->viewport()->render(&painter);
    benchmark::DoNotOptimize(view.total());
  }
  state.counters["built_in_words"] = static_cast<double>(total);
  state.counters["matches_last"] = static_cast<double>(view.total());
}
BENCHMARK(BM_SearchPerKeystroke)->Arg(1)->Arg(2)->Arg(3)->Arg(0)->Unit(benchmark::kMillisecond);

// 2,000 words in just under 1 MiB, every field within the core's limits.
std::string importFile() {
  std::string text(tumarly::DictionaryWord::kHeader);
  const std::size_t perLine = (tumarly::kDictionaryTextMaxBytes - text.size()) / 2'000;
  for (int n = 0; n < 2'000; ++n) {
    std::string code;
    for (int v = n + 26 * 26; v > 0; v /= 26) code += static_cast<char>('a' + v % 26);
    std::string cyrillic, arabic, latin;
    while (cyrillic.size() < 140) cyrillic += "сөз тіркес ";
    while (arabic.size() < 140) arabic += "ءسوز تىركەس ";
    while (latin.size() < 100) latin += "söz tirkes ";
    std::string line = code + "\t" + arabic + "\t" + cyrillic + "\t" + latin + "\tuser\t";
    const std::size_t tail = std::string("\t0\t0\n").size();
    line += std::string(perLine - line.size() - tail, 'p');
    line += "\t0\t0\n";
    text += line;
  }
  return text;
}

void BM_Import1MiB(benchmark::State& state) {
  const Folder folder;
  const std::filesystem::path file = folder.path() / "words.tsv";
  const std::string text = importFile();
  std::ofstream(file, std::ios::binary) << text;
  platform::DefaultsStore store(folder.path() / "defaults.sqlite3");
  auto loaded = DesktopCandidates::load(dictionary(), &store);
  if (!loaded) {
    state.SkipWithError("the shipped lists did not load");
    return;
  }
  for (auto _ : state) {
    const tumarly::DictionaryImportFile read = tumarly::DictionaryImportFile::read(file);
    if (read.status != tumarly::DictionaryImportFile::Status::read ||
        !loaded.value()->importPersonalWords(read.bytes)) {
      state.SkipWithError("the import was refused");
      return;
    }
  }
  state.counters["bytes"] = static_cast<double>(text.size());
  state.counters["words"] = static_cast<double>(loaded.value()->words("", true, 1).second);
}
BENCHMARK(BM_Import1MiB)->Unit(benchmark::kMillisecond)->Iterations(10);

// A real passage repeated to the page's limit, converted from Cyrillic into the argument's
// script (0 Arabic-based, 2 Latin).
void BM_Convert16384Units(benchmark::State& state) {
  auto loaded = DesktopCandidates::load(dictionary(), nullptr);
  if (!loaded) {
    state.SkipWithError("the shipped lists did not load");
    return;
  }
  const QString sentence = QString::fromUtf8(
      "Қазақ тілі – түркі тілдерінің бірі. Біз бүгін мектепке бардық, ал ертең кітапханаға "
      "барамыз. ");
  QString passage;
  while (passage.size() + sentence.size() <= tumarly::TextConverterView::kMaxOriginalUnits) {
    passage += sentence;
  }
  passage += QString(tumarly::TextConverterView::kMaxOriginalUnits - passage.size(), u'а');
  const std::string text = passage.toStdString();
  const auto target = static_cast<tumarly::Script>(state.range(0));
  std::int64_t issues = 0;
  for (auto _ : state) {
    auto converted = loaded.value()->convert(text, tumarly::Script::cyrillic, target);
    if (!converted) {
      state.SkipWithError("the conversion failed");
      return;
    }
    issues = converted->issueCount;
  }
  state.counters["units"] = static_cast<double>(passage.size());
  state.counters["ambiguous"] = static_cast<double>(issues);
}
BENCHMARK(BM_Convert16384Units)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
