/*
 * Runs one table of cases through the core library's engine and the module's engine, with each
 * engine's own Lexicon for word-list conversion. Both load the same tab-separated code table; the
 * module also reads its own composition pairs, while the library uses its built-in pairs. Each
 * case is rendered, converted, or converted through the word list. The result is then flattened
 * with its issues into one string, so one comparison covers text, offsets, lengths and sources.
 * Further tests compare how the engines treat a character outside the BMP, and check that the
 * shipped pairs file holds exactly the library's built-in pairs.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "CandidateBridge/Lexicon.h"
#include "CandidateBridge/SourceText.h"
#include "MappingCore/MappingEngine.h"
#include "tumarly_text/Utf.h"
#include "ustin/Lexicon.h"
#include "ustin/MappingEngine.h"

// The same cases through the core library's engine and the core module's engine. Every row
// gives one expectation for both, or a second one where the engines differ by design.
namespace {

using text_core::Script;

// Each row is a typed code followed by its Cyrillic, Latin and Arabic spellings, separated by
// tabs. The last row's Arabic spelling is empty, and the "empty spelling" cases rely on that.
constexpr std::u32string_view kTable =
    U"a\tа\ta\tا\n"
    U"ae\tә\tä\tا\n"
    U"b\tб\tb\tب\n"
    U"c\tц\tts\tتس\n"
    U"ch\tч\tch\tچ\n"
    U"e\tе\te\tە\n"
    U"h\tһ\th\tھ\n"
    U"i\tі\tı\tى\n"
    U"ii\tи\ti\tي\n"
    U"k\tк\tk\tك\n"
    U"l\tл\tl\tل\n"
    U"m\tм\tm\tم\n"
    U"n\tн\tn\tن\n"
    U"q\tқ\tq\tق\n"
    U"s\tс\ts\tس\n"
    U"sh\tш\tş\tش\n"
    U"t\tт\tt\tت\n"
    U"ya\tя\tia\tيا\n"
    U"y\tы\ty\tى\n"
    U"yi\tй\ti\tي\n"
    U"z\tз\tßa\tز\n"
    U"~s\tь\tʼ\t\n";

// The module reads its own pairs: here one that the library's built-in table lacks (e + ¨).
constexpr std::u32string_view kPairs =
    U"LATIN\t61\t308\tE4\nLATIN\t65\t308\tEB\nCYRILLIC\t438\t306\t439\n";

// Words both lexicon converters read: six columns are a line of either word-list format. The
// Cyrillic spellings are not the table's, so a row shows when a word was found in the list.
constexpr std::u32string_view kLexicon =
    U"iine\tينە\tинэ\tine\treviewed\ttest\n"
    U"ini\tىنى\tінэ\tını\treviewed\ttest\n"
    U"shalq\tشالق\tшалқ\tşalq\treviewed\ttest\n";

// Selects which entry point Core and Module call for a case.
enum class Step { render, convert, lexiconConvert };

// One row of kCases. Render cases use only from; to matters only for the two conversion steps.
struct Case {
  Step step;
  std::u32string_view input;
  Script from;  // the script drawn, or the source of a conversion
  Script to;
  std::u32string_view expected;
  std::optional<std::u32string_view> moduleExpected;  // set only where the engines differ
  // Printed beside a failed expectation so the broken rule can be found in the table.
  const char* why;
};

// One-letter aliases keep each row of kCases on a readable width.
constexpr Script A = Script::arabic;
constexpr Script C = Script::cyrillic;
constexpr Script L = Script::latin;
constexpr auto kSame = std::nullopt;

// Invalid UTF-16 becomes a visible marker string instead of an empty result, so a comparison that
// fails shows why.
std::u32string Scalars(std::u16string_view units) {
  return text_core::Utf16ToScalars(units).value_or(U"<invalid UTF-16>");
}

// std::to_string yields only ASCII digits, so each char can be widened to char32_t directly.
std::u32string Number(std::size_t n) {
  std::u32string text;
  for (char c : std::to_string(n)) text.push_back(static_cast<char32_t>(c));
  return text;
}

// The text followed by each issue as [offset,length:source].
template <typename Issues, typename ToScalars>
std::u32string Shown(std::u32string text, const Issues& issues, ToScalars toScalars) {
  for (const auto& issue : issues) {
    text += U" [" + Number(issue.offset) + U"," + Number(issue.length) + U":" +
            toScalars(issue.source) + U"]";
  }
  return text;
}

// Issues always carry the one reason text.
template <typename Issues, typename String>
bool SameReason(const Issues& issues, const String& reason) {
  for (const auto& issue : issues) {
    if (issue.reason != reason) return false;
  }
  return true;
}

// The reason each engine must attach to every issue of a plain conversion.
const std::u32string kReason = U"字母对应有歧义、外来词或旧编码；请核对 / Тексеріңіз";

// The cases are grouped by rule. A row's moduleExpected is set only where the two engines are
// meant to give different results.
const Case kCases[] = {
    // Cutting typed code into codes, seen through the Latin drawing.
    {Step::render, U"sh", L, L, U"ş", kSame, "the longest code wins"},
    {Step::render, U"s'h", L, L, U"sh", kSame, "an apostrophe keeps codes apart"},
    {Step::render, U"a''b", C, C, U"а'б", kSame, "two apostrophes type one and end the word"},
    {Step::render, U"'", L, L, U"", kSame, "a lone apostrophe draws nothing"},
    {Step::render, U"a'", C, C, U"а", kSame, "an apostrophe at the end draws nothing"},
    {Step::render, U"5!x", C, C, U"5!x", kSame, "characters that are no code pass"},
    // The high hamza.
    {Step::render, U"ae", A, A, U"ٴا", kSame, "front vowel: hamza before the word"},
    {Step::render, U"aek", A, A, U"اك", kSame, "k marks the word front itself"},
    {Step::render, U"ae.ae", A, A, U"ٴا.ٴا", kSame, "the full stop ends the word"},
    {Step::render, U"ae5ae", A, A, U"ٴا5ٴا", kSame, "a digit ends the word"},
    {Step::render, U"bilim", A, A, U"ٴبىلىم", kSame, "one hamza for the whole run"},
    {Step::render, U"~s", A, A, U"", kSame, "an empty spelling draws nothing, no hamza"},
    {Step::render, U"s~s", A, A, U"س", kSame, "an empty spelling adds nothing"},
    {Step::render, U"AE", A, A, U"ٴا", kSame, "capitals are looked up in lower case"},
    // The case rule.
    {Step::render, U"Sh", L, L, U"Ş", kSame, "title case"},
    {Step::render, U"SH", L, L, U"Ş", kSame, "all capitals"},
    {Step::render, U"Shai", L, L, U"Şaı", kSame, "only the first token is raised"},
    {Step::render, U"SHA", C, C, U"ША", kSame, "all capitals in Cyrillic"},
    {Step::render, U"SH", A, A, U"ش", kSame, "the Arabic-based script has no case"},
    {Step::render, U"Ii", L, L, U"İ", kSame, "Kazakh Latin: the capital of i is İ"},
    {Step::render, U"I", L, L, U"I", kSame, "Kazakh Latin: the capital of ı is I"},
    {Step::render, U"Z", L, L, U"ßA", U"SSA",
     "case rule: the library raises each unit alone (ß has no one-unit capital), the module "
     "the whole text"},
    // Word-level conversion.
    {Step::convert, U"Xyz ӂ", C, C, U"Xyz ӂ", kSame, "same script: unchanged, no issue"},
    {Step::convert, U"Сәлем, әлем?", C, A, U"سالەم، الەم؟", kSame,
     "punctuation exchanged, each word alone"},
    {Step::convert, U"سالەم، الەم؟", A, C, U"сәлем, әлем? [0,5:سالەم] [7,4:الەم]", kSame,
     "back from Arabic: front by ە, no hamza although ا is written"},
    {Step::convert, U"сәлем", C, L, U"sälem", kSame, "one-letter unique matches: no issue"},
    {Step::convert, U"cha", L, C, U"ча [0,2:cha]", kSame, "a Latin match two letters long"},
    {Step::convert, U"ٴسالم", A, C, U"сәлм", kSame, "a hamza makes ا front, no issue"},
    {Step::convert, U"قازاق", A, C, U"қазақ", kSame, "back word: back vowels"},
    {Step::convert, U"ٴبىلىم", A, C, U"білім", kSame, "front word: front vowels"},
    {Step::convert, U"بىلىم", A, C, U"былым", kSame, "no front marker: back vowels"},
    {Step::convert, U"ءبىلىم", A, C, U"білім [0,5:ءبىلىم]", kSame, "hamza read as high hamza"},
    {Step::convert, U"ٵلەم", A, C, U"әлем [0,4:ٵلەم]", kSame, "ligature taken apart"},
    {Step::convert, U"كاق", A, C, U"кәқ [0,3:كاق]", kSame, "front word with qaf"},
    {Step::convert, U"фа", C, L, U"фa [0,2:фа]", kSame, "a letter no spelling covers"},
    {Step::convert, U"az Z", L, C, U"аz Z [0,2:az] [3,1:Z]", kSame,
     "a letter no spelling covers is copied, even where it is also a code"},
    {Step::convert, U"сь", C, A, U"س [0,1:сь]", kSame, "an empty Arabic spelling"},
    {Step::convert, U"иа", C, L, U"ia [0,2:иа]", kSame, "a loanword code"},
    {Step::convert, U"𝐀 фа", C, L, U"𝐀 фa [3,2:фа]", kSame,
     "offsets count UTF-16 units: the letter outside the BMP moves the issue by 2"},
    {Step::convert, U"\u060C\u061B\u061F", A, L, U",;?", kSame, "punctuation from Arabic"},
    {Step::convert, U",;?", L, A, U"\u060C\u061B\u061F", kSame, "punctuation to Arabic"},
    {Step::convert, U"Чай ЧАЙ Ялта", C, L, U"Chai CHAİ İalta [0,4:Чай] [5,4:ЧАЙ]", kSame,
     "capitals from Cyrillic: title case in a word with lower case, else capitals"},
    {Step::convert, U"Цела ЦЕЛА", C, L, U"Tsela TSELA [0,5:Цела] [6,5:ЦЕЛА]", kSame,
     "title case also where one letter is spelled with two"},
    {Step::convert, U"Ілім Ине", C, L, U"Ilım İne [5,3:Ине]", kSame,
     "Kazakh Latin capitals of і and и"},
    {Step::convert, U"Ilım İne ILIM", L, C, U"Ілім Ине ІЛІМ [5,3:İne]", kSame,
     "Kazakh Latin source: I lowers to ı, İ to i"},
    {Step::convert, U"и\u0306", C, L, U"i [0,1:и\u0306]", kSame, "composed to й (a loanword code)"},
    {Step::convert, U"a\u0308", L, C, U"ә", kSame, "composed to ä"},
    {Step::convert, U"a\u0308\u0301", L, C, U"a\u0308\u0301 [0,3:a\u0308\u0301]", kSame,
     "a second mark: nothing composed, the cluster is copied"},
    {Step::convert, U"e\u0308", L, C, U"e\u0308 [0,2:e\u0308]", U"ë [0,1:e\u0308]",
     "composition: the module reads its pairs, the library the 19 built-in ones"},
    {Step::convert, U"с\u0903", C, L, U"с\u0903 [0,2:с\u0903]", U"s\u0903",
     "combining mark: the library counts every non-base mark, the module no spacing mark"},
    // Whole words of a word list: lowered for lookup and given the passage's case in the
    // Kazakh Latin pairs, the same as the table's drawing.
    {Step::lexiconConvert, U"Инэ ИНЭ", C, L, U"İne İNE", kSame,
     "list word to Latin: the capital of i is İ, in title case and in capitals"},
    {Step::lexiconConvert, U"Інэ ІНЭ", C, L, U"Inı INI", kSame,
     "list word to Latin: the capital of ı is I"},
    {Step::lexiconConvert, U"İne Inı INI İNE", L, C, U"Инэ Інэ ІНЭ ИНЭ", kSame,
     "Latin source: İ lowers to i and I to ı, so every form finds its word"},
    {Step::lexiconConvert, U"ine ını", L, C, U"инэ інэ", kSame, "lower-case Latin words"},
    {Step::lexiconConvert, U"Ine", L, C, U"Іне", kSame,
     "Ine is ıne in Kazakh Latin: no list word, the table converts it"},
    {Step::lexiconConvert, U"Şalq ŞALQ", L, C, U"Шалқ ШАЛҚ", kSame,
     "letters outside the pairs keep the invariant case rules"},
};

// core_ is loaded in SetUp, while module_ and both lexicons are built when the fixture is
// constructed, so every test sees fresh engines.
class Conformance : public ::testing::Test {
 protected:
  // A fatal assertion here stops the test before any case runs against an unloaded engine.
  void SetUp() override { ASSERT_TRUE(core_.LoadText(text_core::ScalarsToUtf8(kTable), nullptr)); }

  // The library works on UTF-16, so input is converted first and output converted back for
  // comparison. Only plain conversion has its reasons checked; render returns no issues at all.
  std::u32string Core(const Case& c) const {
    const std::u16string input = text_core::ScalarsToUtf16(c.input);
    if (c.step == Step::render) return Scalars(core_.Render(input, c.from));
    const desktop_core::ConversionResult result =
        c.step == Step::lexiconConvert ? coreLexicon_.ConvertText(core_, input, c.from, c.to, false)
                                       : core_.Convert(input, c.from, c.to);
    if (c.step == Step::convert) {
      EXPECT_TRUE(SameReason(result.issues, text_core::ScalarsToUtf16(kReason)));
    }
    return Shown(Scalars(result.text), result.issues, Scalars);
  }

  // The module takes scalars directly. Its lexicon takes the engine last, while the library's
  // lexicon takes it first.
  std::u32string Module(const Case& c) const {
    if (c.step == Step::render) return module_.render(c.input, c.from);
    const ustin::ConversionResult result =
        c.step == Step::lexiconConvert ? moduleLexicon_.convert(c.input, c.from, c.to, module_)
                                       : module_.convert(c.input, c.from, c.to);
    if (c.step == Step::convert) {
      EXPECT_TRUE(SameReason(result.issues, kReason));
    }
    // The module's sources are already scalars, so an identity function prints them.
    return Shown(result.text, result.issues, [](const std::u32string& s) { return s; });
  }

  // EXPECT instead of ASSERT: gtest's fatal assertions can only be used in functions that return
  // void.
  static desktop_core::Lexicon CoreLexicon() {
    desktop_core::Lexicon lexicon;
    EXPECT_TRUE(lexicon.Parse(text_core::ScalarsToUtf16(kLexicon), nullptr));
    return lexicon;
  }

  desktop_core::MappingEngine core_;
  ustin::MappingEngine module_{kTable, kPairs};
  desktop_core::Lexicon coreLexicon_ = CoreLexicon();
  ustin::Lexicon moduleLexicon_{kLexicon};
};

// Compared as UTF-8 std::string, so gtest prints a failed value as text.
std::string Utf8(std::u32string_view text) { return text_core::ScalarsToUtf8(text); }

TEST_F(Conformance, BothEnginesFollowTheSameRules) {
  // Each case is checked against both engines. A case with no moduleExpected falls back to
  // expected for the module.
  for (const Case& c : kCases) {
    EXPECT_EQ(Utf8(Core(c)), Utf8(c.expected)) << "library: " << c.why;
    EXPECT_EQ(Utf8(Module(c)), Utf8(c.moduleExpected.value_or(c.expected))) << "module: " << c.why;
  }
}

// The library tokenizes UTF-16 units, so the surrogate pair of U+1D400 becomes two tokens of its
// own between the codes. Neither unit is a code, so both pass through rendering unchanged.
TEST_F(Conformance, TheLibraryCutsUnitsTheModuleScalars) {
  // The module's tokens are private; both draw a letter outside the BMP unchanged.
  const std::vector<std::u16string> tokens = {u"a", u"\xD835", u"\xDC00", u"sh"};
  EXPECT_EQ(core_.Tokenize(u"a\U0001D400sh"), tokens);
  EXPECT_EQ(Scalars(core_.Render(u"a\U0001D400sh", L)), U"a𝐀ş");
  EXPECT_EQ(module_.render(U"a\U0001D400sh", L), U"a𝐀ş");
}

// Keeps the module's pairs file and the library's compiled-in pair list equal. Each built-in row
// is converted to the module's key of script, base and mark, and the two collections are compared
// whole.
TEST(CanonicalPairs, TheShippedFileHoldsTheBuiltInRows) {
  const std::string path =
      std::string(TUMARLY_SOURCE_DIR) + "/UstinCore/Resources/canonical-pairs.tsv";
  std::FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr) << path;
  std::string bytes;
  char buffer[4096];
  // Reads in 4096-byte chunks until fread returns 0, which means end of file or an error.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
    bytes.append(buffer, n);
  std::fclose(file);
  const ustin::SourceText shipped(text_core::Utf8ToScalars(bytes).value());
  ustin::SourceText::Pairs builtIn;
  for (const source_text::ComposePair& pair : source_text::kComposePairs) {
    builtIn.emplace(ustin::SourceText::Pair{static_cast<Script>(pair.script), pair.base, pair.mark},
                    pair.composed);
  }
  EXPECT_EQ(shipped.pairs(), builtIn);
}

}  // namespace
