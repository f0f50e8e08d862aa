// canonical-pairs.tsv: what parses writes back as the same pairs, and a view of any text
// keeps its boundaries in order.
#include <cstdio>
#include <string>

#include "FuzzCheck.h"
#include "tumarly_text/Utf.h"
#include "ustin/SourceText.h"

using fuzz_check::Check;

namespace {

// Upper-case hex digits with no prefix, widened to UTF-32: 0x308 gives "308".
std::u32string Hex(char32_t value) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%X", static_cast<unsigned>(value));
  std::u32string text;
  for (const char* c = digits; *c != '\0'; ++c) text.push_back(static_cast<char32_t>(*c));
  return text;
}

void CheckView(const ustin::SourceText& pairs, std::u32string_view text, ustin::Script script) {
  const ustin::SourceView view = pairs.view(text, script);
  // A view needs one boundary per scalar plus the end, from 0 to the text size. Each step covers
  // one or two source scalars, a plain scalar or a composed pair.
  Check(view.boundaries.size() == view.scalars.size() + 1, "one boundary more than scalars");
  Check(view.boundaries.front() == 0 && view.boundaries.back() == text.size(),
        "boundaries span the text");
  for (std::size_t k = 1; k < view.boundaries.size(); ++k) {
    const std::size_t step = view.boundaries[k] - view.boundaries[k - 1];
    Check(view.boundaries[k] > view.boundaries[k - 1] && step <= 2, "a scalar takes one or two");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto text = text_core::Utf8ToScalars(fuzz_check::Bytes(data, size));
  // Input that is not UTF-8 is skipped.
  if (!text) return 0;
  try {
    const ustin::SourceText parsed(*text);
    std::u32string written;
    std::u32string sample;
    for (const auto& [pair, composed] : parsed.pairs()) {
      written += pair.script == ustin::Script::latin ? U"LATIN\t" : U"CYRILLIC\t";
      written += Hex(pair.base) + U"\t" + Hex(pair.mark) + U"\t" + Hex(composed) + U"\n";
      // Each pair is repeated with a doubled mark and a base after a mark, so views see pairs,
      // extra marks and breaks.
      sample += std::u32string{pair.base, pair.mark, pair.mark, pair.base, pair.mark, U' '};
    }
    // Written as script, base, mark and composed rows, the pairs must parse again to the same
    // list.
    const ustin::SourceText again(written);
    Check(again.pairs() == parsed.pairs(), "written back, the same pairs");
    for (ustin::Script script : text_core::kAllScripts) {
      CheckView(parsed, sample, script);
      CheckView(parsed, *text, script);
    }
  } catch (const ustin::LinguisticError& error) {
    const std::string message = error.errorDescription();
    Check(
        message == "Invalid canonical pair resource" || message == "Empty canonical pair resource",
        "a refusal gives one of the two messages");
  }
  return 0;
}
