// Converting a long Cyrillic passage through the core library's mapping engine, both ways.
#include <benchmark/benchmark.h>

#include "MappingCore/MappingEngine.h"
#include "ShippedData.h"
#include "tumarly_text/Utf.h"

namespace {

using desktop_core::Script;
using desktop_core::WideText;

// Each run converts exactly this many UTF-16 units, because the paragraph is repeated and then
// cut, so timings stay comparable whatever the paragraph's own length.
constexpr std::size_t kPassageLength = 100'000;

constexpr std::u16string_view kParagraph =
    u"Біздің ауыл үлкен өзеннің жағасында орналасқан. Жазда балалар күні бойы суға түсіп, "
    u"жағада ойнайды. Әкем таңертең ерте тұрып, малға шөп береді. Анам дастарханға ыстық шай "
    u"мен жаңа піскен нан қояды. Мен мектепте оқимын, сабақтан кейін кітап оқығанды жақсы "
    u"көремін. Қыста күн суық болады, алайда үйіміз жылы. ";

// Appends whole paragraphs until the text reaches at least kPassageLength units, then truncates to
// that length, so the cut may fall inside a word.
WideText Passage() {
  WideText passage;
  while (passage.size() < kPassageLength) passage += kParagraph;
  passage.resize(kPassageLength);
  return passage;
}

// When back is set, the passage is first converted into target outside the timed loop and source
// and target are swapped. The loop then times the reverse direction on the engine's own output:
// for latin_to_cyrillic the text becomes Latin and each iteration converts Latin to Cyrillic.
void BM_Convert(benchmark::State& state, Script target, bool back) {
  const desktop_core::MappingEngine& engine = bench_shipped::Engine();
  WideText text = Passage();
  Script source = Script::cyrillic;
  if (back) {
    text = engine.Convert(text, source, target).text;
    std::swap(source, target);
  }
  for (auto _ : state) benchmark::DoNotOptimize(engine.Convert(text, source, target));
}

BENCHMARK_CAPTURE(BM_Convert, cyrillic_to_latin, Script::latin, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Convert, latin_to_cyrillic, Script::latin, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Convert, cyrillic_to_arabic, Script::arabic, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Convert, arabic_to_cyrillic, Script::arabic, true)
    ->Unit(benchmark::kMillisecond);

}  // namespace
