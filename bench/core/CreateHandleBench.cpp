// Creating the lexicon handle from the shipped word lists, as the input method does once at
// start (target: at most 150 ms), and loading the mapping table into it.
#include <benchmark/benchmark.h>

#include <string>

#include "ShippedData.h"
#include "tumarly.h"

namespace {

using bench_shipped::ReadResource;

struct ShippedLists {
  std::string review, source, frequency, xinjiang, phonetic;
};

const ShippedLists& Lists() {
  static const ShippedLists lists = {
      ReadResource("review-words.tsv"),    ReadResource("source-words.tsv"),
      ReadResource("frequency-words.tsv"), ReadResource("xinjiang-words.tsv"),
      ReadResource("phonetic.tsv"),
  };
  return lists;
}

TumarlyLexicon* Create(const ShippedLists& lists) {
  return tumarly_lexicon_create(lists.review.c_str(), lists.source.c_str(), lists.frequency.c_str(),
                                lists.xinjiang.c_str());
}

void BM_CreateFromShippedLists(benchmark::State& state) {
  const ShippedLists& lists = Lists();
  for (auto _ : state) {
    TumarlyLexicon* lexicon = Create(lists);
    if (lexicon == nullptr) {
      state.SkipWithError("the shipped lists were refused");
      break;
    }
    benchmark::DoNotOptimize(lexicon);
    state.PauseTiming();
    tumarly_lexicon_destroy(lexicon);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CreateFromShippedLists)->Unit(benchmark::kMillisecond);

// Creation and the table together: everything before the first suggestion.
void BM_CreateAndLoadTable(benchmark::State& state) {
  const ShippedLists& lists = Lists();
  for (auto _ : state) {
    TumarlyLexicon* lexicon = Create(lists);
    if (lexicon == nullptr || tumarly_mapping_load(lexicon, lists.phonetic.c_str()) != 1) {
      state.SkipWithError("the shipped lists or table were refused");
      tumarly_lexicon_destroy(lexicon);
      break;
    }
    state.PauseTiming();
    tumarly_lexicon_destroy(lexicon);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CreateAndLoadTable)->Unit(benchmark::kMillisecond);

}  // namespace
