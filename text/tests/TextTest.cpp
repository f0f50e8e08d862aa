/*
 * Unit tests for the text core: strict UTF conversion, case mapping, character classes and the raw
 * values of Script.
 */
#include <gtest/gtest.h>

#include "tumarly_text/Case.h"
#include "tumarly_text/CharClass.h"
#include "tumarly_text/Script.h"
#include "tumarly_text/Utf.h"

namespace text_core {
namespace {

TEST(Utf, StrictDecodingRefusesMalformedSequences) {
  struct Case {
    std::string bytes;
    bool valid;
    const char* why;
  };
  // Each case runs through both UTF-8 decoders: Utf8ToUtf16, with its fast paths, and the strict
  // Utf8ToScalars. The two must agree on every input.
  const Case cases[] = {
      {"", true, "empty text is valid and empty"},
      {"\xD2\x9B", true, "two-byte Cyrillic letter"},
      {"\xF0\x9F\x98\x80", true, "supplementary scalar"},
      {"\xFF\xFE", false, "a UTF-16 byte-order mark is not UTF-8"},
      {"\xED\xA0\x80", false, "an encoded surrogate"},
      {"\xC0\xAF", false, "an overlong form"},
      {"a\x80", false, "a stray continuation byte"},
      {"\xE2\x82", false, "a truncated sequence"},
      {"\xD2", false, "a two-byte lead at the end"},
      {"\xD2\x41", false, "a two-byte lead without its continuation"},
      {"\xC1\xBF", false, "an overlong two-byte form"},
      {"a\xD2\x9B\xC3\xA4z", true, "ASCII and two-byte letters mixed"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8ToUtf16(c.bytes).has_value(), c.valid) << c.why;
    EXPECT_EQ(Utf8ToScalars(c.bytes).has_value(), c.valid) << c.why;
  }
}

TEST(Utf, LoneSurrogatesDoNotEncode) {
  // A lone high surrogate and a lone low surrogate each make Utf16ToUtf8 return nullopt, while a
  // valid pair encodes to four bytes.
  EXPECT_FALSE(Utf16ToUtf8(std::u16string(1, u'\xD800')).has_value());
  EXPECT_FALSE(Utf16ToUtf8(std::u16string(1, u'\xDC00')).has_value());
  EXPECT_EQ(Utf16ToUtf8(u"\U0001F600"), std::string("\xF0\x9F\x98\x80"));
  EXPECT_EQ(Utf16Length(U"a\U0001F600"), 3u);
}

// Case mapping may expand one letter into several, as ß into SS. It ignores the Turkish rule for
// dotted and dotless i.
TEST(Case, FullMappingInTheInvariantLocale) {
  EXPECT_EQ(ToUpper(std::u16string_view(u"i")), u"I") << "no Turkish dotted capital";
  EXPECT_EQ(ToUpper(std::u16string_view(u"ß")), u"SS");
  EXPECT_EQ(ToLower(std::u32string_view(U"İ")), U"i\u0307");
  EXPECT_EQ(ToLower(std::u32string_view(U"ӘЛЕМ")), U"әлем");
}

// Combining accents count as non-base marks, not letters, and U+0345 is the exception the message
// names. Whitespace includes NEL and no-break space but not zero-width space.
TEST(CharClass, GeneralCategories) {
  EXPECT_TRUE(IsLetter(U'ә'));
  EXPECT_FALSE(IsLetter(U'\u0301'));
  EXPECT_TRUE(IsNonBase(U'\u0301'));
  EXPECT_TRUE(IsCombiningMark(U'\u0308'));
  EXPECT_FALSE(IsCombiningMark(U'\u0345')) << "U+0345 is alphabetic";
  EXPECT_TRUE(IsWhitespaceOrNewline(U'\u0085'));
  EXPECT_TRUE(IsWhitespaceOrNewline(U'\u00A0'));
  EXPECT_FALSE(IsWhitespaceOrNewline(U'\u200B'));
  EXPECT_TRUE(IsDecimalDigit(U'٣'));
}

// ScriptFromRaw maps 0 to arabic and refuses raw values out of range on either side.
TEST(Script, RawValues) {
  EXPECT_EQ(ScriptFromRaw(0), Script::arabic);
  EXPECT_EQ(ScriptFromRaw(3), std::nullopt);
  EXPECT_EQ(ScriptFromRaw(-1), std::nullopt);
  EXPECT_EQ(kAllScripts.front(), Script::arabic);
}

}  // namespace
}  // namespace text_core
