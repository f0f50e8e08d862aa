// Converting a long Cyrillic passage through the core module's engine, both ways.
#include <benchmark/benchmark.h>

#include "ShippedEngine.h"

namespace {

using bench_ustin::Engine;

constexpr std::size_t kPassageLength = 100'000;

constexpr std::u32string_view kParagraph =
    U"Біздің ауыл үлкен өзеннің жағасында орналасқан. Жазда балалар күні бойы суға түсіп, "
    U"жағада ойнайды. Әкем таңертең ерте тұрып, малға шөп береді. Анам дастарханға ыстық шай "
    U"мен жаңа піскен нан қояды. Мен мектепте оқимын, сабақтан кейін кітап оқығанды жақсы "
    U"көремін. Қыста күн суық болады, алайда үйіміз жылы. ";

// Whole copies of the paragraph are added until the limit is reached or passed.
std::u32string Passage() {
  std::u32string passage;
  while (passage.size() < kPassageLength) passage += kParagraph;
  // Then the passage is cut back to exactly kPassageLength code points, possibly partway through a
  // word.
  passage.resize(kPassageLength);
  return passage;
}

// When back is set, the reverse direction is timed on real converted text. For example,
// latin_to_cyrillic converts the passage to Latin once, untimed, then times Latin to Cyrillic.
void BM_Convert(benchmark::State& state, ustin::Script target, bool back) {
  const ustin::MappingEngine& engine = Engine();
  std::u32string text = Passage();
  ustin::Script source = ustin::Script::cyrillic;
  if (back) {
    text = engine.convert(text, source, target).text;
    // After the swap, source is the captured script and target is Cyrillic.
    std::swap(source, target);
  }
  // Passing the whole result keeps each conversion from being optimised away.
  for (auto _ : state) benchmark::DoNotOptimize(engine.convert(text, source, target));
}

BENCHMARK_CAPTURE(BM_Convert, cyrillic_to_latin, ustin::Script::latin, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Convert, latin_to_cyrillic, ustin::Script::latin, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Convert, cyrillic_to_arabic, ustin::Script::arabic, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Convert, arabic_to_cyrillic, ustin::Script::arabic, true)
    ->Unit(benchmark::kMillisecond);

}  // namespace
