#pragma once

#include <array>
#include <cstddef>

#include "CandidateBridge/ConversionCandidateCache.h"
#include "CandidateBridge/Script.h"
#include "CandidateBridge/WideText.h"

namespace desktop_core {

class MappingEngine;

// The most the dictation worker writes as one transcript.
inline constexpr std::size_t kMaxTranscriptBytes = 65'536;

// A dictated Cyrillic text drawn in all three scripts.
struct VoicePreview {
  std::array<WideText, text_core::kScriptCount> texts;  // in script order

  const WideText& In(Script script) const { return texts[text_core::RawValue(script)]; }
};

VoicePreview BuildVoicePreview(const MappingEngine& engine, ConversionCandidateCache& candidates,
                               WideView cyrillic);

// Text fit to insert: not empty, no control unit or DEL, surrogates in pairs.
bool WellFormedPreviewText(WideView text);

// A transcript worth drawing: well-formed and holding at least one Cyrillic unit.
bool AcceptableTranscript(WideView text);

}  // namespace desktop_core
