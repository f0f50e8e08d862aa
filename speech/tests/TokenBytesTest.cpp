/*
 * Tests the token-byte scheme of the speech library. DeriveTokens rewrites a tokens file so that a
 * token whose bytes are not whole UTF-8 is spelled with one private character per byte.
 * RestoreTokenBytes joins runs of such characters back into bytes after decoding. IsWholeUtf8 then
 * rejects any letter still left broken.
 */
#include "TokenBytes.h"

#include <gtest/gtest.h>

namespace dybys {
namespace {

// "base64 id" lines, as a tokens file holds them.
std::string line(const std::string& base64, int id) {
  // Each line holds the token's base64 text, a space, its id and a line break, so expected and
  // derived files are built the same way.
  return base64 + " " + std::to_string(id) + "\n";
}

TEST(TokenBytes, TokensThatAreNotWholeUtf8BecomeByteCharactersAndComeBack) {
  const struct {
    std::string tokens;
    std::string derived;
    const char* why;
  } rows[] = {
      {line("0YHTmdC70LXQvA==", 0), line("0YHTmdC70LXQvA==", 0), "a whole word stays as it is"},
      // "с\xD3": с is D1 81; each byte becomes U+F00D1, U+F0081, U+F00D3.
      {line("0YHT", 0), line("87CDkfOwgoHzsIOT", 0), "a token ending inside ә"},
      {line("PHxlbmRvZnRleHR8Pg==", 2), line("PHxlbmRvZnRleHR8Pg==", 2), "a special token"},
      {"", "", "an empty file"},
  };
  for (const auto& row : rows) {
    // An empty optional would mean the file was refused; every row here, including the empty file,
    // must be accepted.
    const std::optional<std::string> derived = DeriveTokens(row.tokens);
    ASSERT_TRUE(derived) << row.why;
    EXPECT_EQ(*derived, row.derived) << row.why;
  }
  // Text that is not valid base64 makes the whole file fail rather than being copied through.
  EXPECT_EQ(DeriveTokens("not base64! 3\n"), std::nullopt) << "a broken tokens file is refused";
}

TEST(TokenBytes, RestoringJoinsTheBytesOfSplitLetters) {
  const struct {
    std::string text;
    std::string restored;
    const char* why;
  } rows[] = {
      {"\xf3\xb0\x83\x91\xf3\xb0\x82\x81\xf3\xb0\x83\x93\xf3\xb0\x82\x99лем", "сәлем",
       "с, then ә from two byte tokens"},
      {"сәлем әлем", "сәлем әлем", "text without byte characters is untouched"},
      {"\xf3\xb0\x83\x93", "\xd3", "a lone byte comes back broken, for the check to refuse"},
  };
  for (const auto& row : rows) {
    // Ordinary Cyrillic next to byte characters is kept as it is; only the byte characters become
    // bytes.
    EXPECT_EQ(RestoreTokenBytes(row.text), row.restored) << row.why;
  }
  EXPECT_TRUE(IsWholeUtf8("сәлем"));
  // A letter cut after its lead byte is not whole UTF-8, so the byte-per-character fallback cannot
  // hide a split letter.
  EXPECT_FALSE(IsWholeUtf8("с\xd3"));
  EXPECT_FALSE(IsWholeUtf8("\xed\xa0\x80")) << "a surrogate";
}

}  // namespace
}  // namespace dybys
