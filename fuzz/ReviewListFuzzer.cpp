// The core module's review-words.tsv: what parses writes back as the same words, and
// suggesting and converting with them never fail.
#include <string>

#include "FuzzCheck.h"
#include "tumarly_text/Utf.h"
#include "ustin/Lexicon.h"
#include "ustin/MappingEngine.h"

using fuzz_check::Check;

namespace {

// A small fixed mapping table that converting the parsed words relies on; it is only read, never
// fuzzed.
constexpr std::u32string_view kTable =
    U"a\tа\ta\tا\nb\tб\tb\tب\ne\tе\te\tە\ni\tі\tı\tى\nii\tи\ti\tي\nl\tл\tl\tل\n"
    U"m\tм\tm\tم\nn\tн\tn\tن\ns\tс\ts\tس\nt\tт\tt\tت\n";
constexpr std::u32string_view kPairs = U"LATIN\t61\t308\tE4\n";

const ustin::MappingEngine& Engine() {
  // Built on the first input and then reused for every later input.
  static const ustin::MappingEngine engine(kTable, kPairs);
  return engine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto text = text_core::Utf8ToScalars(fuzz_check::Bytes(data, size));
  if (!text) return 0;
  try {
    const ustin::Lexicon lexicon(*text);
    std::u32string written;
    std::u32string passage;
    for (const ustin::LexiconEntry& entry : lexicon.entries()) {
      // Each entry is written back as six tab-separated fields ending in a newline, so parsing
      // that text again must give equal entries.
      written += entry.code + U"\t" + entry.arabic + U"\t" + entry.cyrillic + U"\t" + entry.latin +
                 U"\t" + entry.status + U"\t" + entry.provenance + U"\n";
      // The length is tested before appending, so the passage can pass 4096 scalars by one entry's
      // worth.
      if (passage.size() < 4096) passage += entry.cyrillic + U" " + entry.latin + U", ";
    }
    const ustin::Lexicon again(written);
    Check(again.entries() == lexicon.entries(), "written back, the same words");
    for (const ustin::LexiconEntry& entry : lexicon.entries()) {
      Check(lexicon.suggest(entry.code, 5).size() <= 5, "at most the limit");
      // Only the first entry's code is checked against the limit; an empty lexicon skips the
      // check.
      break;
    }
    for (ustin::Script from : text_core::kAllScripts) {
      for (ustin::Script to : text_core::kAllScripts) {
        const ustin::ConversionResult result = lexicon.convert(passage, from, to, Engine());
        // When source and target are the same script, the passage must come back unchanged.
        if (from == to) Check(result.text == passage, "the same script changes nothing");
      }
    }
  } catch (const ustin::LinguisticError& error) {
    Check(!error.errorDescription().empty(), "a refusal has a message");
  }
  return 0;
}
