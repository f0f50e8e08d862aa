/*
 * Shared helpers: names for input modes, splitting resource text into lines and tab-separated
 * fields, and the case and punctuation rules applied to rendered text.
 */
#include "ustin/Types.h"

#include "Fields.h"
#include "KazakhCase.h"
#include "tumarly_text/Case.h"
#include "tumarly_text/CharClass.h"

namespace ustin {
namespace {

struct ModeNames {
  InputMode mode;
  std::string_view raw;
  std::string_view label;
};
// raw is the stored name that inputModeFromRaw reads back, and label is the name shown to the
// user. A mode missing from this table gives an empty view from rawValue and label.
constexpr std::array<ModeNames, 3> kModeNames = {{
    {InputMode::phonetic, "phonetic", "Phonetic"},
    {InputMode::direct, "direct", "Direct"},
    {InputMode::literal, "literal", "ABC"},
}};

constexpr char32_t kByteOrderMark = U'\uFEFF';

bool HoldsAsciiLowerCase(std::u32string_view text) {
  for (char32_t c : text) {
    if (c >= U'a' && c <= U'z') return true;
  }
  return false;
}

}  // namespace

std::string_view rawValue(InputMode mode) {
  for (const ModeNames& names : kModeNames) {
    if (names.mode == mode) return names.raw;
  }
  return {};
}

std::optional<InputMode> inputModeFromRaw(std::string_view raw) {
  for (const ModeNames& names : kModeNames) {
    if (names.raw == raw) return names.mode;
  }
  return std::nullopt;
}

std::string_view label(InputMode mode) {
  for (const ModeNames& names : kModeNames) {
    if (names.mode == mode) return names.label;
  }
  return {};
}

// Drops a leading byte order mark, treats CRLF as a single break, and skips empty lines and lines
// starting with '#'. A lone CR stays in the line, and a last line without a newline is kept.
std::vector<std::u32string> lines(std::u32string_view text) {
  if (!text.empty() && text.front() == kByteOrderMark) text.remove_prefix(1);
  std::vector<std::u32string> result;
  std::u32string line;
  const auto keep = [&] {
    if (!line.empty() && line.front() != U'#') result.push_back(line);
    line.clear();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') continue;
    if (text[i] == U'\n') {
      keep();
    } else {
      line.push_back(text[i]);
    }
  }
  keep();
  return result;
}

// n tabs give n+1 fields, empty ones included, so every line yields at least one field; the views
// point into line. Example: "a\t\tb" gives "a", "", "b".
std::vector<std::u32string_view> SplitFields(std::u32string_view line) {
  std::vector<std::u32string_view> fields;
  std::size_t start = 0;
  for (std::size_t tab = line.find(U'\t'); tab != std::u32string_view::npos;
       tab = line.find(U'\t', start)) {
    fields.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
  fields.push_back(line.substr(start));
  return fields;
}

// Only a capital first typed letter changes the result. If any ASCII lowercase letter was typed,
// only the first rendered letter is capitalised; otherwise all of it is. Example: typed "Sh"
// capitalises the first letter, while "SH" or "S" capitalise the whole word.
std::u32string applyCase(std::u32string_view rendered, Script script, std::u32string_view typed) {
  if (rendered.empty() || script == Script::arabic || typed.empty()) {
    return std::u32string(rendered);
  }
  if (!kazakh_case::IsCapital(typed.front())) return std::u32string(rendered);
  if (HoldsAsciiLowerCase(typed)) return kazakh_case::UpperFirst(rendered, script);
  return kazakh_case::Upper(rendered, script);
}

std::u32string upperFirst(std::u32string_view text) {
  if (text.empty()) return {};
  return text_core::UpperOf(text.front()) + std::u32string(text.substr(1));
}

bool combiningMark(char32_t scalar) { return text_core::IsCombiningMark(scalar); }

std::u32string localizePunctuation(std::u32string_view text, Script script) {
  std::u32string result(text);
  if (script != Script::arabic) return result;
  for (char32_t& c : result) {
    if (c == U',') c = U'\u060C';
    if (c == U';') c = U'\u061B';
    if (c == U'?') c = U'\u061F';
  }
  return result;
}

}  // namespace ustin
