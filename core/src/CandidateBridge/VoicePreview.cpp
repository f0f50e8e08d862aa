#include "CandidateBridge/VoicePreview.h"

#include <algorithm>

#include "CandidateBridge/TextConversion.h"
#include "tumarly_text/Utf.h"

namespace desktop_core {

VoicePreview BuildVoicePreview(const MappingEngine& engine, ConversionCandidateCache& candidates,
                               WideView cyrillic) {
  VoicePreview preview;
  for (Script script : text_core::kAllScripts) {
    preview.texts[text_core::RawValue(script)] =
        text_conversion::Convert(candidates, engine, cyrillic, Script::cyrillic, script, true).text;
  }
  return preview;
}

VoicePreview BuildVoicePreview(const MappingEngine& engine, const Lexicon& lexicon,
                               WideView cyrillic) {
  ConversionCandidateCache candidates(lexicon);
  return BuildVoicePreview(engine, candidates, cyrillic);
}

bool WellFormedPreviewText(WideView text) {
  if (text.empty()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit < 0x20 || unit == 0x7F || text_core::IsLowSurrogate(unit)) return false;
    if (text_core::IsHighSurrogate(unit)) {
      if (i + 1 == text.size() || !text_core::IsLowSurrogate(text[i + 1])) return false;
      ++i;
    }
  }
  return true;
}

bool AcceptableTranscript(WideView text) {
  return WellFormedPreviewText(text) && std::any_of(text.begin(), text.end(), [](char16_t unit) {
           return unit >= 0x0400 && unit <= 0x052F;
         });
}

}  // namespace desktop_core
