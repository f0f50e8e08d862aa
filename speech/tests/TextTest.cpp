/*
 * Checks the library's strict UTF-8 reading against two references. The first is a table of
 * hand-picked byte strings at the edges of each rule. The second is ICU's converter, run over
 * random bytes. Decode must report both validity and whether any Cyrillic code point occurs, and
 * ValidUtf8 must agree with Decode's validity. Canonical, which builds on the same check, is
 * tested for its trimming and for requiring Cyrillic text.
 */
#include <gtest/gtest.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <random>
#include <string>

#include "Text.h"

namespace {

// One row of the table; `cyrillic` is compared only when `valid` is true, so rows of invalid text
// set it false without meaning anything by it.
struct Utf8Case {
  std::string text;
  bool valid;
  bool cyrillic;
  const char* why;
};

// The rows sit on both sides of each boundary: first and last Cyrillic code point, first and last
// C1 control, and the code points just outside the embedding and isolate controls. A shifted range
// check fails on one of its neighbours.
TEST(StrictUtf8, AcceptsOnlyTextSafeToType) {
  const Utf8Case cases[] = {
      {"", true, false, "empty text"},
      {"abc\t\n\r", true, false, "TAB, LF and CR are the controls allowed"},
      {"сәлем", true, true, "Kazakh Cyrillic"},
      {"\xD0\x80", true, true, "U+0400, first Cyrillic"},
      {"\xD4\xAF", true, true, "U+052F, last of Cyrillic Supplement"},
      {"\xD4\xB0", true, false, "U+0530 is Armenian, not Cyrillic"},
      {"\xEF\xBF\xBF", true, false, "U+FFFF is allowed"},
      {"\xF4\x8F\xBF\xBF", true, false, "U+10FFFF, the last code point"},
      {"\xE2\x80\x8F", true, false, "U+200F RLM is not an embedding control"},
      {std::string("a\0b", 3), false, false, "U+0000"},
      {"\x01", false, false, "C0 control"},
      {"\x1F", false, false, "C0 control U+001F"},
      {"\x7F", false, false, "DEL"},
      {"\xC2\x80", false, false, "U+0080, first C1 control"},
      {"\xC2\x85", false, false, "U+0085 NEL"},
      {"\xC2\x9F", false, false, "U+009F, last C1 control"},
      {"\xC2\xA0", true, false, "U+00A0 follows the C1 block"},
      {"\xE2\x80\xAA", false, false, "U+202A LRE"},
      {"\xE2\x80\xAE", false, false, "U+202E RLO"},
      {"\xE2\x80\xAF", true, false, "U+202F narrow no-break space"},
      {"\xE2\x81\xA6", false, false, "U+2066 LRI"},
      {"\xE2\x81\xA9", false, false, "U+2069 PDI"},
      {"\xE2\x81\xA5", true, false, "U+2065 precedes the isolates"},
      {"\xE2\x81\xAA", true, false, "U+206A follows the isolates"},
      {"\xC0\xAF", false, false, "overlong two-byte lead"},
      {"\xC1\xBF", false, false, "lead 0xC1"},
      {"\xE0\x80\xAF", false, false, "overlong three-byte"},
      {"\xF0\x80\x80\xAF", false, false, "overlong four-byte"},
      {"\xED\xA0\x80", false, false, "surrogate U+D800"},
      {"\xED\xBF\xBF", false, false, "surrogate U+DFFF"},
      {"\xF4\x90\x80\x80", false, false, "above U+10FFFF"},
      {"\xF5\x80\x80\x80", false, false, "lead 0xF5"},
      {"\xFF", false, false, "lead 0xFF"},
      {"\x80", false, false, "lone continuation byte"},
      {"\xD1", false, false, "sequence cut at the end"},
      {"\xE2\x82", false, false, "three-byte sequence cut short"},
      {"\xD1\x41", false, false, "continuation byte out of range"},
      {"сәлем \xC2\x85", false, false, "a bad code point after Cyrillic fails the whole text"},
  };
  for (const Utf8Case& c : cases) {
    const dybys::Decoded decoded = dybys::Decode(c.text);
    EXPECT_EQ(decoded.valid, c.valid) << c.why;
    // For invalid text the Cyrillic flag is left unchecked, since the table gives no expectation
    // for it.
    if (c.valid) {
      EXPECT_EQ(decoded.cyrillic, c.cyrillic) << c.why;
    }
    // The plain validity check must give the same answer as Decode on every row, so the two cannot
    // drift apart.
    EXPECT_EQ(dybys::ValidUtf8(c.text), c.valid) << c.why;
  }
}

struct CanonicalCase {
  std::string raw;
  bool valid;
  std::string text;
  const char* why;
};

TEST(Canonical, TrimsBlanksAndDemandsCyrillic) {
  const CanonicalCase cases[] = {
      {"", true, "", "empty"},
      {" \t\r\n ", true, "", "blanks only"},
      {" сәлем әлем\n", true, "сәлем әлем", "leading space and trailing line break"},
      {"\tсәлем  әлем\r\n", true, "сәлем  әлем", "inner spaces kept"},
      {"hello world", false, "", "Latin letters only"},
      {"OK сәлем", true, "OK сәлем", "Latin beside Cyrillic"},
      {"\xC2\xA0сәлем\xC2\xA0", true, "\xC2\xA0сәлем\xC2\xA0", "only ASCII blanks are trimmed"},
      {" сәлем\xE2\x80\xAE", false, "", "an override control makes the text invalid"},
      {"123", false, "", "digits are not Cyrillic"},
  };
  for (const CanonicalCase& c : cases) {
    // Starting from a non-empty value proves that Canonical always writes `out`, including the
    // empty string on failure, rather than leaving what the caller had.
    std::string out = "stale";
    // The return value says whether the text was accepted; the rows show that blank-only text is
    // accepted with an empty result, while text without Cyrillic is refused.
    EXPECT_EQ(dybys::Canonical(c.raw, out), c.valid) << c.why;
    EXPECT_EQ(out, c.text) << c.why;
  }
}

}  // namespace

