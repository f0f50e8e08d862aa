// Drawing the marked text of a composition, redrawn whole at every key press.
#include <benchmark/benchmark.h>

#include "ShippedEngine.h"

namespace {

using bench_ustin::Engine;

// Typed code of the given length, mixing long and short codes, capitals and an apostrophe.
std::u32string TypedCode(std::size_t length) {
  constexpr std::u32string_view kTyping = U"Qazaqstandaghy bilim s'hoener ueyi shchiuSHAYI ";
  std::u32string code;
  while (code.size() < length) code.push_back(kTyping[code.size() % kTyping.size()]);
  return code;
}

void BM_MarkedText(benchmark::State& state, ustin::Script script) {
  const ustin::MappingEngine& engine = Engine();
  const std::u32string code = TypedCode(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(engine.render(code, script));
}

BENCHMARK_CAPTURE(BM_MarkedText, arabic, ustin::Script::arabic)
    ->RangeMultiplier(2)
    ->Range(1, 128)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_MarkedText, latin, ustin::Script::latin)
    ->RangeMultiplier(2)
    ->Range(1, 128)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace
