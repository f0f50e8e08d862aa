/*
 * Turns a dictated transcript into text for conversion. cleaned collapses each run of tabs and
 * line breaks into one space and drops control and bidirectional formatting units. pieces splits
 * the cleaned text into views of at most a limit of UTF-16 units. voicePreview chains UTF-8 to
 * UTF-16 conversion, cleaning, splitting, conversion of each piece back to UTF-8 and one service
 * call per piece, then joins the results per script. Any failed conversion or service call makes
 * the whole preview nullopt.
 */
#include "DictationControl/DictationTranscript.h"

#include "Candidates/DesktopCandidates.h"
#include "tumarly_text/Utf.h"

namespace tumarly::dictation_transcript {
namespace {

bool isLineBreakOrTab(char16_t unit) { return unit == u'\t' || unit == u'\r' || unit == u'\n'; }

bool isDropped(char16_t unit) {
  // Tab, CR and LF never reach this test, because cleaned checks them first.
  if (unit < 0x20 || (unit >= 0x80 && unit <= 0x9F)) return true;
  // Arabic letter mark, the marks, embeddings, overrides and isolates.
  return unit == 0x061C || unit == 0x200E || unit == 0x200F || (unit >= 0x202A && unit <= 0x202E) ||
         (unit >= 0x2066 && unit <= 0x2069);
}

}  // namespace

std::u16string cleaned(std::u16string_view transcript) {
  std::u16string text;
  text.reserve(transcript.size());
  // A dropped unit between two breaks leaves inBreak set, so "a\r\x01\nb" still yields "a b".
  bool inBreak = false;
  for (const char16_t unit : transcript) {
    if (isLineBreakOrTab(unit)) {
      if (!inBreak) text += u' ';
      inBreak = true;
      continue;
    }
    if (isDropped(unit)) continue;
    inBreak = false;
    text += unit;
  }
  return text;
}

std::vector<std::u16string_view> pieces(std::u16string_view text, std::size_t limit) {
  std::vector<std::u16string_view> result;
  // A limit below 2 is raised to 2, so stepping back over a high surrogate still leaves a piece of
  // at least one unit and the loop always advances.
  if (limit < 2) limit = 2;
  while (!text.empty()) {
    std::size_t cut = text.size();
    if (cut > limit) {
      // For example, with limit 5 and "ab cdefg", the last space in "ab cd" is at 2, so the piece
      // is "ab " and "cdefg" fits next.
      const std::size_t space = text.substr(0, limit).rfind(u' ');
      if (space != std::u16string_view::npos) {
        cut = space + 1;
      } else {
        cut = limit;
        // With no space, the hard cut moves back one unit when it would separate a high surrogate
        // from its low surrogate.
        if (text_core::IsHighSurrogate(text[cut - 1])) --cut;
      }
    }
    result.push_back(text.substr(0, cut));
    text.remove_prefix(cut);
  }
  return result;
}

std::optional<std::map<text_core::Script, std::string>> voicePreview(DesktopCandidates& service,
                                                                     std::string_view transcript) {
  const std::optional<std::u16string> units = text_core::Utf8ToUtf16(transcript);
  if (!units) return std::nullopt;
  const std::u16string text = cleaned(*units);
  if (text.empty()) return std::nullopt;
  std::map<text_core::Script, std::string> joined;
  for (const std::u16string_view piece : pieces(text)) {
    const std::optional<std::string> utf8 = text_core::Utf16ToUtf8(piece);
    if (!utf8) return std::nullopt;
    const auto converted = service.voicePreview(*utf8);
    if (!converted) return std::nullopt;
    // Each script's text is built by appending every piece's result in piece order.
    for (const auto& [script, part] : *converted) joined[script] += part;
  }
  return joined;
}

}  // namespace tumarly::dictation_transcript
