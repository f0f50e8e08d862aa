// tumarly_suggest with learning on the benchmark lexicon (4 × 10,000 built-in words, 2,000
// personal words, 256 usage rows, 512 typed words): per-call median and 99th percentile.
#include <algorithm>
#include <chrono>

#include "BenchHandle.h"
#include "flat/LexiconHandle.h"
#include "suggestion/InputLexicon.h"

namespace {

// Each iteration of BM_SuggestWithLearning runs every drawn code, so one iteration is 1,000 calls.
constexpr std::size_t kQueries = 1'000;
// Prefix lengths come from 1 + random() % 8, which gives 1 to 8; substr keeps a code whole when it
// is shorter than the length drawn.
constexpr std::size_t kLongestQuery = 8;

struct Setup {
  TumarlyLexicon* lexicon = nullptr;
  std::vector<std::string> codes;    // 1 to 8 letters, from real words
  std::vector<std::string> letters;  // every 1-letter prefix there is
};

const Setup& Shared() {
  // Built once on first use, outside any timing. The fixed seed 8 makes every run query the same
  // codes. Without texts, the setup keeps a null lexicon and empty lists.
  static const Setup setup = [] {
    Setup s;
    const bench_lexicon::Texts* texts = bench_lexicon::SharedTexts();
    if (texts == nullptr) return s;
    s.lexicon = bench_lexicon::LearnedHandle(*texts);
    std::mt19937 random(8);
    std::set<std::string> letters;
    for (std::size_t i = 0; i < kQueries; ++i) {
      const std::string& code = texts->codes[random() % texts->codes.size()];
      s.codes.push_back(code.substr(0, 1 + random() % kLongestQuery));
    }
    // The set drops duplicate first letters and sorts them; substr(0, 1) takes one byte of each
    // code.
    for (const std::string& code : texts->codes) letters.insert(code.substr(0, 1));
    s.letters.assign(letters.begin(), letters.end());
    return s;
  }();
  return setup;
}

// Sorts the per-call times and reads positions from them: with 1,000 samples the median is index
// 500, p99 index 990 and the maximum the last. It expects at least one sample.
void Report(benchmark::State& state, std::vector<double>& micros) {
  std::sort(micros.begin(), micros.end());
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[micros.size() * 99 / 100];
  state.counters["max_us"] = micros.back();
}

void RunQueries(benchmark::State& state, const std::vector<std::string>& codes) {
  const Setup& setup = Shared();
  // The benchmark's argument, 0 to 2 from DenseRange, is passed as the script of every call.
  const int script = static_cast<int>(state.range(0));
  std::vector<double> micros;
  for (auto _ : state) {
    for (const std::string& code : codes) {
      const auto start = std::chrono::steady_clock::now();
      // The measured span covers the call, the count and the list's destruction.
      TumarlySuggestions* list = tumarly_suggest(setup.lexicon, code.c_str(), script, 1);
      benchmark::DoNotOptimize(tumarly_suggestions_count(list));
      tumarly_suggestions_destroy(list);
      micros.push_back(
          std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
              .count());
    }
  }
  // Counts single calls across all iterations, so the reported rate is per suggestion.
  state.SetItemsProcessed(static_cast<std::int64_t>(micros.size()));
  Report(state, micros);
}

void BM_SuggestWithLearning(benchmark::State& state) {
  if (bench_lexicon::SkipWithoutWords(state)) return;
  RunQueries(state, Shared().codes);
}
BENCHMARK(BM_SuggestWithLearning)
    ->ArgName("script")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMicrosecond);

void BM_SuggestOneLetter(benchmark::State& state) {
  if (bench_lexicon::SkipWithoutWords(state)) return;
  RunQueries(state, Shared().letters);
}
BENCHMARK(BM_SuggestOneLetter)->ArgName("script")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// The same codes through the plain pass that ranks every entry of the prefix, for scale.
void BM_PlainPassWithLearning(benchmark::State& state) {
  if (bench_lexicon::SkipWithoutWords(state)) return;
  const Setup& setup = Shared();
  const desktop_core::InputLexicon& index = setup.lexicon->index;
  const auto& learning = setup.lexicon->learning.Learning();
  // The learning data and today's date are fetched once, so each timed span holds only the ranked
  // pass.
  const std::uint32_t today = setup.lexicon->clock.Today();
  std::vector<double> micros;
  for (auto _ : state) {
    for (const std::string& code : setup.codes) {
      // Each byte becomes one UTF-16 unit, matching the code's text only where it is ASCII; this
      // is done before the clock starts.
      const std::u16string wide(code.begin(), code.end());
      const auto start = std::chrono::steady_clock::now();
      // The script is fixed to Cyrillic here, unlike the script argument used in RunQueries.
      benchmark::DoNotOptimize(
          index.Dictionary().SuggestWithOrder(wide, 5, desktop_core::Script::cyrillic, false,
                                              &learning, today, index.Order(), u"", nullptr));
      micros.push_back(
          std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
              .count());
    }
  }
  Report(state, micros);
}
BENCHMARK(BM_PlainPassWithLearning)->Unit(benchmark::kMicrosecond);

}  // namespace
