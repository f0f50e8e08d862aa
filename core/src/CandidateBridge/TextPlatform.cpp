/*
 * Maps single UTF-16 units to upper or lower case through two 64K-entry tables, and adds a
 * Latin-script variant that tries the Kazakh Latin pairs before falling back to those tables.
 * ChangeCase and EqualIgnoringCase are built only from LowerUnit and UpperUnit, so a unit gets the
 * same case whether it is changed alone, in a word or in a comparison. The tables are shared
 * read-only state behind a function-local static, so whichever call first needs a unit at or above
 * 0x80 pays the cost of building them.
 */
#include "CandidateBridge/TextPlatform.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <array>

#include "mapping_kernel/Rules.h"
#include "tumarly_text/Case.h"

namespace text_platform {
namespace {

// Per-unit case tables for the Basic Multilingual Plane, built once: most units never
// change, so only those ICU flags as changing are mapped through the full case mapping.
struct UnitCaseTables {
  std::array<char16_t, 0x10000> upper;
  std::array<char16_t, 0x10000> lower;

  UnitCaseTables() {
    // Every unit starts as itself, so surrogates and units without a single-unit mapping keep
    // their identity in both tables.
    for (std::uint32_t c = 0; c < 0x10000; ++c) {
      upper[c] = lower[c] = static_cast<char16_t>(c);
    }
    for (std::uint32_t c = 'a'; c <= 'z'; ++c) upper[c] = static_cast<char16_t>(c - 0x20);
    for (std::uint32_t c = 'A'; c <= 'Z'; ++c) lower[c] = static_cast<char16_t>(c + 0x20);
    for (std::uint32_t c = 0x80; c < 0x10000; ++c) {
      // Lone surrogates have no case, and a one-unit string made from one is not a valid
      // character, so they stay identity.
      if (c >= 0xD800 && c <= 0xDFFF) continue;
      const std::u16string unit(1, static_cast<char16_t>(c));
      if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_CHANGES_WHEN_UPPERCASED)) {
        const std::u16string mapped = text_core::ToUpper(std::u16string_view(unit));
        // A full mapping that expands to more than one unit is dropped and the unit stays itself,
        // so every entry remains exactly one unit.
        if (mapped.size() == 1) upper[c] = mapped[0];
      }
      // U+0130 is skipped explicitly, so the lower table keeps it as itself whatever ToLower would
      // return.
      if (c != 0x130 &&
          u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_CHANGES_WHEN_LOWERCASED)) {
        const std::u16string mapped = text_core::ToLower(std::u16string_view(unit));
        if (mapped.size() == 1) lower[c] = mapped[0];
      }
    }
  }
};

const UnitCaseTables& Tables() {
  static const UnitCaseTables tables;  // thread-safe initialisation
  return tables;
}

}  // namespace

char16_t LowerUnit(char16_t unit) {
  // The ASCII fast path never touches the tables, so callers that see only ASCII never trigger the
  // build.
  if (unit < 0x80) return (unit >= u'A' && unit <= u'Z') ? unit + 0x20 : unit;
  return Tables().lower[unit];
}

char16_t UpperUnit(char16_t unit) {
  if (unit < 0x80) return (unit >= u'a' && unit <= u'z') ? unit - 0x20 : unit;
  return Tables().upper[unit];
}

void ChangeCase(desktop_core::WideText& text, std::size_t count, bool upper) {
  const std::size_t n = count < text.size() ? count : text.size();
  for (std::size_t i = 0; i < n; ++i) text[i] = upper ? UpperUnit(text[i]) : LowerUnit(text[i]);
}

bool EqualIgnoringCase(desktop_core::WideView a, desktop_core::WideView b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Identical units short-circuit before any lookup. The comparison is unit by unit, so texts of
    // different lengths never match, even when a multi-unit case mapping would make them equal.
    if (a[i] != b[i] && LowerUnit(a[i]) != LowerUnit(b[i])) return false;
  }
  return true;
}

char16_t LowerUnit(char16_t unit, desktop_core::Script script) {
  if (script == desktop_core::Script::latin) {
    // A zero result means the unit has no Kazakh pair and falls through to the general table; a
    // nonzero one wins, for example for the I/ı pair that the general table would map otherwise.
    if (const char32_t lower = mapping_kernel::KazakhLatinLower(unit)) {
      return static_cast<char16_t>(lower);
    }
  }
  return LowerUnit(unit);
}

char16_t UpperUnit(char16_t unit, desktop_core::Script script) {
  if (script == desktop_core::Script::latin) {
    if (const char32_t upper = mapping_kernel::KazakhLatinUpper(unit)) {
      return static_cast<char16_t>(upper);
    }
  }
  return UpperUnit(unit);
}

void ChangeCase(desktop_core::WideText& text, std::size_t count, bool upper,
                desktop_core::Script script) {
  // The count is clamped to the text, so a count of 5 on a three-unit text changes three units.
  const std::size_t n = count < text.size() ? count : text.size();
  for (std::size_t i = 0; i < n; ++i) {
    text[i] = upper ? UpperUnit(text[i], script) : LowerUnit(text[i], script);
  }
}

bool EqualIgnoringCase(desktop_core::WideView a, desktop_core::WideView b,
                       desktop_core::Script script) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && LowerUnit(a[i], script) != LowerUnit(b[i], script)) return false;
  }
  return true;
}

}  // namespace text_platform