namespace {

// A second opinion: ICU's strict UTF-8 conversion, then the code points the library refuses.
bool IcuAgrees(const std::string& text, bool* cyrillic) {
  UErrorCode error = U_ZERO_ERROR;
  // One UTF-16 unit per UTF-8 byte is always enough, since a four-byte sequence yields only two
  // units; the extra unit leaves room for ICU's terminator.
  std::u16string units(text.size() + 1, u'\0');
  int32_t length = 0;
  u_strFromUTF8(reinterpret_cast<UChar*>(units.data()), static_cast<int32_t>(units.size()), &length,
                text.data(), static_cast<int32_t>(text.size()), &error);
  // Without a substitution character, ICU's conversion fails on overlong forms, surrogates, values
  // past U+10FFFF and cut sequences, so these are refused before the code-point loop.
  if (U_FAILURE(error)) return false;
  *cyrillic = false;
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    // Advances `i` by one unit, or by two for a surrogate pair, and yields the whole code point in
    // `c`.
    U16_NEXT(units.data(), i, length, c);
    // Mirrors the table's refused set: C0 controls except TAB, LF and CR, then DEL, the C1 block
    // U+0080–U+009F, U+202A–U+202E and U+2066–U+2069.
    const bool control = (c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D) || c == 0x7F ||
                         (c >= 0x80 && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) ||
                         (c >= 0x2066 && c <= 0x2069);
    if (control) return false;
    // The same Cyrillic span the table tests at its ends, U+0400 to U+052F.
    if (c >= 0x0400 && c <= 0x052F) *cyrillic = true;
  }
  return true;
}

TEST(StrictUtf8, AgreesWithIcuOnRandomBytes) {
  // Bytes drawn mostly from lead and continuation ranges, where the mistakes hide.
  static constexpr unsigned char kPool[] = {0x00, 0x09, 0x1F, 0x41, 0x7F, 0x80, 0x85, 0x9F,
                                            0xA0, 0xAA, 0xBF, 0xC1, 0xC2, 0xD0, 0xD4, 0xDF,
                                            0xE0, 0xE2, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
  // A fixed seed makes every run draw the same 200000 strings, so a failure can be reproduced.
  std::mt19937 random(2024);
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kPool - 1);
  // Strings of up to seven bytes can hold a full four-byte sequence plus neighbours, and length
  // zero covers empty text.
  std::uniform_int_distribution<int> size(0, 7);
  for (int round = 0; round < 200000; ++round) {
    std::string text;
    for (int n = size(random); n > 0; --n) text.push_back(static_cast<char>(kPool[pick(random)]));
    bool cyrillic = false;
    const bool expected = IcuAgrees(text, &cyrillic);
    const dybys::Decoded decoded = dybys::Decode(text);
    // ASSERT stops at the first disagreement, and PrintToString shows the exact bytes that caused
    // it.
    ASSERT_EQ(decoded.valid, expected) << testing::PrintToString(text);
    if (expected) {
      ASSERT_EQ(decoded.cyrillic, cyrillic) << testing::PrintToString(text);
    }
  }
}

}  // namespace
