// Making and changing a lexicon handle on the benchmark lexicon: creation (and the heap it
// keeps), personal words, confirming and recording, and suggest/destroy cycles.
#include <chrono>

#include "BenchHandle.h"

namespace {

using Clock = std::chrono::steady_clock;

// Gives the elapsed seconds since start, the unit SetIterationTime expects.
double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_Create(benchmark::State& state) {
  if (bench_lexicon::SkipWithoutWords(state)) return;
  const bench_lexicon::Texts& texts = *bench_lexicon::SharedTexts();
  // Holds the heap kept by one created handle; each iteration overwrites it, so the counter
  // reports the last iteration.
  std::size_t heap = 0;
  for (auto _ : state) {
    const std::size_t before = bench_lexicon::HeapInUse();
    TumarlyLexicon* lexicon = bench_lexicon::Create(texts);
    // Measured before the destroy, so it counts what the handle keeps alive and leaves out
    // anything creation allocated and freed on the way.
    heap = bench_lexicon::HeapInUse() - before;
    benchmark::DoNotOptimize(lexicon);
    state.PauseTiming();
    tumarly_lexicon_destroy(lexicon);
    state.ResumeTiming();
  }
  // Reported in MiB: the byte count divided by 1 << 20.
  state.counters["heap_MB"] = static_cast<double>(heap) / (1 << 20);
}
BENCHMARK(BM_Create)->Unit(benchmark::kMillisecond);

// The whole handle as the input method keeps it: personal words, table and full learning.
void BM_LearnedHandleHeap(benchmark::State& state) {
  if (bench_lexicon::SkipWithoutWords(state)) return;
  const bench_lexicon::Texts& texts = *bench_lexicon::SharedTexts();
  std::size_t heap = 0;
  for (auto _ : state) {
    const std::size_t before = bench_lexicon::HeapInUse();
    TumarlyLexicon* lexicon = bench_lexicon::LearnedHandle(texts);
    heap = bench_lexicon::HeapInUse() - before;
    tumarly_lexicon_destroy(lexicon);
  }
  state.counters["heap_MB"] = static_cast<double>(heap) / (1 << 20);
}
BENCHMARK(BM_LearnedHandleHeap)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SetPersonal(benchmark::State& state) {
  if (bench_lexicon::SkipWithoutWords(state)) return;
  const bench_lexicon::Texts& texts = *bench_lexicon::SharedTexts();
  TumarlyLexicon* lexicon = bench_lexicon::Create(texts);
  // Each iteration replaces the personal words on the same handle, so every run after the first
  // replaces 2,000 words with the same 2,000.
  for (auto _ : state) {
    if (tumarly_lexicon_set_personal(lexicon, texts.personal.c_str()) != 1) {
      state.SkipWithError("the personal words were refused");
      break;
    }
  }
  tumarly_lexicon_destroy(lexicon);
}
BENCHMARK(BM_SetPersonal)->Unit(benchmark::kMillisecond);

// Confirming into a full usage history, across scripts: every confirmation evicts.
void BM_Confirm(benchmark::State& state) {
  if (bench_lexicon::SkipWithoutWords(state)) return;
  const bench_lexicon::Texts& texts = *bench_lexicon::SharedTexts();
  TumarlyLexicon* lexicon = bench_lexicon::LearnedHandle(texts);
  std::mt19937 random(50);
  for (auto _ : state) {
    const std::string& code = texts.codes[random() % texts.codes.size()];
    TumarlySuggestions* list = tumarly_suggest(lexicon, code.c_str(), 1, 1);
    // Only the confirm is timed, through UseManualTime; the suggest and the destroy stay outside
    // the measured span.
    const auto start = Clock::now();
    // Always confirms the first entry of the list.
    benchmark::DoNotOptimize(tumarly_confirm(lexicon, list, 0, 3, 1));
    state.SetIterationTime(Seconds(start));
    tumarly_suggestions_destroy(list);
  }
  tumarly_lexicon_destroy(lexicon);
}
BENCHMARK(BM_Confirm)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_RecordTypedWord(benchmark::State& state) {
  if (bench_lexicon::SkipWithoutWords(state)) return;
  const bench_lexicon::Texts& texts = *bench_lexicon::SharedTexts();
  TumarlyLexicon* lexicon = bench_lexicon::LearnedHandle(texts);
  std::mt19937 random(60);
  for (auto _ : state) {
    // Draws random built-in words, so the same word can be recorded more than once.
    const std::size_t word = random() % texts.codes.size();
    benchmark::DoNotOptimize(tumarly_record_typed_word(lexicon, texts.codes[word].c_str(),
                                                       texts.cyrillic[word].c_str(), 1, 3, 1));
  }
  tumarly_lexicon_destroy(lexicon);
}
BENCHMARK(BM_RecordTypedWord)->Unit(benchmark::kMicrosecond);

// 10,000 suggest/destroy cycles must give back all they take.
void BM_SuggestDestroyCycles(benchmark::State& state) {
  if (bench_lexicon::SkipWithoutWords(state)) return;
  constexpr std::size_t kCycles = 10'000;
  const bench_lexicon::Texts& texts = *bench_lexicon::SharedTexts();
  TumarlyLexicon* lexicon = bench_lexicon::LearnedHandle(texts);
  std::mt19937 random(70);
  double kept = 0;
  for (auto _ : state) {
    const std::size_t before = bench_lexicon::HeapInUse();
    for (std::size_t i = 0; i < kCycles; ++i) {
      const std::string& code = texts.codes[random() % texts.codes.size()];
      // Draws random prefixes of 1 to 8 bytes with script values 0 to 2, and destroys each list at
      // once.
      tumarly_suggestions_destroy(
          tumarly_suggest(lexicon, code.substr(0, 1 + random() % 8).c_str(), random() % 3, 1));
    }
    // Kept as a signed difference, so a heap that shrank shows up as a negative byte count.
    kept = static_cast<double>(bench_lexicon::HeapInUse()) - static_cast<double>(before);
  }
  state.counters["heap_kept_bytes"] = kept;
  tumarly_lexicon_destroy(lexicon);
}
BENCHMARK(BM_SuggestDestroyCycles)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
