// The handle-free C functions: keyboard presets, release manifest, metrics, word suggestion.
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "CandidateBridge/DesktopRelease.h"
#include "CandidateBridge/KeyboardPresets.h"
#include "CandidateBridge/ProductMetrics.h"
#include "flat/FlatText.h"
#include "tumarly.h"

namespace {

// The C header's counts must equal the core's, so the raw event and script numbers that callers
// pass mean the same thing on both sides; the build fails if they drift apart.
static_assert(TUMARLY_EVENT_COUNT == product_metrics::kEventCount);
// Per-script events are the ones numbered up to and including the mouse event.
static_assert(TUMARLY_EVENT_MOUSE + 1 == product_metrics::kPerScriptEvents);
static_assert(TUMARLY_SCRIPT_COUNT == text_core::kScriptCount);

// Copies text and a NUL when both fit; the length written, or 0.
std::size_t CopyOut(const std::string& text, char* buffer, std::size_t capacity) {
  // Zero doubles as the failure value, so an empty text is reported like a text that does not fit.
  // The NUL needs one more byte: a 5-byte text needs a capacity of at least 6.
  if (text.empty() || text.size() >= capacity) return 0;
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  return text.size();
}

// The UTF-8 bytes of a text the caller passed, or nothing when absent or not UTF-8.
std::optional<std::string_view> Utf8Argument(const char* text) {
  // Only the check is run here; the view returned points at the caller's own bytes.
  if (!flat_text::Decode(text)) return std::nullopt;
  return std::string_view(text);
}

// Any value other than the Chinese or Kazakh constant, unknown numbers included, falls back to
// English names.
keyboard_presets::NameLanguage Language(int language) {
  if (language == TUMARLY_LANGUAGE_CHINESE) return keyboard_presets::NameLanguage::chinese;
  if (language == TUMARLY_LANGUAGE_KAZAKH) return keyboard_presets::NameLanguage::kazakh;
  return keyboard_presets::NameLanguage::english;
}

}  // namespace

extern "C" {

TUMARLY_API const char* tumarly_keyboard_keys(void) { return keyboard_presets::keys; }

TUMARLY_API int tumarly_keyboard_mac_key(size_t position) {
  // -1 tells the caller that the position has no key.
  return keyboard_presets::MacKey(position).value_or(-1);
}

TUMARLY_API const char* tumarly_keyboard_layer(int script, int shifted) {
  // An unknown script number gives nullptr rather than a default layer.
  const std::optional<desktop_core::Script> chosen = text_core::ScriptFromRaw(script);
  if (!chosen) return nullptr;
  // Any nonzero value selects the shifted layer.
  return keyboard_presets::Layer(*chosen, shifted != 0);
}

TUMARLY_API const char* tumarly_keyboard_name(int script, int language) {
  const std::optional<desktop_core::Script> chosen = text_core::ScriptFromRaw(script);
  if (!chosen) return nullptr;
  // The language never fails: it falls back to English, so only the script can make this return
  // nullptr.
  return keyboard_presets::Name(*chosen, Language(language));
}

TUMARLY_API uint32_t tumarly_parse_release(const unsigned char* manifest, size_t length,
                                           char* version, size_t capacity) {
  if (manifest == nullptr || version == nullptr) return 0;
  // Exceptions must not cross the C boundary, so any failure while parsing becomes 0.
  try {
    const std::optional<desktop_release::Release> release =
        desktop_release::Parse(std::string_view(reinterpret_cast<const char*>(manifest), length));
    // The build is returned only when the version string also fits the caller's buffer, so the two
    // are never reported apart.
    if (!release || CopyOut(release->version, version, capacity) == 0) return 0;
    return release->build;
  } catch (...) {
    return 0;
  }
}

// This is the size of the counter block the caller allocates and passes back to the add and report
// functions.
TUMARLY_API size_t tumarly_metrics_size(void) { return product_metrics::kCounterBytes; }

TUMARLY_API void tumarly_metrics_add(uint32_t* counters, int event, int script) {
  // Negative events are dropped here, before the cast to unsigned would turn them into huge
  // numbers. An unknown script reaches Add as an empty optional.
  if (counters == nullptr || event < 0) return;
  product_metrics::Add(std::span<std::uint32_t, product_metrics::kCounterCount>(
                           counters, product_metrics::kCounterCount),
                       static_cast<std::uint32_t>(event), text_core::ScriptFromRaw(script));
}

TUMARLY_API size_t tumarly_metrics_report(const uint32_t* counters, int os_major,
                                          const char* release, const char* dictionary,
                                          const char* voice_model, char* buffer, size_t capacity) {
  // Missing counters or a missing buffer give 0, the same result as a report that does not fit.
  if (counters == nullptr || buffer == nullptr) return 0;
  try {
    // Labels are bytes of which only the first kMaxLabelLength count; nothing past them is
    // read, so a tail that is not UTF-8 cannot turn a good label into "unknown".
    auto label = [](const char* text) {
      if (text == nullptr) return std::string_view();
      // strnlen stops at the cap, so a label with no NUL within its first kMaxLabelLength bytes is
      // still read safely within that bound.
      return std::string_view(text, ::strnlen(text, product_metrics::kMaxLabelLength));
    };
    const std::string report = product_metrics::Report(
        product_metrics::CountersView(counters, product_metrics::kCounterCount), os_major,
        label(release), label(dictionary), label(voice_model));
    // A report longer than capacity − 1 bytes is not truncated; nothing is written and 0 is
    // returned.
    return CopyOut(report, buffer, capacity);
  } catch (...) {
    return 0;
  }
}

TUMARLY_API size_t tumarly_word_suggestion(const char* word, const char* other_spelling,
                                           const char* public_source, char* buffer,
                                           size_t capacity) {
  // Without a buffer nothing can be returned, so the arguments are not even checked.
  if (buffer == nullptr) return 0;
  try {
    // Refused rather than sent as an empty or mangled text.
    const std::optional<std::string_view> spelled = Utf8Argument(word);
    const std::optional<std::string_view> other = Utf8Argument(other_spelling);
    const std::optional<std::string_view> source = Utf8Argument(public_source);
    // If any one of the three texts is missing or is not UTF-8, the whole suggestion is refused.
    if (!spelled || !other || !source) return 0;
    return CopyOut(product_metrics::WordSuggestion(*spelled, *other, *source), buffer, capacity);
  } catch (...) {
    return 0;
  }
}

}  // extern "C"
