/*
 * Loads the shipped code table and composition pairs into both engines once per suite, then checks
 * them against real Kazakh text. Every code the rules and layouts name must be present, sample
 * typed words must draw alike in all three scripts, a paragraph must come back from a round trip
 * through Latin and through the Arabic-based script, and a few words must convert to set results.
 * The engines live in static pointers created in SetUpTestSuite and freed in TearDownTestSuite, so
 * all tests share one load. The round trip splits text into words with the kernel's WordChar rule.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include "MappingCore/MappingEngine.h"
#include "mapping_kernel/Rules.h"
#include "tumarly_text/Case.h"
#include "tumarly_text/Utf.h"
#include "ustin/MappingEngine.h"

// The phonetic.tsv and canonical-pairs.tsv that ship, through both engines.
namespace {

using text_core::Script;

// If the file can't be opened, an empty string is returned and no error is reported here.
std::string ReadFile(const std::string& relative) {
  const std::string path = std::string(TUMARLY_SOURCE_DIR) + "/" + relative;
  std::string bytes;
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
      bytes.append(buffer, n);
    }
    std::fclose(file);
  }
  return bytes;
}

// Invalid UTF-16 prints as "?", so a comparison that fails still shows readable output.
std::string Utf8(std::u16string_view units) { return text_core::Utf16ToUtf8(units).value_or("?"); }
std::string Utf8(std::u32string_view scalars) { return text_core::ScalarsToUtf8(scalars); }

class ShippedTable : public ::testing::Test {
 protected:
  // Runs once before the suite's first test. The load result is kept in coreLoaded_ and asserted
  // by the first test, because the error text is not checked here.
  static void SetUpTestSuite() {
    const std::string mapping = ReadFile("resources/Dictionary/phonetic.tsv");
    const std::string pairs = ReadFile("UstinCore/Resources/canonical-pairs.tsv");
    core_ = new desktop_core::MappingEngine;
    std::u16string error;
    coreLoaded_ = core_->LoadText(mapping, &error);
    module_ = new ustin::MappingEngine(text_core::Utf8ToScalars(mapping).value(),
                                       text_core::Utf8ToScalars(pairs).value());
  }
  // Runs once after the suite's last test and frees both engines.
  static void TearDownTestSuite() {
    delete core_;
    delete module_;
  }

  // Inline statics can be defined in the class, so no separate definition is needed.
  static inline desktop_core::MappingEngine* core_ = nullptr;
  static inline ustin::MappingEngine* module_ = nullptr;
  static inline bool coreLoaded_ = false;
};

// The module's codes() must be sorted for binary_search to give correct answers. Equal code counts
// mean neither engine holds codes the other lacks, and 4 is the length of "shch", the longest
// named code.
TEST_F(ShippedTable, LoadsAndHoldsEveryCodeTheRulesAndLayoutsName) {
  ASSERT_TRUE(coreLoaded_);
  const char* named[] = {"a",  "ae", "b", "c",  "ch", "d",  "e",    "eh", "f",  "g",  "gh",
                         "h",  "hh", "i", "ii", "j",  "k",  "l",    "m",  "n",  "ng", "o",
                         "oe", "p",  "q", "r",  "s",  "sh", "shch", "t",  "ts", "u",  "ue",
                         "uu", "v",  "x", "y",  "ya", "yi", "yu",   "z",  "~b", "~s"};
  for (const char* code : named) {
    // Widens each ASCII char of the code to one scalar.
    const std::u32string scalars(code, code + std::char_traits<char>::length(code));
    EXPECT_TRUE(core_->IsCode(text_core::ScalarsToUtf16(scalars))) << code;
    EXPECT_TRUE(std::binary_search(module_->codes().begin(), module_->codes().end(), scalars))
        << code;
  }
  EXPECT_EQ(module_->maxCodeLength(), 4u);
  EXPECT_EQ(core_->Codes().size(), module_->codes().size());
}

TEST_F(ShippedTable, DrawsRealWordsInTheThreeScripts) {
  struct Word {
    std::u32string_view typed;
    std::u32string_view cyrillic;
    std::u32string_view latin;
    std::u32string_view arabic;
    const char* why;
  };
  const Word words[] = {
      {U"qazaq", U"қазақ", U"qazaq", U"قازاق", "back word"},
      {U"saelem", U"сәлем", U"sälem", U"سالەم", "no hamza: е marks the word front"},
      {U"bilim", U"білім", U"bılım", U"ٴبىلىم", "hamza for і"},
      {U"kitap", U"кітап", U"kıtap", U"كىتاپ", "к marks the word front"},
      {U"oener", U"өнер", U"öner", U"ونەر", "ө beside е"},
      {U"Qazaqstan", U"Қазақстан", U"Qazaqstan", U"قازاقستان", "title case"},
      {U"soez", U"сөз", U"söz", U"ٴسوز", "hamza for ө"},
      {U"ueyi", U"үй", U"üi", U"ٴۇي", "hamza for ү"},
      {U"til", U"тіл", U"tıl", U"ٴتىل", "і and the hamza"},
      {U"tughan", U"туған", U"tuğan", U"تۋعان", "у is a consonant letter in Tote"},
      {U"kuen", U"күн", U"kün", U"كۇن", "к blocks the hamza"},
      {U"myng", U"мың", U"myñ", U"مىڭ", "ы and ң"},
      {U"bala", U"бала", U"bala", U"بالا", "back vowels"},
      {U"Almaty", U"Алматы", U"Almaty", U"الماتى", "a city"},
      {U"mektep", U"мектеп", U"mektep", U"مەكتەپ", "е and к"},
      {U"agha", U"аға", U"ağa", U"اعا", "ғ"},
      {U"shayi", U"шай", U"şai", U"شاي", "й"},
      {U"jer", U"жер", U"jer", U"جەر", "ж"},
      {U"uulttyq", U"ұлттық", U"ūlttyq", U"ۇلتتىق", "ұ"},
      {U"iine", U"ине", U"ine", U"ينە", "и"},
      {U"KITAP", U"КІТАП", U"KITAP", U"كىتاپ", "capitals; Kazakh Latin I for ı"},
      {U"Iine", U"Ине", U"İne", U"ينە", "Kazakh Latin İ for и"},
  };
  // Six checks per word: each engine draws the typed code in Cyrillic, Latin and the Arabic-based
  // script.
  for (const Word& w : words) {
    const std::u16string typed = text_core::ScalarsToUtf16(w.typed);
    EXPECT_EQ(Utf8(core_->Render(typed, Script::cyrillic)), Utf8(w.cyrillic)) << w.why;
    EXPECT_EQ(Utf8(core_->Render(typed, Script::latin)), Utf8(w.latin)) << w.why;
    EXPECT_EQ(Utf8(core_->Render(typed, Script::arabic)), Utf8(w.arabic)) << w.why;
    EXPECT_EQ(Utf8(module_->render(w.typed, Script::cyrillic)), Utf8(w.cyrillic)) << w.why;
    EXPECT_EQ(Utf8(module_->render(w.typed, Script::latin)), Utf8(w.latin)) << w.why;
    EXPECT_EQ(Utf8(module_->render(w.typed, Script::arabic)), Utf8(w.arabic)) << w.why;
  }
}

// Cyrillic prose for the round trips, with capitals, commas, full stops and a question mark.
constexpr std::u32string_view kParagraph =
    U"Біздің ауыл үлкен өзеннің жағасында орналасқан. Жазда балалар күні бойы суға түсіп, "
    U"жағада ойнайды. Әкем таңертең ерте тұрып, малға шөп береді. Анам дастарханға ыстық шай "
    U"мен жаңа піскен нан қояды. Мен мектепте оқимын, сабақтан кейін кітап оқығанды жақсы "
    U"көремін. Қыста күн суық болады, алайда үйіміз жылы. Көктемде ауылға қайтып келген құстар "
    U"бәрімізді қуантады. Сен бізге қашан келесің?";

struct WordAt {
  // Counted in UTF-16 units, so it can be matched against issue offsets from either engine.
  std::size_t offset;  // UTF-16 units
  std::u32string text;
};

// The words of a text as the converter sees them: runs of the script's letters.
std::vector<WordAt> Words(std::u32string_view text, Script script) {
  // Non-letters only advance the unit count. For "Сен бізге", "Сен" is found at offset 0 and
  // "бізге" at offset 4, after three letters and a space.
  std::vector<WordAt> words;
  std::size_t units = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (!mapping_kernel::WordChar(text[i], script)) {
      units += text_core::Utf16Length(text[i++]);
      continue;
    }
    WordAt word{units, {}};
    while (i < text.size() && mapping_kernel::WordChar(text[i], script)) {
      units += text_core::Utf16Length(text[i]);
      word.text.push_back(text[i++]);
    }
    words.push_back(std::move(word));
  }
  return words;
}

// A match needs an issue that starts exactly at the word's first unit; an issue inside the word
// doesn't count.
bool FlaggedAt(const std::vector<ustin::ConversionIssue>& issues, std::size_t offset) {
  for (const ustin::ConversionIssue& issue : issues) {
    if (issue.offset == offset) return true;
  }
  return false;
}

using Converter = std::function<ustin::ConversionResult(std::u32string_view, Script, Script)>;

// Cyrillic → other → Cyrillic gives every word back, except words flagged either way. The
// Arabic-based script has no case, so that trip is compared in lower case.
void ExpectRoundTrip(Script other, const Converter& convert) {
  // Each trip's issues are matched against word offsets in that trip's output text. Equal word
  // counts across the three texts are asserted first, because words are paired by index.
  const ustin::ConversionResult there = convert(kParagraph, Script::cyrillic, other);
  const ustin::ConversionResult back = convert(there.text, other, Script::cyrillic);
  const std::vector<WordAt> original = Words(kParagraph, Script::cyrillic);
  const std::vector<WordAt> middle = Words(there.text, other);
  const std::vector<WordAt> returned = Words(back.text, Script::cyrillic);
  ASSERT_EQ(original.size(), middle.size());
  ASSERT_EQ(original.size(), returned.size());
  std::size_t kept = 0;
  for (std::size_t k = 0; k < original.size(); ++k) {
    if (FlaggedAt(there.issues, middle[k].offset) || FlaggedAt(back.issues, returned[k].offset)) {
      continue;
    }
    std::u32string expected = original[k].text;
    std::u32string actual = returned[k].text;
    if (other == Script::arabic) {
      expected = text_core::ToLower(std::u32string_view(expected));
      actual = text_core::ToLower(std::u32string_view(actual));
    }
    EXPECT_EQ(Utf8(actual), Utf8(expected)) << "word " << k;
    ++kept;
  }
  // The comparison is strict and uses integer division: with 60 words, at least 21 must come back
  // unflagged.
  EXPECT_GT(kept, original.size() / 3) << "a third of the words come back unflagged";
  // Keeps only the characters between words, so the check confirms that spacing and punctuation,
  // including punctuation exchanged on the trip through Arabic, come back in place.
  const auto between = [](std::u32string_view text) {
    std::u32string kept;
    for (char32_t c : text) {
      if (!mapping_kernel::WordChar(c, Script::cyrillic)) kept.push_back(c);
    }
    return kept;
  };
  EXPECT_EQ(Utf8(between(back.text)), Utf8(between(kParagraph))) << "spaces and punctuation";
}

TEST_F(ShippedTable, ARealParagraphRoundTripsThroughTheModule) {
  const Converter convert = [](std::u32string_view text, Script source, Script target) {
    return module_->convert(text, source, target);
  };
  ExpectRoundTrip(Script::latin, convert);
  ExpectRoundTrip(Script::arabic, convert);
}

TEST_F(ShippedTable, ARealParagraphRoundTripsThroughTheLibrary) {
  // Converts the library's result into the module's result type so one helper checks both. Text
  // and strings become scalars, while offsets and lengths stay in UTF-16 units, as WordAt expects.
  const Converter convert = [](std::u32string_view text, Script source, Script target) {
    const desktop_core::ConversionResult result =
        core_->Convert(text_core::ScalarsToUtf16(text), source, target);
    ustin::ConversionResult shown{text_core::Utf16ToScalars(result.text).value(), {}};
    for (const auto& issue : result.issues) {
      shown.issues.push_back({issue.offset, issue.length,
                              text_core::Utf16ToScalars(issue.source).value(),
                              text_core::Utf16ToScalars(issue.reason).value()});
    }
    return shown;
  };
  ExpectRoundTrip(Script::latin, convert);
  ExpectRoundTrip(Script::arabic, convert);
}

TEST_F(ShippedTable, ConvertsRealWords) {
  EXPECT_EQ(Utf8(module_->convert(U"Қазақстан", Script::cyrillic, Script::latin).text),
            "Qazaqstan");
  EXPECT_EQ(Utf8(module_->convert(U"білім", Script::cyrillic, Script::arabic).text), "ٴبىلىم");
  EXPECT_EQ(Utf8(module_->convert(U"ٴبىلىم", Script::arabic, Script::cyrillic).text), "білім");
  EXPECT_EQ(Utf8(module_->convert(U"Шыңжаң", Script::cyrillic, Script::latin).text), "Şyñjañ");
  EXPECT_EQ(Utf8(core_->Convert(u"Шыңжаң", Script::cyrillic, Script::latin).text), "Şyñjañ");
  // CodeFor goes from a drawn Cyrillic word back to its typed code, in lower case even for the
  // capital in "Қазақстан".
  EXPECT_EQ(core_->CodeFor(u"Қазақстан"), u"qazaqstan");
  EXPECT_EQ(core_->CodeFor(u"сәлем"), u"saelem");
  EXPECT_EQ(core_->CodeFor(u"ауыл"), u"auyl");
}

}  // namespace
