/*
 * Tests Lexicon::ConvertText, which converts text between the Arabic-based, Cyrillic and Latin
 * scripts. It prefers ready lexicon words and attested phrases, leaves the rest to the mapping
 * table, keeps addresses when asked, and reports ambiguous words as issues. kTable is the table,
 * and TestLexicon holds words chosen to pit spellings against each other. Places reduces each
 * issue to its offset, length and source text, so cases can list them directly.
 */
#include <gtest/gtest.h>

#include <vector>

#include "MappingCore/MappingEngine.h"
#include "TestEntries.h"
#include "conversion/TextConversion.h"
#include "lexicon/Lexicon.h"

namespace {

using desktop_core::ConversionIssue;
using desktop_core::ConversionResult;
using desktop_core::Lexicon;
using desktop_core::LexiconEntry;
using desktop_core::MappingEngine;
using desktop_core::Script;
using desktop_core::WideText;
using desktop_core::WideView;

constexpr const char* kTable =
    "a\tа\ta\tا\n"
    "b\tб\tb\tب\n"
    "d\tд\td\tد\n"
    "h\tх\th\tح\n"
    "k\tк\tk\tك\n"
    "l\tл\tl\tل\n"
    "m\tм\tm\tم\n"
    "n\tн\tn\tن\n"
    "o\tо\to\tو\n"
    "q\tқ\tq\tق\n"
    "r\tр\tr\tر\n"
    "t\tт\tt\tت\n"
    "y\tы\ty\tى\n"
    "z\tз\tz\tز\n"
    "zh\tж\tj\tج\n"
    "gh\tғ\tğ\tع\n";

// Wraps Entry so a test can also mark a word as an attested phrase.
LexiconEntry Word(WideText code, WideText arabic, WideText cyrillic, WideText latin,
                  WideText status = u"reviewed", bool phrase = false) {
  LexiconEntry entry = test_entries::Entry(std::move(code), std::move(arabic), std::move(cyrillic),
                                           std::move(latin), std::move(status));
  entry.attestedPhrase = phrase;
  return entry;
}

// bala and balaa share a Cyrillic spelling but differ in Latin, which makes бала ambiguous into
// Latin. almaty and almatyy differ only in case, and ozen and ozenn only in composed versus
// decomposed ö, so neither pair may count as ambiguous. The attested entries with an empty Latin
// spelling are phrases. dala has the cyrillic status, so the table converts it.
Lexicon TestLexicon() {
  return Lexicon({
      Word(u"qala", u"قالا", u"қала", u"qala"),
      Word(u"bala", u"بالا", u"бала", u"bala"),
      Word(u"balaa", u"بالا", u"бала", u"balä"),
      Word(u"almaty", u"الماتى", u"Алматы", u"Almaty"),
      Word(u"almatyy", u"الماتى", u"алматы", u"almaty"),
      Word(u"ozen", u"ٶزەن", u"өзен", u"\u00F6zen"),
      Word(u"ozenn", u"ٶزەن", u"өзен", u"o\u0308zen"),
      Word(u"aq", u"اق", u"ақ", u"aq"),
      Word(u"aqzhol", u"اقجول", u"ақ жол", u"", u"attested", true),
      Word(u"qarazhol", u"قارا جول", u"қара жол", u"", u"attested", true),
      Word(u"qarazholy", u"قاراجول", u"қара жол", u"qara jol"),
      Word(u"zholaq", u"جول اق", u"жолақ", u"", u"attested", true),
      Word(u"dala", u"دالا", u"дала", u"dala", u"cyrillic"),
  });
}

// The defaulted operator== lets a whole expected issue list be checked with one EXPECT_EQ.
struct Place {
  std::size_t offset;
  std::size_t length;
  WideText source;
  bool operator==(const Place&) const = default;
};

std::vector<Place> Places(const ConversionResult& result) {
  std::vector<Place> places;
  for (const ConversionIssue& issue : result.issues) {
    places.push_back({issue.offset, issue.length, issue.source});
  }
  return places;
}

TEST(ConvertText, LexiconWordsAddressesAndTheRest) {
  MappingEngine engine;
  ASSERT_TRUE(engine.LoadText(kTable, nullptr));
  const Lexicon lexicon = TestLexicon();
  struct Case {
    WideView text;
    Script source;
    Script target;
    bool keepLiterals;
    WideView expected;
    std::vector<Place> issues;
    const char* why;
  };
  const Script arabic = Script::arabic, cyrillic = Script::cyrillic, latin = Script::latin;
  // Offsets and lengths count UTF-16 units. The emoji takes two, so with the space бала starts at
  // 3, and хан starts at 8, after бала's four units and another space. A case that lists no issue
  // expects none.
  const Case cases[] = {
      {u"бала", cyrillic, cyrillic, true, u"бала", {}, "own script: unchanged, no issue"},
      {u"бала", cyrillic, latin, true, u"bala", {{0, 4, u"бала"}}, "ambiguous: first spelling"},
      {u"бала", cyrillic, arabic, true, u"بالا", {}, "same target spelling: not ambiguous"},
      {u"алматы", cyrillic, latin, true, u"Almaty", {}, "spellings differ only in case"},
      {u"өзен", cyrillic, latin, true, u"\u00F6zen", {}, "spellings differ only in composition"},
      {u"қара жол", cyrillic, arabic, true, u"قاراجول", {}, "a ready word beats a phrase"},
      {u"ақ жол", cyrillic, arabic, true, u"اقجول", {}, "the longer phrase beats a word"},
      {u"ақ жол", cyrillic, latin, true, u"aq jol", {}, "no phrases to or from Latin"},
      {u"жолақ", cyrillic, arabic, true, u"جولاق", {}, "no phrases without a space"},
      {u"жолақ жол", cyrillic, arabic, true, u"جول اق جول", {}, "phrases once a space is there"},
      {u"дала", cyrillic, latin, true, u"dala", {}, "a word not ready is left to the table"},
      {u"Қала", cyrillic, latin, true, u"Qala", {}, "title case carried into Latin"},
      {u"ҚАЛА", cyrillic, latin, true, u"QALA", {}, "capitals carried into Latin"},
      {u"Qala", latin, cyrillic, true, u"Қала", {}, "title case carried from Latin"},
      {u"قالا", arabic, cyrillic, true, u"қала", {}, "no case copied from script 0"},
      {u"ҚАЛА", cyrillic, arabic, true, u"قالا", {}, "no case copied into script 0"},
      {u"қалаға", cyrillic, latin, true, u"qalağa", {}, "a word followed by a letter is no match"},
      {u"\U0001F600 бала хан",
       cyrillic,
       latin,
       true,
       u"\U0001F600 bala han",
       {{3, 4, u"бала"}, {8, 3, u"хан"}},
       "a supplementary character moves offsets by 2"},
      {u"bala@qala.kz", latin, cyrillic, true, u"bala@qala.kz", {}, "an address is kept"},
      {u"bala@qala.kz", latin, cyrillic, false, u"бала@қала.кз", {}, "literals not kept"},
      {u"(қала), https://bala.kz/ақ қала.",
       cyrillic,
       latin,
       true,
       u"(qala), https://bala.kz/ақ qala.",
       {},
       "words around an address"},
  };
  // The source script and the keepLiterals flag are passed as given in each case.
  for (const Case& c : cases) {
    const ConversionResult result =
        lexicon.ConvertText(engine, c.text, c.source, c.target, c.keepLiterals);
    EXPECT_EQ(result.text, c.expected) << c.why;
    EXPECT_EQ(Places(result), c.issues) << c.why;
  }
}

// Into Latin, бала gets the lexicon's ambiguity issue and хан gets an issue from the table, and
// the two reasons must differ. The lexicon's reason is a fixed text of 65 UTF-16 units.
TEST(ConvertText, AmbiguityIsReportedWithItsOwnReason) {
  MappingEngine engine;
  ASSERT_TRUE(engine.LoadText(kTable, nullptr));
  const ConversionResult result =
      TestLexicon().ConvertText(engine, u"Бала хан", Script::cyrillic, Script::latin, true);
  ASSERT_EQ(result.issues.size(), 2u);
  EXPECT_EQ(result.issues[0].reason, text_conversion::kLexiconAmbiguityReason);
  EXPECT_EQ(result.issues[0].reason.size(), 65u);
  EXPECT_NE(result.issues[1].reason, result.issues[0].reason) << "the table's own reason";
}

}  // namespace
