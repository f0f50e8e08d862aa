/*
 * Tests how stored ids map to typefaces per script, and how the bundled font files register. It
 * also tests how missing or broken files fall back to the system font, and that every offered face
 * draws all letters its scripts use. Registration is exercised directly on a folder, apart from
 * the per-process registration, which finds no Fonts folder when run here.
 */
#include "Appearance/CandidateTypeface.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QGuiApplication>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTextStream>
#include <vector>

namespace tumarly {
namespace {

using text_core::Script;

// The build's share folder, standing where the bundle's Fonts folder would.
const QString kBundleFonts = QStringLiteral(TUMARLY_SHARE_DIR "/Fonts");

QString fileOf(const CandidateTypefaceRow& row) {
  return QString::fromUtf8(row.fontFile.data(), qsizetype(row.fontFile.size()));
}

TEST(CandidateTypeface, StoredIdsAreKeptOnlyWhereTheScriptOffersThem) {
  struct Case {
    Script script;
    std::optional<std::int64_t> saved;
    std::uint32_t expected;
    const char* why;
  } cases[] = {
      {Script::arabic, std::nullopt, 1, "nothing stored: Scheherazade for the Arabic-based script"},
      {Script::cyrillic, std::nullopt, 0, "nothing stored: the system font elsewhere"},
      {Script::arabic, 6, 1, "a Cyrillic and Latin face is refused for the Arabic-based script"},
      {Script::cyrillic, 3, 0, "an Arabic face is refused for Cyrillic"},
      {Script::latin, 7, 7, "Noto Serif suits Latin"},
      {Script::arabic, 5, 5, "UKIJ Tuz Kitab suits the Arabic-based script"},
      {Script::arabic, 0, 0, "the system font suits every script"},
      {Script::latin, 0, 0, "the system font suits every script"},
      {Script::arabic, -1, 1, "negative values do not fit"},
      {Script::cyrillic, 8, 0, "ids past the table are not offered"},
      {Script::latin, (std::int64_t{1} << 32) + 6, 0, "a value past 32 bits does not wrap to 6"},
      {Script::arabic, (std::int64_t{1} << 32) + 2, 1, "a value past 32 bits does not wrap to 2"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CandidateTypeface(c.script, c.saved).id, c.expected) << c.why;
}

TEST(CandidateTypeface, ChoicesPerScriptInTheSettingsOrder) {
  using Ids = std::vector<std::uint32_t>;
  const auto ids = [](Script script) {
    const auto choices = CandidateTypeface::choices(script);
    return Ids(choices.begin(), choices.end());
  };
  EXPECT_EQ(ids(Script::arabic), (Ids{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(ids(Script::cyrillic), (Ids{0, 6, 7}));
  EXPECT_EQ(ids(Script::latin), (Ids{0, 6, 7}));
}

TEST(CandidateTypeface, IdsPastTheTableReadTheSystemRow) {
  for (std::uint32_t id : {8u, 9u, 0xFFFFFFFFu}) {
    CandidateTypeface typeface;
    typeface.id = id;
    EXPECT_EQ(typeface.row().id, 0u) << id;
    // Row 0's height shows the fallback row was read.
    EXPECT_EQ(typeface.row().rowHeight, 34) << id;
  }
}

TEST(CandidateTypeface, EveryBundledFileRegisters) {
  const RegisteredTypefaces typefaces = registerCandidateFonts(kBundleFonts);
  // The system row, id 0, has no file, so it never appears here.
  EXPECT_EQ(typefaces.ids, (std::set<std::uint32_t>{1, 2, 3, 4, 5, 6, 7}));
  for (const auto& [id, family] : typefaces.families) {
    CandidateTypeface typeface;
    typeface.id = id;
    const QFont font = typeface.wordFont(typefaces);
    // QFontInfo reports the family actually matched, so a face that silently failed to resolve
    // would show here.
    EXPECT_EQ(QFontInfo(font).family(), family) << "the word font is the registered face " << id;
    EXPECT_EQ(font.pixelSize(), typeface.row().size) << id;
  }
}

// A second registration of the same files must give the same ids and families.
TEST(CandidateTypeface, RegisteringAgainCountsAsRegistered) {
  const RegisteredTypefaces first = registerCandidateFonts(kBundleFonts);
  const RegisteredTypefaces again = registerCandidateFonts(kBundleFonts);
  EXPECT_EQ(again.ids, first.ids);
  EXPECT_EQ(again.families, first.families);
}

TEST(CandidateTypeface, OutsideABundleNothingRegistersAndFacesFallBack) {
  // The test program does not stand in an installed tree, so there is no Fonts folder to read.
  EXPECT_TRUE(CandidateTypeface::registered().empty());
  // With nothing registered, the Arabic default face falls back to the system font and keeps its
  // row's size, 23, at medium weight.
  const QFont font = CandidateTypeface(Script::arabic, std::nullopt).wordFont();
  EXPECT_EQ(font.pixelSize(), 23);
  EXPECT_EQ(font.weight(), QFont::Medium);
}

// One valid copy and one file of plain text: only the valid one, id 6, may register.
TEST(CandidateTypeface, MissingAndBrokenFilesAreLeftOutAndFallBackToTheSystemFont) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  ASSERT_TRUE(QFile::copy(kBundleFonts + "/NotoSans.ttf", folder.filePath("NotoSans.ttf")));
  QFile broken(folder.filePath("NotoSerif.ttf"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("not a font");
  broken.close();

  const RegisteredTypefaces typefaces = registerCandidateFonts(folder.path());
  EXPECT_EQ(typefaces.ids, (std::set<std::uint32_t>{6}));

  // Id 3 is offered to the Arabic script, so it is kept, but its file is absent from this folder.
  const CandidateTypeface naskh(Script::arabic, 3);
  const QFont fallback = naskh.wordFont(typefaces);
  EXPECT_EQ(fallback.pixelSize(), 23) << "the row's size is kept";
  EXPECT_EQ(fallback.weight(), QFont::Medium);
  EXPECT_EQ(fallback.family(), QGuiApplication::font().family());
}

// Every letter each script writes, from the phonetic table, in both cases where the script has
// them.
QString scriptLetters(Script script) {
  QFile table(QStringLiteral(TUMARLY_SOURCE_DIR "/resources/Dictionary/phonetic.tsv"));
  if (!table.open(QIODevice::ReadOnly)) return {};
  QString letters;
  QTextStream in(&table);
  while (!in.atEnd()) {
    const QString line = in.readLine();
    if (line.startsWith('#') || line.isEmpty()) continue;
    const QStringList fields = line.split('\t');
    // Arabic letters come from column 3, Cyrillic from 1 and Latin from 2.
    const int column = script == Script::arabic ? 3 : script == Script::cyrillic ? 1 : 2;
    // A line too short for the column adds nothing.
    if (fields.size() > column) letters += fields[column];
  }
  if (script == Script::arabic) return letters + QChar(0x0674);  // the high hamza of front words
  // Every non-Arabic script, Cyrillic included, also gets the upper case and the capital dotted I.
  return letters + letters.toUpper() + QChar(0x0130);            // İ, the capital of Latin i
}

TEST(CandidateTypeface, EveryFaceDrawsTheLettersOfItsScripts) {
  struct ScriptLetters {
    Script script;
    QString letters;
  };
  const std::vector<ScriptLetters> scripts = {{Script::arabic, scriptLetters(Script::arabic)},
                                              {Script::cyrillic, scriptLetters(Script::cyrillic)},
                                              {Script::latin, scriptLetters(Script::latin)}};
  for (const ScriptLetters& s : scripts) {
    // An unread table would give no letters and pass every check below vacuously.
    ASSERT_GT(s.letters.size(), 30) << "the phonetic table was read";
    for (std::uint32_t id : CandidateTypeface::choices(s.script)) {
      const CandidateTypefaceRow& row = kCandidateTypefaces[id];
      // The system font has no bundled file to check.
      if (row.fontFile.empty()) continue;
      // QRawFont loads the file directly, independent of any registration.
      const QRawFont font(kBundleFonts + "/" + fileOf(row), row.size);
      ASSERT_TRUE(font.isValid()) << fileOf(row).toStdString();
      for (const QChar letter : s.letters) {
        if (letter.isSpace() || letter == QChar(0x02BC)) continue;  // ʼ is a modifier, drawn by any
        EXPECT_TRUE(font.supportsCharacter(letter))
            << fileOf(row).toStdString() << " lacks U+" << std::hex << int(letter.unicode());
      }
    }
  }
}

}  // namespace
}  // namespace tumarly
