/*
 * Renders a dictated Cyrillic text in every script through the conversion cache, and screens
 * transcript text before it is drawn or inserted.
 */
#include "CandidateBridge/VoicePreview.h"

#include <algorithm>

#include "CandidateBridge/CandidateDetail.h"
#include "CandidateBridge/TextConversion.h"

namespace desktop_core {

VoicePreview BuildVoicePreview(const MappingEngine& engine, ConversionCandidateCache& candidates,
                               WideView cyrillic) {
  VoicePreview preview;
  for (Script script : text_core::kAllScripts) {
    // The Cyrillic slot also goes through conversion rather than being copied from the input.
    preview.texts[text_core::RawValue(script)] =
        text_conversion::Convert(candidates, engine, cyrillic, Script::cyrillic, script, true).text;
  }
  return preview;
}

bool WellFormedPreviewText(WideView text) {
  return candidate_detail::Field(text, text.size(), false);
}

bool AcceptableTranscript(WideView text) {
  return WellFormedPreviewText(text) && std::any_of(text.begin(), text.end(), [](char16_t unit) {
           // U+0400..U+052F covers the Cyrillic and Cyrillic Supplement blocks.
           return unit >= 0x0400 && unit <= 0x052F;
         });
}

}  // namespace desktop_core
