/*
 * Shared helpers for the core handle benchmarks: the benchmark lexicon texts built once, a skip
 * when they cannot be built, handle creation, and a learned handle whose usage history and typed
 * words are filled as a long-time user's would be. LearnedHandle sets the personal words, loads
 * the mapping table and then learns, in that order.
 */
#pragma once
// A lexicon handle made from the benchmark lexicon, with the personal words set and a full
// learning state: 256 usage rows and 512 typed words (256 learned, 256 not).

#include <benchmark/benchmark.h>
#include <malloc.h>

#include "KazakhBenchLexicon.h"
#include "ShippedData.h"
#include "tumarly.h"

namespace bench_lexicon {

inline constexpr std::size_t kUsageRows = 256;
inline constexpr std::size_t kTypedWords = 512;

// Bytes the allocator currently has handed out, from glibc's mallinfo2; benchmarks take the
// difference of this value around the measured calls.
inline std::size_t HeapInUse() { return mallinfo2().uordblks; }

inline const Texts* SharedTexts() {
  // Built once per process; a failed Build stays cached, so every later call also returns nullptr.
  static const std::optional<Texts> texts = Build();
  return texts ? &*texts : nullptr;
}

inline bool SkipWithoutWords(benchmark::State& state) {
  if (SharedTexts() != nullptr) return false;
  state.SkipWithError("hunspell-kk is not installed (apt-get install hunspell-kk); skipped");
  return true;
}

inline TumarlyLexicon* Create(const Texts& texts) {
  return tumarly_lexicon_create(texts.review.c_str(), texts.source.c_str(), texts.frequency.c_str(),
                                texts.xinjiang.c_str());
}

inline void LoadMappingTable(TumarlyLexicon* lexicon) {
  tumarly_mapping_load(lexicon, bench_shipped::ReadResource("phonetic.tsv").c_str());
}

// Learning as a long-time user has it: every usage row and typed word in use.
inline void Learn(TumarlyLexicon* lexicon, const Texts& texts) {
  std::mt19937 random(30);
  // The rows are 80 bytes each, so the loop stops once the history holds 256 × 80 = 20,480 bytes.
  while (tumarly_history_size(lexicon) < kUsageRows * 80) {
    const std::string& code = texts.codes[random() % texts.codes.size()];
    TumarlySuggestions* list = tumarly_suggest(lexicon, code.c_str(), 1, 1);
    const std::size_t count = tumarly_suggestions_count(list);
    if (count > 0) {
      tumarly_confirm(lexicon, list, random() % count, 3, 0);
      // Confirms twice per suggestion, with the two entries drawn independently, so they may be
      // the same entry.
      tumarly_confirm(lexicon, list, random() % count, 3, 0);
    }
    tumarly_suggestions_destroy(list);
  }
  std::string typed;
  for (std::size_t i = 0; i < kTypedWords; ++i) {
    const std::size_t word = random() % texts.codes.size();
    // Even rows are written as learned and odd rows as not, 256 of each.
    const bool learned = i % 2 == 0;
    typed += std::string("1\t") + (learned ? "3\t1\t" : "1\t0\t") + texts.codes[word] + "\t" +
             texts.cyrillic[word] + "\n";
  }
  tumarly_load_typed_words(lexicon, typed.c_str());
}

inline TumarlyLexicon* LearnedHandle(const Texts& texts) {
  TumarlyLexicon* lexicon = Create(texts);
  tumarly_lexicon_set_personal(lexicon, texts.personal.c_str());
  LoadMappingTable(lexicon);
  Learn(lexicon, texts);
  return lexicon;
}

}  // namespace bench_lexicon
