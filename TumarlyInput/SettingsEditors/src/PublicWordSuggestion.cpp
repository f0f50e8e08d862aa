/*
 * Checks a drafted public word against byte limits and renders it into the core's one-line
 * suggestion format.
 */
#include "SettingsEditors/PublicWordSuggestion.h"

#include <vector>

#include "SettingsEditors/EditorText.h"
#include "tumarly.h"

namespace tumarly {

// The word must hold more than spaces, but every limit applies to the untrimmed bytes; no field
// may contain a control byte.
bool PublicWordSuggestion::valid() const {
  return !editor_text::trimmed(word).empty() && word.size() <= kWordMaxBytes &&
         spelling.size() <= kSpellingMaxBytes && context.size() <= kContextMaxBytes &&
         !editor_text::holdsControlByte(word) && !editor_text::holdsControlByte(spelling) &&
         !editor_text::holdsControlByte(context);
}

std::optional<std::string> PublicWordSuggestion::line() const {
  std::vector<char> buffer(kLineCapacity, '\0');
  const std::size_t written = tumarly_word_suggestion(
      word.c_str(), spelling.c_str(), context.c_str(), buffer.data(), buffer.size());
  // A count of zero is taken as failure; otherwise the text runs to the first NUL in the
  // zero-filled buffer.
  if (written < 1) return std::nullopt;
  return std::string(buffer.data());
}

}  // namespace tumarly
