// tumarly_convert and tumarly_voice_preview over the shipped word lists and table: any
// UTF-8 text converts between every two scripts to UTF-8, unchanged within one script, and
// a preview keeps the transcript itself as its Cyrillic text.
#include <cstring>
#include <string>

#include "../core/tests/ShippedData.h"
#include "FuzzCheck.h"
#include "tumarly.h"
#include "tumarly_text/Utf.h"

using fuzz_check::Check;

namespace {

TumarlyLexicon* Handle() {
  // Built once on first use and never destroyed, so every input reuses one handle with the shipped
  // lists and table.
  static TumarlyLexicon* const lexicon = [] {
    using shipped_data::ReadResource;
    TumarlyLexicon* made = tumarly_lexicon_create(
        ReadResource("review-words.tsv").c_str(), ReadResource("source-words.tsv").c_str(),
        ReadResource("frequency-words.tsv").c_str(), ReadResource("xinjiang-words.tsv").c_str());
    Check(made != nullptr, "the shipped lists load");
    Check(tumarly_mapping_load(made, ReadResource("phonetic.tsv").c_str()) == 1,
          "the shipped table loads");
    return made;
  }();
  return lexicon;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  // An embedded NUL would cut the C string, so such inputs are skipped.
  if (std::memchr(text.data(), '\0', text.size()) != nullptr) return 0;  // C text ends there
  // Whether the input converts to UTF-16 decides whether every conversion must succeed.
  const bool utf8 = text_core::Utf8ToUtf16(text).has_value();
  TumarlyLexicon* lexicon = Handle();
  for (int source = 0; source < TUMARLY_SCRIPT_COUNT; ++source) {
    for (int target = 0; target < TUMARLY_SCRIPT_COUNT; ++target) {
      TumarlyConversion* conversion = tumarly_convert(lexicon, text.c_str(), source, target);
      Check((conversion != nullptr) == utf8, "UTF-8 text always converts, other text never");
      if (conversion == nullptr) continue;
      const std::string converted = tumarly_conversion_text(conversion);
      Check(text_core::Utf8ToUtf16(converted).has_value(), "the conversion is UTF-8");
      if (source == target) Check(converted == text, "the same script changes nothing");
      // The issues are bounded by the converted bytes plus one.
      Check(tumarly_conversion_issue_count(conversion) <= converted.size() + 1,
            "no more issues than the text has places");
      tumarly_conversion_destroy(conversion);
    }
  }
  TumarlyVoicePreview* preview = tumarly_voice_preview(lexicon, text.c_str());
  if (preview != nullptr) {
    // The preview's Cyrillic text must equal the input byte for byte, and every script's text must
    // be valid UTF-8.
    Check(text == tumarly_voice_preview_text(preview, TUMARLY_SCRIPT_CYRILLIC),
          "the transcript is kept as it is");
    for (int script = 0; script < TUMARLY_SCRIPT_COUNT; ++script) {
      const char* drawn = tumarly_voice_preview_text(preview, script);
      Check(drawn != nullptr && text_core::Utf8ToUtf16(drawn).has_value(), "each text is UTF-8");
    }
    tumarly_voice_preview_destroy(preview);
  }
  return 0;
}
