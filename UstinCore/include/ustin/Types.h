#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tumarly_text/Case.h"
#include "tumarly_text/Script.h"

// The core module's shared text types. All its text is Unicode scalars.
namespace ustin {

using Script = text_core::Script;

// Every case mapping of the module uses this fixed locale, never the user's.
inline constexpr const char* invariantLocale = text_core::kInvariantLocale;

// The composition mode of a composition session.
enum class InputMode { phonetic, direct, literal };

inline constexpr std::array<InputMode, 3> allInputModes = {InputMode::phonetic, InputMode::direct,
                                                           InputMode::literal};

// "phonetic", "direct" or "literal": the value stored and read back.
std::string_view rawValue(InputMode mode);
std::optional<InputMode> inputModeFromRaw(std::string_view raw);
std::string_view label(InputMode mode);

// One row of the phonetic mapping table; the Arabic-based spelling may be empty.
struct Mapping {
  std::u32string cyrillic;
  std::u32string latin;
  std::u32string arabic;
  bool operator==(const Mapping&) const = default;
};

// One flagged word of a conversion; offset and length count UTF-16 units of the output.
struct ConversionIssue {
  std::size_t offset = 0;
  std::size_t length = 0;
  std::u32string source;
  std::u32string reason;
  bool operator==(const ConversionIssue&) const = default;
};

struct ConversionResult {
  std::u32string text;
  std::vector<ConversionIssue> issues;
  bool operator==(const ConversionResult&) const = default;
};

// The only error the module raises; what() and errorDescription() give the message.
class LinguisticError : public std::runtime_error {
 public:
  explicit LinguisticError(const std::string& message) : std::runtime_error(message) {}
  static LinguisticError invalid(const std::string& message) { return LinguisticError(message); }
  std::string errorDescription() const { return what(); }
};

// The lines of a resource text: a leading byte-order mark dropped, CR LF made LF, empty
// lines and lines beginning with "#" skipped. A CR alone stays in its line.
std::vector<std::u32string> lines(std::u32string_view text);

// Gives `rendered` the case of the typed code: title case when the code begins with a
// capital and holds a lower-case ASCII letter, all capitals when it holds none. The
// Arabic-based script has no case. Latin follows the Kazakh pairs I/ı and İ/i.
std::u32string applyCase(std::u32string_view rendered, Script script, std::u32string_view typed);

// The first scalar upper-cased in the invariant locale, the rest unchanged.
std::u32string upperFirst(std::u32string_view text);

// U+0300 or above, a non-spacing or enclosing mark, and not alphabetic.
bool combiningMark(char32_t scalar);

// The Arabic-based script's comma, semicolon and question mark; other scripts unchanged.
std::u32string localizePunctuation(std::u32string_view text, Script script);

}  // namespace ustin
