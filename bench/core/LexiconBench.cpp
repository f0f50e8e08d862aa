// Reading and writing a lexicon as large as the text format allows.
#include <benchmark/benchmark.h>

#include "lexicon/Lexicon.h"

namespace {

desktop_core::WideText LargestLexiconText() {
  desktop_core::Lexicon lexicon;
  for (std::size_t i = 0; i < desktop_core::kMaxLexiconWords; ++i) {
    desktop_core::LexiconEntry entry;
    // Writes i in base 26 with the lowest digit first, so each index gets a distinct prefix: 0
    // gives a, 26 gives ab, 27 gives bb.
    for (std::size_t n = i;; n /= 26) {
      entry.code.push_back(static_cast<char16_t>(u'a' + n % 26));
      if (n < 26) break;
    }
    entry.code += u"qazaq";
    entry.arabic = u"قازاقستان";
    entry.cyrillic = u"қазақстан";
    entry.latin = u"qazaqstan";
    // Every third entry is attested and the rest are reviewed; priorities run 0 to 100, and every
    // seventh entry is pinned.
    entry.status = i % 3 == 0 ? u"attested" : u"reviewed";
    entry.provenance = u"hunspell-kk 1.1, GPL-2.0";
    entry.priority = static_cast<std::uint32_t>(i % 101);
    entry.pinned = i % 7 == 0;
    lexicon.Entries().push_back(entry);
  }
  return lexicon.Serialize();
}

void BM_Parse(benchmark::State& state) {
  const desktop_core::WideText text = LargestLexiconText();
  for (auto _ : state) {
    desktop_core::Lexicon lexicon;
    benchmark::DoNotOptimize(lexicon.Parse(text, nullptr));
    benchmark::DoNotOptimize(lexicon.Size());
  }
  // Items are counted as entries, kMaxLexiconWords per iteration.
  state.SetItemsProcessed(state.iterations() * desktop_core::kMaxLexiconWords);
}
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond);

void BM_Serialize(benchmark::State& state) {
  desktop_core::Lexicon lexicon;
  // Serialize is timed on a lexicon that came through Parse, not on entries pushed in directly.
  if (!lexicon.Parse(LargestLexiconText(), nullptr)) {
    state.SkipWithError("the generated lexicon did not parse");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(lexicon.Serialize());
  state.SetItemsProcessed(state.iterations() * desktop_core::kMaxLexiconWords);
}
BENCHMARK(BM_Serialize)->Unit(benchmark::kMillisecond);

}  // namespace
