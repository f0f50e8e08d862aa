// An imported or stored lexicon text: any bytes either read as words or are refused whole;
// words that read are written back as a text that reads as the same words.
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "Settings/DictionaryWord.h"

using fuzz_check::Check;
using tumarly::DictionaryWord;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::optional<std::vector<DictionaryWord>> words =
      DictionaryWord::parse(fuzz_check::Bytes(data, size));
  if (!words) return 0;
  for (const DictionaryWord& word : *words) {
    Check(word.priority >= 0 && word.priority <= DictionaryWord::kMaxPriority,
          "the priority is in range");
    word.canSave();
  }
  const std::string written = DictionaryWord::serialize(*words);
  const std::optional<std::vector<DictionaryWord>> again = DictionaryWord::parse(written);
  Check(again.has_value(), "written words read");
  Check(*again == *words, "written words read as the same words");
  return 0;
}
