// One key event through the input controller until its marked text is in the client and its
// candidates are in the view: the shipped word lists with learning, a defaults store file,
// in a learning client. Over the 1,000 codes the core's suggestion benchmark types.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>

#include <unistd.h>

#include "Candidates/DesktopCandidates.h"
#include "Controller/CandidateView.h"
#include "Controller/TumarlyInputController.h"
#include "KazakhBenchLexicon.h"
#include "platform/defaults/DefaultsStore.h"
#include "platform/input/ManualScheduler.h"
#include "platform/input/MemoryInputClient.h"
#include "ustin/LanguageData.h"
#include "ustin/LanguageDataHolder.h"

namespace {

namespace key = platform::key_code;

// Each timed pass types this many codes, and each code is 1 to kLongestQuery letters, so one pass
// times between 1,000 and 8,000 keys.
constexpr std::size_t kQueries = 1'000;
constexpr std::size_t kLongestQuery = 8;
// Commits typed before timing starts. When fewer codes than this are loaded, the warm-up goes
// round the list again through i % codes.size().
constexpr std::size_t kLearnedCommits = 300;

// The view as cheap as a view can be, so the figure is the controller's.
class CountingView final : public tumarly::CandidateView {
 public:
  // Only the word count and the number of layouts are kept. The layout count is reset before
  // timing and then divided by the keys timed for the "shown" counter.
  void layout(const tumarly::CandidateLayout& request) override {
    words = request.words.size();
    ++layouts;
  }
  void orderFront() override { visible = true; }
  void markRows(std::size_t) override {}
  void orderOut() override { visible = false; }
  bool isVisible() const override { return visible; }
  bool horizontal() const override { return false; }
  std::size_t count() const override { return words; }
  std::size_t words = 0;
  std::size_t layouts = 0;
  bool visible = false;
};

// The codes of SuggestBench: random prefixes of 1 to 8 letters of the benchmark words' codes.
std::vector<std::string> typedCodes() {
  // An empty result means the word list did not load, and the benchmark turns that into a skip
  // rather than a division by zero later.
  const auto words = bench_lexicon::LoadWords();
  std::vector<std::string> codes;
  if (!words) return codes;
  // Draws only from the first kLists * kListWords words, or from all of them if there are fewer.
  const std::size_t listed =
      std::min(words->size(), bench_lexicon::kLists * bench_lexicon::kListWords);
  // A fixed seed gives the same codes on every run. Each code uses two outputs in turn: one picks
  // the word, the next picks the length.
  std::mt19937 random(8);
  for (std::size_t i = 0; i < kQueries && listed > 0; ++i) {
    const std::string code = bench_lexicon::Utf8((*words)[random() % listed].code);
    // For example, a second draw of 13 gives 1 + 13 % 8 = 6 letters. substr stops at the code's
    // end, so a 4-letter code stays 4 letters long.
    codes.push_back(code.substr(0, 1 + random() % kLongestQuery));
  }
  return codes;
}

// A letter event has key code 0 and carries only its character, widened to one UTF-16 unit.
platform::KeyEvent letter(char typed) {
  platform::KeyEvent event;
  event.keyCode = 0;
  event.characters = std::u16string(1, static_cast<char16_t>(typed));
  return event;
}

platform::KeyEvent named(std::uint16_t code, char16_t typed) {
  platform::KeyEvent event;
  event.keyCode = code;
  event.characters = std::u16string(1, typed);
  return event;
}

void BM_KeyToMarkedTextAndCandidates(benchmark::State& state) {
  const std::vector<std::string> codes = typedCodes();
  if (codes.empty()) {
    state.SkipWithError("hunspell-kk is not installed (apt-get install hunspell-kk); skipped");
    return;
  }
  // The process id in the name keeps runs that happen at the same time from sharing one store
  // file.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tumarly-keystroke-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  {
    // The store, the controller and the view live in this block, so they are all destroyed before
    // remove_all deletes their folder.
    platform::DefaultsStore store(folder / "defaults.sqlite3");
    auto loaded =
        tumarly::DesktopCandidates::load(TUMARLY_SOURCE_DIR "/resources/Dictionary", &store);
    if (!loaded) {
      state.SkipWithError("the shipped word lists did not load");
      return;
    }
    const ustin::LanguageDataHolder language(
        [] { return ustin::LanguageData(std::filesystem::path(TUMARLY_USTIN_BUNDLE_DIR)); });
    platform::ManualScheduler scheduler;
    // This stays null until the controller calls makeCandidateView. That is why it is checked
    // before the reset and before the "shown" counter.
    CountingView* view = nullptr;
    tumarly::TumarlyInputController::Environment environment;
    environment.scheduler = &scheduler;
    environment.defaults = &store;
    environment.dictionary = loaded.value().get();
    environment.languageData = &language;
    environment.makeCandidateView = [&view] {
      auto made = std::make_unique<CountingView>();
      view = made.get();
      return std::unique_ptr<tumarly::CandidateView>(std::move(made));
    };
    environment.screens = [] {
      return std::vector<platform::Screen>{{{0, 0, 1920, 1080}, {0, 27, 1920, 1053}}};
    };
    tumarly::TumarlyInputController controller(std::move(environment));
    platform::MemoryInputClient client("gtk3-im:gedit");

    const platform::KeyEvent escape = named(key::escape, u'\x1b');
    const platform::KeyEvent space = named(key::space, u' ');
    // Together with space, this ends words in the warm-up: even commits use it, odd commits use
    // space.
    const platform::KeyEvent first = named(18, u'1');
    const auto typeCode = [&](const std::string& code) {
      for (char c : code) {
        const platform::KeyEvent event = letter(c);
        controller.handle(&event, client);
      }
    };
    // Learning as a user has it: confirmed candidates and words typed letter by letter.
    for (std::size_t i = 0; i < kLearnedCommits; ++i) {
      typeCode(codes[i % codes.size()]);
      controller.handle(i % 2 == 0 ? &first : &space, client);
      scheduler.runAll();
      // Clearing the client after 4,096 units stops the warm-up document from growing without
      // bound.
      if (client.document().size() > 4096) client.setDocument(u"");
    }

    // Layouts made during the warm-up are dropped, so "shown" counts only timed keys.
    if (view != nullptr) view->layouts = 0;
    std::vector<double> micros;
    for (auto _ : state) {
      for (const std::string& code : codes) {
        for (char c : code) {
          const platform::KeyEvent event = letter(c);
          // The timed span covers the key and the scheduled work it queued. The push_back comes
          // after the second clock read, so it is not timed.
          const auto start = std::chrono::steady_clock::now();
          controller.handle(&event, client);
          scheduler.runAll();  // the 40 ms display, at once
          micros.push_back(
              std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                  .count());
        }
        benchmark::DoNotOptimize(view);
        // After its letters, each code ends with two escapes, the queued work run, and the
        // document cleared. Every code therefore starts from an empty client.
        controller.handle(&escape, client);
        controller.handle(&escape, client);
        scheduler.runAll();
        client.setDocument(u"");
      }
    }
    // micros collects keys across all three passes. For 13,500 keys, the median is index 6,750 and
    // p99 is index 13,365.
    std::sort(micros.begin(), micros.end());
    // Keys that ended with candidates laid out in the view, per key timed.
    state.counters["shown"] = view == nullptr ? 0.0 : double(view->layouts) / double(micros.size());
    state.counters["keys"] = static_cast<double>(micros.size());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
    state.counters["max_us"] = micros.back();
  }
  std::filesystem::remove_all(folder);
}
// Three passes of the whole code list, a fixed amount of work per run.
BENCHMARK(BM_KeyToMarkedTextAndCandidates)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
