// Starting the candidate service from the bundle's Dictionary folder on a store file that holds
// 2,000 personal words, a full usage history and 512 typed words, as the first use of `native`
// does: open the store, read the five resources, build the handle, restore the state.
#include "StoredState.h"

namespace {

void BM_StartWithStoredState(benchmark::State& state) {
  const bench_candidates::StoreFile file;
  for (auto _ : state) {
    platform::DefaultsStore store(file.file());
    auto loaded = tumarly::DesktopCandidates::load(bench_candidates::dictionary(), &store);
    if (!loaded || !loaded.candidates->canEditPersonalWords()) {
      state.SkipWithError("the stored state was not restored");
      return;
    }
    benchmark::DoNotOptimize(loaded.candidates.get());
  }
}
BENCHMARK(BM_StartWithStoredState)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
