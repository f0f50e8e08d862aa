// DesktopCandidates::suggest with learning on the shipped lists, 2,000 personal words, a full
// usage history and 512 typed words, beside tumarly_suggest on a core handle in the same state.
#include <algorithm>
#include <chrono>

#include "StoredState.h"

namespace {

// Each benchmark iteration times this many codes on both sides, so the sample vectors grow by
// 1,000 entries per iteration.
constexpr std::size_t kQueries = 1'000;
// Typed prefixes are 1 to 8 bytes long (1 + random() % 8); a code shorter than the drawn length is
// taken whole, because substr clamps.
constexpr std::size_t kLongestQuery = 8;

double micros(std::chrono::steady_clock::duration elapsed) {
  return std::chrono::duration<double, std::micro>(elapsed).count();
}

// Sorts the samples in place and reads the entries at index size/2 and size*99/100; with 3,000
// samples these are entries 1,500 and 2,970.
void report(benchmark::State& state, const std::string& name, std::vector<double>& values) {
  std::sort(values.begin(), values.end());
  state.counters[name + "_median_us"] = values[values.size() / 2];
  state.counters[name + "_p99_us"] = values[values.size() * 99 / 100];
}

void BM_SuggestWithLearning(benchmark::State& state) {
  // Both sides start from the same state: the service restores it from the store file that
  // StoreFile wrote, and the core handle gets the same texts directly below.
  const bench_candidates::State& stored = bench_candidates::sharedState();
  const bench_candidates::StoreFile file;
  platform::DefaultsStore store(file.file());
  auto candidates = tumarly::DesktopCandidates::load(bench_candidates::dictionary(), &store);
  if (!candidates) {
    state.SkipWithError("the shipped lists did not load");
    return;
  }
  TumarlyLexicon* core = bench_candidates::shippedHandle();
  tumarly_lexicon_set_personal(core, stored.personal.c_str());
  tumarly_history_load(core, reinterpret_cast<const unsigned char*>(stored.history.data()),
                       stored.history.size());
  tumarly_load_typed_words(core, stored.typed.c_str());

  // The seed is fixed, so each of the three script runs types the same 1,000 prefixes.
  std::mt19937 random(8);
  std::vector<std::string> codes;
  for (std::size_t i = 0; i < kQueries; ++i) {
    const std::string& code = stored.words[random() % stored.words.size()].code;
    codes.push_back(code.substr(0, 1 + random() % kLongestQuery));
  }
  // The benchmark argument, 0 to 2, reaches the service as a Script and the core as the same int.
  const auto script = static_cast<tumarly::Script>(state.range(0));
  std::vector<double> service;
  std::vector<double> plain;
  std::vector<double> overhead;
  const auto timeService = [&](const std::string& code) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(candidates.value()->suggest(code, script, true));
    return micros(std::chrono::steady_clock::now() - start);
  };
  const auto timeCore = [&](const std::string& code) {
    const auto start = std::chrono::steady_clock::now();
    TumarlySuggestions* list =
        tumarly_suggest(core, code.c_str(), static_cast<int>(state.range(0)), 1);
    benchmark::DoNotOptimize(tumarly_suggestions_count(list));
    tumarly_suggestions_destroy(list);
    return micros(std::chrono::steady_clock::now() - start);
  };
  for (auto _ : state) {
    // Each code goes through both, the order alternating, so neither warms the caches for
    // the other more often.
    for (std::size_t i = 0; i < codes.size(); ++i) {
      double ours = 0;
      double theirs = 0;
      if (i % 2 == 0) {
        ours = timeService(codes[i]);
        theirs = timeCore(codes[i]);
      } else {
        theirs = timeCore(codes[i]);
        ours = timeService(codes[i]);
      }
      service.push_back(ours);
      plain.push_back(theirs);
      // The difference is taken per code before sorting, so the overhead percentiles are not the
      // difference of the two sets of percentiles, and they may be negative.
      overhead.push_back(ours - theirs);
    }
  }
  // The handle comes fresh from shippedHandle on each run, so this run destroys it.
  tumarly_lexicon_destroy(core);
  state.SetItemsProcessed(static_cast<std::int64_t>(service.size()));
  report(state, "service", service);
  report(state, "core", plain);
  report(state, "overhead", overhead);
}
BENCHMARK(BM_SuggestWithLearning)
    ->ArgName("script")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond);

}  // namespace
