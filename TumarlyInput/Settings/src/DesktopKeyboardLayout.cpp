#include "Settings/DesktopKeyboardLayout.h"

#include <tumarly.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstdlib>

#include "Settings/CanonicalText.h"
#include "tumarly_text/Case.h"
#include "tumarly_text/Utf.h"
#include "ustin/MappingEngine.h"

namespace tumarly {
namespace {

constexpr std::string_view kLiteral = "=";
constexpr std::string_view kCode = "@";

// The US layout's character on each non-letter key with Shift.
char UsShifted(char key) {
  static constexpr std::string_view kPlain = "1234567890-=[]\\;',./";
  static constexpr std::string_view kShifted = "!@#$%^&*()_+{}|:\"<>?";
  const std::size_t at = kPlain.find(key);
  return at == std::string_view::npos ? key : kShifted[at];
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Equal ignoring case by full case folding, as two spellings of one letter key.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  const std::optional<std::u16string> left = text_core::Utf8ToUtf16(a);
  const std::optional<std::u16string> right = text_core::Utf8ToUtf16(b);
  if (!left || !right) return false;
  UErrorCode status = U_ZERO_ERROR;
  const int32_t order =
      u_strCaseCompare(left->data(), static_cast<int32_t>(left->size()), right->data(),
                       static_cast<int32_t>(right->size()), U_FOLD_CASE_DEFAULT, &status);
  return U_SUCCESS(status) && order == 0;
}

// The desktop's control-character set: general categories Cc and Cf.
bool HoldsControlCharacter(std::u32string_view scalars) {
  return std::any_of(scalars.begin(), scalars.end(), [](char32_t c) {
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & (U_GC_CC_MASK | U_GC_CF_MASK)) != 0;
  });
}

std::vector<std::string> SplitAtSpaces(const char* layer) {
  std::vector<std::string> pieces;
  if (layer == nullptr) return pieces;
  std::string_view rest = layer;
  while (!rest.empty()) {
    const std::size_t space = rest.find(' ');
    if (space != 0) pieces.emplace_back(rest.substr(0, space));
    if (space == std::string_view::npos) break;
    rest.remove_prefix(space + 1);
  }
  return pieces;
}

}  // namespace

std::string_view rawValue(DesktopKeyboardLayout::Choice choice) {
  switch (choice) {
    case DesktopKeyboardLayout::Choice::phonetic:
      return "phonetic";
    case DesktopKeyboardLayout::Choice::regional:
      return "regional";
    case DesktopKeyboardLayout::Choice::custom:
      return "custom";
  }
  return "phonetic";
}

std::optional<DesktopKeyboardLayout::Choice> choiceFromRaw(std::string_view raw) {
  for (const DesktopKeyboardLayout::Choice choice : DesktopKeyboardLayout::kAllChoices)
    if (rawValue(choice) == raw) return choice;
  return std::nullopt;
}

std::optional<std::string_view> DesktopKeyboardLayout::binding(std::size_t position, bool shifted,
                                                               bool caps, Script script) const {
  // 1. An incomplete layout or a position beyond the keys has no binding.
  if (!isComplete() || position >= kKeyCount) return std::nullopt;
  // 2. The key's two layers.
  const std::string& n = normal[position];
  const std::string& s = shift[position];
  // 3. A case pair: two spellings of one letter, or the dotted i of the Latin draft.
  const auto isCasePair = [&] {
    return (n != s && EqualIgnoringCase(n, s)) || (n == "@ii" && s == "=\u0130");
  };
  // 4, 5. Caps Lock inverts Shift on a case pair outside the Arabic-based script.
  bool useShift = shifted;
  if (caps && script != Script::arabic && isCasePair()) useShift = !shifted;
  return std::string_view(useShift ? s : n);
}

std::string DesktopKeyboardLayout::display(std::size_t position, bool shifted, Script script,
                                           const ustin::MappingEngine* engine) const {
  std::string_view binding;
  if (isComplete() && position < kKeyCount) binding = shifted ? shift[position] : normal[position];
  if (binding.empty()) return {};
  // A stored binding may begin with any character, not only "@" or "=".
  const std::string_view payload = binding.substr(canonical_text::firstCharacterSize(binding));
  if (canonical_text::beginsWithCharacter(binding, kCode) && engine != nullptr) {
    const std::optional<std::u32string> unit = text_core::Utf8ToScalars(payload);
    if (!unit) return std::string(payload);
    return text_core::ScalarsToUtf8(engine->renderUnits({*unit}, script, direct));
  }
  return std::string(payload);
}

