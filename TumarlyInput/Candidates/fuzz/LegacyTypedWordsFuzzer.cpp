// The old typed-word store's JSON: whatever it reads becomes one five-field line per record,
// no field holding a line break, and a text that the core either takes or refuses whole.
#include <string>

#include "FuzzCheck.h"
#include "LegacyTypedWord.h"
#include "tumarly.h"

using fuzz_check::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::optional<std::string> text =
      tumarly::legacyTypedWordText(fuzz_check::Bytes(data, size));
  if (!text) return 0;
  Check(size <= tumarly::kLegacyTypedWordsMaxBytes, "larger data is not read");
  Check(text->empty() || text->back() == '\n', "every line ends with a line feed");
  std::size_t tabs = 0;
  for (const char c : *text) {
    Check(c != '\r' && c != '\0', "no carriage return or NUL");
    if (c == '\t') ++tabs;
    if (c == '\n') {
      Check(tabs == 4, "five fields a line");
      tabs = 0;
    }
  }
  static TumarlyLexicon* const lexicon = tumarly_lexicon_create("# a\n", "# b\n", "# c\n", "# d\n");
  tumarly_load_typed_words(lexicon, text->c_str());
  return 0;
}
