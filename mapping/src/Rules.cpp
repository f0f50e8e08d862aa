/*
 * Decides which characters count as word letters in each of the three scripts and holds small
 * per-character mappings: punctuation exchange to and from the Arabic-based script, the special
 * Kazakh Latin case pairs, and classes of Arabic letters. Every function is stateless and looks
 * only at the character it is given. The lists in the anonymous namespace feed only WordChar and
 * ExchangePunctuation.
 */
#include "mapping_kernel/Rules.h"

#include <unicode/uchar.h>

#include <algorithm>

namespace mapping_kernel {
namespace {

constexpr std::array<char32_t, 9> kArabicExtraLetters = {0x067E, 0x0686, 0x06AD, 0x06AF, 0x06BE,
                                                         0x06C6, 0x06C7, 0x06CB, 0x06D5};

constexpr std::array<char32_t, 17> kLatinExtraLetters = {U'Ä', U'Ñ', U'Ö', U'Ü', U'ä',     U'ñ',
                                                         U'ö', U'ü', U'Ğ', U'ğ', U'İ',     U'ı',
                                                         U'Ş', U'ş', U'Ū', U'ū', U'\u02BC'};

// A linear search is enough here because each list is short and fixed at compile time.
template <std::size_t N>
bool Among(char32_t c, const std::array<char32_t, N>& list) {
  return std::find(list.begin(), list.end(), c) != list.end();
}

struct PunctuationPair {
  char32_t latin;
  char32_t arabic;
};
constexpr std::array<PunctuationPair, 3> kPunctuation = {
    {{U',', U'\u060C'}, {U';', U'\u061B'}, {U'?', U'\u061F'}}};

}  // namespace

// A word is a run of characters for which this returns true, so any other character, such as a
// digit or punctuation, ends the word. An enumerator not handled by the switch falls through to
// false.
bool WordChar(char32_t c, Script script) {
  switch (script) {
    case Script::arabic:
      return (c >= 0x0621 && c <= 0x064A) || (c >= 0x0674 && c <= 0x0678) ||
             Among(c, kArabicExtraLetters);
    case Script::cyrillic:
      return c >= 0x0400 && c <= 0x052F;
    case Script::latin:
      return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || Among(c, kLatinExtraLetters);
  }
  return false;
}

// The Latin form becomes the Arabic form only when the target is Arabic, and the Arabic form
// becomes the Latin form only when the source is Arabic. For example, ',' with an Arabic target
// returns U+060C. Any other character, or any other pair of scripts, returns c unchanged.
char32_t ExchangePunctuation(char32_t c, Script source, Script target) {
  for (const PunctuationPair& pair : kPunctuation) {
    if (target == Script::arabic && c == pair.latin) return pair.arabic;
    if (source == Script::arabic && c == pair.arabic) return pair.latin;
  }
  return c;
}

bool IsLowerCaseLetter(char32_t c) { return u_islower(static_cast<UChar32>(c)) != 0; }

// A return of 0 means no special rule applies and generic lowering should be used. The case this
// covers: plain 'I' lowers to dotless 'ı', not to 'i'.
char32_t KazakhLatinLower(char32_t c) {
  if (c == U'I') return U'ı';
  if (c == U'İ') return U'i';
  return 0;
}

// A return of 0 means generic upper-casing applies; only 'i' gets the dotted capital.
char32_t KazakhLatinUpper(char32_t c) { return c == U'i' ? U'İ' : 0; }

bool IsControl(char32_t c) { return u_charType(static_cast<UChar32>(c)) == U_CONTROL_CHAR; }

namespace arabic {

bool IsFrontMarker(char32_t c) { return c == 0x0674 || c == 0x06D5 || c == 0x0643 || c == 0x06AF; }

bool IsBackVowel(char32_t c) { return c == 0x0627 || c == 0x0648 || c == 0x0649 || c == 0x06C7; }

bool IsBackConsonant(char32_t c) { return c == 0x0642 || c == 0x0639; }

// Maps each of four combined letters to the base letter it carries. Any other character returns 0,
// which means it is not one of them.
char32_t LigatureBase(char32_t c) {
  switch (c) {
    case 0x0675:
      return 0x0627;
    case 0x0676:
      return 0x0648;
    case 0x0677:
      return 0x06C7;
    case 0x0678:
      return 0x064A;
  }
  return 0;
}

}  // namespace arabic
}  // namespace mapping_kernel
