// The C functions of whole-text conversion and the dictation preview.
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "CandidateBridge/TextConversion.h"
#include "CandidateBridge/VoicePreview.h"
#include "flat/FlatText.h"
#include "flat/LexiconHandle.h"
#include "tumarly.h"

// The UTF-8 result of tumarly_convert and the number of issues it raised; the issues themselves
// are not kept.
struct TumarlyConversion {
  std::string text;
  std::size_t issueCount = 0;
};

// One UTF-8 text per script, indexed by the script's raw value.
struct TumarlyVoicePreview {
  std::array<std::string, text_core::kScriptCount> texts;  // in script order
};

namespace {

desktop_core::ConversionCandidateCache& CandidatesOf(TumarlyLexicon& lexicon) {
  // Bind keeps the cached candidates only when lexicon, generation and entry storage are
  // unchanged; otherwise they are dropped and rebuilt on the next request.
  lexicon.conversionCandidates.Bind(lexicon.index.Dictionary(), lexicon.generation);
  return lexicon.conversionCandidates;
}

}  // namespace

extern "C" {

TUMARLY_API TumarlyConversion* tumarly_convert(TumarlyLexicon* lexicon, const char* text,
                                               int source, int target) {
  try {
    // A handle without a loaded mapping table is refused like a bad argument.
    if (lexicon == nullptr || text == nullptr || !lexicon->engine.HasTable()) return nullptr;
    const auto from = text_core::ScriptFromRaw(source);
    const auto to = text_core::ScriptFromRaw(target);
    // Script numbers outside the known scripts are refused.
    if (!from || !to) return nullptr;
    // Invalid UTF-8 is refused rather than converted as if it were empty.
    const std::optional<desktop_core::WideText> decoded = flat_text::Decode(text);
    if (!decoded) return nullptr;
    const desktop_core::ConversionResult result = text_conversion::Convert(
        CandidatesOf(*lexicon), lexicon->engine, *decoded, *from, *to, true);
    // The caller owns the result and frees it with tumarly_conversion_destroy; output holding a
    // lone surrogate encodes as empty text.
    return new TumarlyConversion{flat_text::Encode(result.text), result.issues.size()};
  } catch (...) {
    return nullptr;
  }
}

TUMARLY_API const char* tumarly_conversion_text(const TumarlyConversion* conversion) {
  return conversion == nullptr ? nullptr : conversion->text.c_str();
}

TUMARLY_API size_t tumarly_conversion_issue_count(const TumarlyConversion* conversion) {
  return conversion == nullptr ? 0 : conversion->issueCount;
}

TUMARLY_API void tumarly_conversion_destroy(TumarlyConversion* conversion) { delete conversion; }

TUMARLY_API TumarlyVoicePreview* tumarly_voice_preview(TumarlyLexicon* lexicon,
                                                       const char* cyrillic) {
  try {
    if (lexicon == nullptr || cyrillic == nullptr || !lexicon->engine.HasTable()) return nullptr;
    // The byte limit is checked before decoding, reading no further than one byte past it.
    if (!flat_text::WithinBytes(cyrillic, desktop_core::kMaxTranscriptBytes)) return nullptr;
    const std::optional<desktop_core::WideText> decoded = flat_text::Decode(cyrillic);
    if (!decoded || !desktop_core::AcceptableTranscript(*decoded)) return nullptr;
    const desktop_core::VoicePreview preview =
        desktop_core::BuildVoicePreview(lexicon->engine, CandidatesOf(*lexicon), *decoded);
    auto result = std::make_unique<TumarlyVoicePreview>();
    for (desktop_core::Script script : text_core::kAllScripts) {
      // Conversions grow (a high hamza per front word), so they are held to the unit rules
      // only, never to the transcript's length.
      if (!desktop_core::WellFormedPreviewText(preview.In(script))) return nullptr;
      result->texts[text_core::RawValue(script)] = flat_text::Encode(preview.In(script));
    }
    // Ownership passes to the caller, who frees it with tumarly_voice_preview_destroy.
    return result.release();
  } catch (...) {
    return nullptr;
  }
}

TUMARLY_API const char* tumarly_voice_preview_text(const TumarlyVoicePreview* preview, int script) {
  const auto chosen = text_core::ScriptFromRaw(script);
  if (preview == nullptr || !chosen) return nullptr;
  // The pointer lives as long as the preview; an unknown script gives null.
  return preview->texts[text_core::RawValue(*chosen)].c_str();
}

TUMARLY_API void tumarly_voice_preview_destroy(TumarlyVoicePreview* preview) { delete preview; }

}  // extern "C"
