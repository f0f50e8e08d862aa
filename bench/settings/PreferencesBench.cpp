// Preferences::load runs on every key event, so it must stay cheap when nothing changed and
// when another process (the settings window) has just saved.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Settings/Preferences.h"

namespace {

namespace fs = std::filesystem;
using tumarly::Preferences;

// A store file in a private folder, removed at the end.
class StoreFolder {
 public:
  StoreFolder() {
    std::string pattern = (fs::temp_directory_path() / "tumarly-bench-XXXXXX").string();
    folder_ = ::mkdtemp(pattern.data());
  }
  ~StoreFolder() { fs::remove_all(folder_); }
  fs::path file() const { return folder_ / "kz.bench.sqlite3"; }

 private:
  fs::path folder_;
};

// Every one of the thirteen keys set, with custom layouts for two scripts.
Preferences FullRecord() {
  Preferences p;
  p.script = tumarly::Script::arabic;
  p.literal = true;
  for (const int script : {0, 1}) {
    p.keyboard.choices[script] = tumarly::DesktopKeyboardLayout::Choice::custom;
    p.keyboard.custom[script] = tumarly::DesktopKeyboardLayout::regionalLayouts()[script];
  }
  p.keyboard.choices[2] = tumarly::DesktopKeyboardLayout::Choice::regional;
  p.localLearning = false;
  p.learningScope = tumarly::LearningScope::allScripts;
  p.appearance = tumarly::AppearanceMode::dark;
  p.candidateFonts = {{"0", 3}, {"1", 6}, {"2", 7}};
  p.newWordThreshold = tumarly::NewWordThreshold::five;
  p.dictationEnabled = true;
  p.dictationShortcut = *tumarly::DictationShortcut::fromRawValue("optionF5");
  p.dictationModels = "/home/user/.local/share/tumarly/models";
  p.dictationPunctuation = false;
  p.dictationOutput = tumarly::DictationOutput::latin;
  return p;
}

void BM_PreferencesLoadUnchanged(benchmark::State& state) {
  StoreFolder folder;
  platform::DefaultsStore store(folder.file());
  FullRecord().save(store);
  for (auto _ : state) benchmark::DoNotOptimize(Preferences::load(store));
}
BENCHMARK(BM_PreferencesLoadUnchanged);

// As the program reads: the store learns of outside changes from its folder's reports, and with
// none arrived a load asks nothing of the file.
void BM_PreferencesLoadUnchangedWatched(benchmark::State& state) {
  StoreFolder folder;
  platform::DefaultsStore store(folder.file());
  FullRecord().save(store);
  if (!store.watchFolder()) {
    state.SkipWithError("the store's folder cannot be watched");
    return;
  }
  Preferences::load(store);
  for (auto _ : state) benchmark::DoNotOptimize(Preferences::load(store));
}
BENCHMARK(BM_PreferencesLoadUnchangedWatched);

// A child process saves one key on request; the time of the parent's next load counts.
void BM_PreferencesLoadAfterAnotherProcessWrote(benchmark::State& state) {
  StoreFolder folder;
  platform::DefaultsStore store(folder.file());
  FullRecord().save(store);
  int request[2];
  int done[2];
  if (::pipe(request) != 0 || ::pipe(done) != 0) std::abort();
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(request[1]);
    ::close(done[0]);
    platform::DefaultsStore writer(folder.file());
    char byte;
    std::int64_t n = 0;
    while (::read(request[0], &byte, 1) == 1) {
      writer.setInteger(Preferences::Keys::newWordThreshold, (++n % 2) ? 3 : 5);
      if (::write(done[1], &byte, 1) != 1) break;
    }
    ::_exit(0);
  }
  ::close(request[0]);
  ::close(done[1]);
  Preferences::load(store);
  for (auto _ : state) {
    char byte = 'w';
    if (::write(request[1], &byte, 1) != 1 || ::read(done[0], &byte, 1) != 1) std::abort();
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(Preferences::load(store));
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  ::close(request[1]);
  ::waitpid(child, nullptr, 0);
  ::close(done[0]);
}
BENCHMARK(BM_PreferencesLoadAfterAnotherProcessWrote)->UseManualTime();

void BM_PreferencesSave(benchmark::State& state) {
  StoreFolder folder;
  platform::DefaultsStore store(folder.file());
  Preferences p = FullRecord();
  std::int64_t n = 0;
  for (auto _ : state) {
    p.dictationOutput = static_cast<tumarly::DictationOutput>(++n % 4);
    p.save(store);
  }
}
BENCHMARK(BM_PreferencesSave);

}  // namespace
