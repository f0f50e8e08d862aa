/*
 * Tests ReadMoCatalog on catalogs built in memory by Catalog, which writes the gettext binary
 * layout in either byte order. The shared kKazakh catalog has a header entry, a plain message and
 * a message whose NUL-separated plural forms become separate translations. Broken variants of this
 * catalog must be refused.
 */
#include "MoCatalog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// A catalog laid out as msgfmt writes it: header, two descriptor tables, then the strings,
// each followed by a NUL.
std::string Catalog(const Pairs& pairs, bool bigEndian = false) {
  std::string bytes;
  auto word = [&](std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
      // Little endian writes the low byte first (shifts 0, 8, 16, 24), and big endian reverses the
      // shifts.
      const int shift = bigEndian ? 24 - 8 * i : 8 * i;
      bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
  };
  const auto count = static_cast<std::uint32_t>(pairs.size());
  // The seven header words take 28 bytes, and each table holds one 8-byte descriptor per pair.
  // With 3 pairs, the translations table starts at 52 and the strings start at 76.
  const std::uint32_t originals = 28;
  const std::uint32_t translations = originals + 8 * count;
  std::uint32_t next = translations + 8 * count;
  word(0x950412de);
  word(0);
  word(count);
  word(originals);
  word(translations);
  // A hash table size of zero and an offset of zero: the catalog has no hash table.
  word(0);
  word(0);
  std::string strings;
  auto place = [&](const std::string& text) {
    word(static_cast<std::uint32_t>(text.size()));
    word(next);
    strings += text;
    strings.push_back('\0');
    // Offsets skip the NUL after each string, which the written length leaves out.
    next += static_cast<std::uint32_t>(text.size()) + 1;
  };
  for (const auto& pair : pairs) place(pair.first);
  for (const auto& pair : pairs) place(pair.second);
  return bytes + strings;
}

const Pairs kKazakh = {
    {"", "Content-Type: text/plain; charset=UTF-8\n"},
    {"Open", "Ашу"},
    {std::string("file") + '\0' + "files", std::string("файл") + '\0' + "файлдар"},
};

TEST(MoCatalog, ReadsTranslationsAndPluralFormsInEitherByteOrder) {
  // The header entry yields no translation, and the plural entry yields two.
  const std::vector<std::string> expected = {"Ашу", "файл", "файлдар"};
  for (const bool bigEndian : {false, true}) {
    const auto catalog = wordlists::ReadMoCatalog(Catalog(kKazakh, bigEndian));
    ASSERT_TRUE(catalog.has_value()) << "big endian " << bigEndian;
    EXPECT_EQ(catalog->translations, expected) << "big endian " << bigEndian;
  }
}

TEST(MoCatalog, RefusesWhatItCannotReadAsUtf8Catalog) {
  const std::string good = Catalog(kKazakh);
  std::string badMagic = good;
  badMagic[0] = 'X';
  // 28 + 8 reaches the second descriptor, + 4 reaches its offset word, and + 3 reaches that word's
  // last byte.
  std::string pastTheEnd = good;
  pastTheEnd[28 + 8 + 4 + 3] = '\x7F';  // high byte of the second msgid's offset
  struct Case {
    std::string bytes;
    const char* why;
  };
  // Cutting 3 bytes removes the last translation's NUL and the final two-byte letter of its text.
  const Case cases[] = {
      {good.substr(0, 20), "shorter than the header"},
      {badMagic, "not a gettext catalog"},
      {good.substr(0, good.size() - 3), "a string runs past the end"},
      {pastTheEnd, "an offset past the end"},
      {Catalog({{"", "Content-Type: text/plain; charset=KOI8-R\n"}, {"Open", "\xE1"}}),
       "a charset other than UTF-8"},
  };
  for (const Case& c : cases) EXPECT_FALSE(wordlists::ReadMoCatalog(c.bytes)) << c.why;
}

}  // namespace
