// Starting the candidate service from the bundle's Dictionary folder on a store file that holds
// 2,000 personal words, a full usage history and 512 typed words, as the first use of `native`
// does: open the store, read the five resources, build the handle, restore the state.
#include <algorithm>

#include "StoredState.h"

namespace {

// Whether the service holds what the store file holds: every personal word and the first
// learned typed word.
bool restored(tumarly::DesktopCandidates& candidates) {
  const bench_candidates::State& state = bench_candidates::sharedState();
  const std::string first = state.typed.substr(0, state.typed.find('\n'));
  const std::size_t spelling = first.rfind('\t');
  const std::size_t code = first.rfind('\t', spelling - 1);
  const auto list = candidates.suggest(first.substr(code + 1, spelling - code - 1),
                                       tumarly::Script::cyrillic, true);
  return candidates.canEditPersonalWords() &&
         candidates.words("", true, 0).second == bench_candidates::kPersonalWords && list &&
         std::find(list->words().begin(), list->words().end(), first.substr(spelling + 1)) !=
             list->words().end();
}

void BM_StartWithStoredState(benchmark::State& state) {
  const bench_candidates::StoreFile file;
  for (auto _ : state) {
    platform::DefaultsStore store(file.file());
    auto loaded = tumarly::DesktopCandidates::load(bench_candidates::dictionary(), &store);
    if (!loaded) {
      state.SkipWithError("the shipped lists did not load");
      return;
    }
    state.PauseTiming();
    const bool whole = restored(*loaded.value());
    state.ResumeTiming();
    if (!whole) {
      state.SkipWithError("the stored state was not restored");
      return;
    }
  }
}
BENCHMARK(BM_StartWithStoredState)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
