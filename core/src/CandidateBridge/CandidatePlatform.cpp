/*
 * Thin wrappers over the text platform: lowering text, either plainly or under a script's case
 * rules, marking each UTF-16 unit of a caller's buffer as letter or not, and building the message
 * for a bad lexicon row.
 */
#include "CandidateBridge/CandidatePlatform.h"

#include "CandidateBridge/CandidateDetail.h"
#include "CandidateBridge/TextPlatform.h"
#include "tumarly_text/CharClass.h"

namespace candidate_platform {

desktop_core::WideText Lower(desktop_core::WideView text) {
  desktop_core::WideText lowered(text);
  text_platform::ChangeCase(lowered, lowered.size(), false);
  return lowered;
}

desktop_core::WideText Lower(desktop_core::WideView text, desktop_core::Script script) {
  desktop_core::WideText lowered(text);
  text_platform::ChangeCase(lowered, lowered.size(), false, script);
  return lowered;
}

bool IsLetterUnit(char16_t unit) {
  // ASCII is tested by range, so the common case skips the character-class lookup.
  if (unit < 0x80) return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z');
  return text_core::IsLetter(unit);  // a lone surrogate unit is no letter
}

bool ClassifyLetters(const char16_t* units, std::size_t count, bool* flags) {
  // All checks run before any write, so a rejected call leaves `flags` untouched; a zero count
  // needs no pointers at all.
  if (count > kMaxClassifiedUnits || (count > 0 && (units == nullptr || flags == nullptr))) {
    return false;
  }
  for (std::size_t i = 0; i < count; ++i) flags[i] = IsLetterUnit(units[i]);
  return true;
}

desktop_core::WideText InvalidLexiconRow(std::size_t line) {
  desktop_core::WideText message = u"Invalid lexicon row ";
  candidate_detail::AppendDecimal(message, line);
  return message;
}

}  // namespace candidate_platform