std::optional<std::string> DesktopKeyboardLayout::validatedBinding(
    std::string_view text, bool direct, const ustin::MappingEngine* engine) {
  // 1. Plain text means a literal; an "@" or "=" joined by a combining mark is plain text.
  std::string binding(text);
  if (!canonical_text::beginsWithCharacter(binding, kCode) &&
      !canonical_text::beginsWithCharacter(binding, kLiteral))
    binding = std::string(kLiteral) + binding;
  // 2, 3, 4. A payload of a few printable characters.
  const std::optional<std::u32string> payload = text_core::Utf8ToScalars(binding.substr(1));
  if (!payload || payload->empty()) return std::nullopt;
  if (text_core::Utf16Length(*payload) > kMaxBindingUnits) return std::nullopt;
  if (HoldsControlCharacter(*payload)) return std::nullopt;
  // 5. A literal binding is typed as it is.
  if (binding.starts_with(kLiteral)) return binding;
  // 6. A code the engine knows keeps the letter case the user typed.
  const std::u32string lowered = text_core::ToLower(std::u32string_view(*payload));
  if (engine != nullptr) {
    const std::vector<std::u32string>& codes = engine->codes();
    if (std::find(codes.begin(), codes.end(), lowered) != codes.end()) return binding;
  }
  // 7. Besides known codes only the separator and the tilde join a typed code.
  if (!direct && (lowered == U"'" || lowered == U"~")) return binding;
  return std::nullopt;
}

const std::vector<std::string>& DesktopKeyboardLayout::keys() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> out;
    const std::string_view all = tumarly_keyboard_keys();
    for (const char key : all) out.emplace_back(1, key);
    return out;
  }();
  return keys;
}

const std::array<DesktopKeyboardLayout::Row, 4>& DesktopKeyboardLayout::rows() {
  static constexpr std::array<Row, 4> kRows = {Row{0, 12}, Row{13, 25}, Row{26, 36}, Row{37, 46}};
  return kRows;
}

const std::unordered_map<int, std::size_t>& DesktopKeyboardLayout::keyPositions() {
  static const std::unordered_map<int, std::size_t> positions = [] {
    std::unordered_map<int, std::size_t> out;
    for (std::size_t position = 0; position < kKeyCount; ++position)
      out.emplace(tumarly_keyboard_mac_key(position), position);
    return out;
  }();
  return positions;
}

const DesktopKeyboardLayout& DesktopKeyboardLayout::phonetic() {
  static const DesktopKeyboardLayout layout = [] {
    DesktopKeyboardLayout out;
    for (const std::string& key : keys()) {
      const char c = key.front();
      if (c == '\'') {
        out.normal.push_back("@'");
      } else if (IsAsciiLetter(c)) {
        out.normal.push_back(std::string("@") + static_cast<char>(c | 0x20));
      } else {
        out.normal.push_back(std::string("=") + c);
      }
      if (c == '`') {
        out.shift.push_back("@~");
      } else if (IsAsciiLetter(c)) {
        out.shift.push_back(std::string("@") + static_cast<char>(c & ~0x20));
      } else {
        out.shift.push_back(std::string("=") + UsShifted(c));
      }
    }
    return out;
  }();
  return layout;
}

const std::vector<DesktopKeyboardLayout>& DesktopKeyboardLayout::regionalLayouts() {
  static const std::vector<DesktopKeyboardLayout> layouts = [] {
    std::vector<DesktopKeyboardLayout> out;
    for (const Script script : text_core::kAllScripts) {
      const int number = static_cast<int>(text_core::RawValue(script));
      const char* normal = tumarly_keyboard_layer(number, 0);
      const char* shift = tumarly_keyboard_layer(number, 1);
      // The preset table always has every script; a missing one is a broken build.
      if (normal == nullptr || shift == nullptr) std::abort();
      out.push_back({true, SplitAtSpaces(normal), SplitAtSpaces(shift)});
    }
    return out;
  }();
  return layouts;
}

}  // namespace tumarly
