// Lexicon text: what parses serialises and parses back to the same words, merging a lexicon
// over itself changes nothing, and the index's precomputed order equals the plain pass.
#include <algorithm>
#include <array>

#include "CandidateBridge/InputLexicon.h"
#include "CandidateBridge/Lexicon.h"
#include "FuzzCheck.h"
#include "tumarly_text/Utf.h"

using desktop_core::Lexicon;
using desktop_core::WideText;
using desktop_core::WideView;
using fuzz_check::Check;

namespace {

constexpr std::size_t kCheckedCodes = 24;  // per input, so that big seeds stay quick
constexpr std::array<WideView, 3> kKazakSpellings = {u"kaz", u"kaza", u"kazak"};

void CheckIndex(const Lexicon& lexicon) {
  desktop_core::InputLexicon index;
  index.SetDictionary(lexicon);
  const std::size_t count = std::min(lexicon.Size(), kCheckedCodes);
  for (std::size_t i = 0; i < count; ++i) {
    const WideText& code = lexicon.Entries()[i * lexicon.Size() / count].code;
    for (std::size_t length = 1; length <= code.size(); length += 2) {
      const WideView prefix = WideView(code).substr(0, length);
      // Those three retry as "qazaq" when they find nothing; the plain pass does not.
      if (std::find(kKazakSpellings.begin(), kKazakSpellings.end(), prefix) !=
          kKazakSpellings.end()) {
        continue;
      }
      for (desktop_core::Script script : text_core::kAllScripts) {
        Check(index.Suggest(prefix, 5, script, false, nullptr, u"", 0) ==
                  index.Dictionary().SuggestWithOrder(prefix, 5, script, false, nullptr, 0,
                                                      index.Order(), u"", nullptr),
              "the precomputed order equals the plain pass");
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto text = text_core::Utf8ToUtf16(fuzz_check::Bytes(data, size));
  if (!text) return 0;
  Lexicon lexicon;
  WideText error;
  if (!lexicon.Parse(*text, &error)) {
    Check(WideView(error).starts_with(u"Invalid lexicon row "), "a refusal names its row");
    Check(lexicon.Size() == 0, "a refused text keeps nothing");
    return 0;
  }
  const WideText serialized = lexicon.Serialize();
  Lexicon again;
  Check(again.Parse(serialized, nullptr), "a serialised lexicon parses");
  Check(again.Entries() == lexicon.Entries(), "parsing back gives the same words");
  Check(again.Serialize() == serialized, "serialising is stable");

  Lexicon merged = lexicon;
  merged.Merge(lexicon);
  Check(merged.Entries() == lexicon.Entries(), "merging a lexicon over itself changes nothing");
  CheckIndex(lexicon);
  return 0;
}
