/*
 * Checks that Latin case handling follows the Kazakh dotted and dotless pairs, both in the
 * text_platform helpers and through the C API. WithWords makes a handle whose two words are either
 * review entries or personal words, then loads the shipped phonetic table. Conversion, voice
 * preview, typed-word recording and direct-prefix suggestion are then run against that handle.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ShippedData.h"
#include "text_helpers/TextPlatform.h"
#include "tumarly.h"
#include "tumarly_support/CHandle.h"

// In the Kazakh Latin alphabet "I" is the capital of "ı" and "İ" that of "i". Every path of
// the library that lowers, raises or compares Latin spellings follows these pairs.
namespace {

using desktop_core::Script;

// Column header that begins every list text; a text of only this line is an empty list.
constexpr const char* kHeader =
    "# KZLEXICON 2: code\tarabic\tcyrillic\tlatin-draft\tstatus\tprovenance\tpriority\tpinned\n";
// The Cyrillic spellings are not the table's, so a conversion shows when a word was used.
const std::string kWords = std::string(kHeader) +
                           "iine\tينە\tинэ\tine\treviewed\tsrc\n"
                           "ini\tىنى\tінэ\tını\treviewed\tsrc\n";

using LexiconPtr = c_handle::CHandle<TumarlyLexicon, tumarly_lexicon_destroy>;

// With asPersonal the review list is header-only and the same rows go in as personal words with
// status user, so both kinds of word are tested.
LexiconPtr WithWords(bool asPersonal) {
  LexiconPtr lexicon(
      tumarly_lexicon_create(asPersonal ? kHeader : kWords.c_str(), kHeader, kHeader, kHeader));
  EXPECT_NE(lexicon, nullptr);
  if (asPersonal) {
    std::string personal = kWords;
    // Replaces each "reviewed", 8 characters long, with "user" until none is left.
    for (std::size_t at; (at = personal.find("reviewed")) != std::string::npos;) {
      personal.replace(at, 8, "user");
    }
    EXPECT_EQ(tumarly_lexicon_set_personal(lexicon.get(), personal.c_str()), 1);
  }
  // The phonetic table is loaded after the words, on the same handle.
  const std::string table = shipped_data::ReadResource("phonetic.tsv");
  EXPECT_EQ(tumarly_mapping_load(lexicon.get(), table.c_str()), 1);
  return lexicon;
}

// Suggests in script 2, the Latin one in these tests, with the prefix as direct units. The texts
// are copied out before the list is destroyed.
std::vector<std::string> Suggested(TumarlyLexicon* lexicon, const char* code, const char* prefix) {
  TumarlySuggestions* list = tumarly_suggest_direct(lexicon, code, 2, 0, prefix);
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < tumarly_suggestions_count(list); ++i) {
    texts.emplace_back(tumarly_suggestion_text(list, i));
  }
  tumarly_suggestions_destroy(list);
  return texts;
}

TEST(KazakhLatinCase, UnitsAndComparisons) {
  const struct {
    const char16_t* a;
    const char16_t* b;
    Script script;
    bool equal;
    const char* why;
  } cases[] = {
      {u"İne", u"ine", Script::latin, true, "İ is the capital of i"},
      {u"Inı", u"ını", Script::latin, true, "I is the capital of ı"},
      {u"Ine", u"ine", Script::latin, false, "I is not the capital of i"},
      {u"İNE", u"ine", Script::latin, true, "all capitals"},
      {u"Şal", u"şal", Script::latin, true, "other letters as ever"},
      {u"Ine", u"ine", Script::cyrillic, true, "outside Latin the invariant pairs hold"},
  };
  for (const auto& c : cases) {
    // Case rows compare whole strings under the given script's rules.
    EXPECT_EQ(text_platform::EqualIgnoringCase(c.a, c.b, c.script), c.equal) << c.why;
  }
  EXPECT_EQ(text_platform::UpperUnit(u'i', Script::latin), u'İ');
  EXPECT_EQ(text_platform::UpperUnit(u'i', Script::cyrillic), u'I');
  EXPECT_EQ(text_platform::LowerUnit(u'I', Script::latin), u'ı');
  EXPECT_EQ(text_platform::LowerUnit(u'İ', Script::latin), u'i');
}

TEST(KazakhLatinCase, ConversionAndVoicePreviewUseListWords) {
  // Each case runs against review words and again against personal words, and must give the same
  // text.
  for (const bool personal : {false, true}) {
    const LexiconPtr lexicon = WithWords(personal);
    const struct {
      const char* text;
      int source;
      int target;
      const char* expected;
      const char* why;
    } cases[] = {
        {"Инэ ИНЭ", 1, 2, "İne İNE", "to Latin: the capital of i is İ"},
        {"Інэ ІНЭ", 1, 2, "Inı INI", "to Latin: the capital of ı is I"},
        {"Inı INI İne İNE", 2, 1, "Інэ ІНЭ Инэ ИНЭ", "from Latin: every form finds its word"},
    };
    for (const auto& c : cases) {
      // Source and target are script numbers; 1 to 2 converts Cyrillic to Latin here.
      TumarlyConversion* conversion = tumarly_convert(lexicon.get(), c.text, c.source, c.target);
      ASSERT_NE(conversion, nullptr) << c.why;
      EXPECT_STREQ(tumarly_conversion_text(conversion), c.expected) << c.why << " " << personal;
      // An issue count of 0 shows each word was found in the list rather than guessed.
      EXPECT_EQ(tumarly_conversion_issue_count(conversion), 0u) << c.why << " " << personal;
      tumarly_conversion_destroy(conversion);
    }
    TumarlyVoicePreview* preview = tumarly_voice_preview(lexicon.get(), "Инэ ІНЭ");
    ASSERT_NE(preview, nullptr);
    // Index 2 is the Latin rendering; each word keeps its own dotted or dotless capital.
    EXPECT_STREQ(tumarly_voice_preview_text(preview, 2), "İne INI");
    tumarly_voice_preview_destroy(preview);
  }
}

TEST(KazakhLatinCase, TypedWordsCompareUnderTheKazakhPairs) {
  const LexiconPtr once = WithWords(false);
  // Three uses of one word in two case forms; only the third call's row appears below, as one
  // word.
  EXPECT_EQ(tumarly_record_typed_word(once.get(), "iine", "İne", 2, 3, 0), 1);
  EXPECT_EQ(tumarly_record_typed_word(once.get(), "iine", "ine", 2, 3, 0), 1);
  EXPECT_EQ(tumarly_record_typed_word(once.get(), "iine", "ine", 2, 3, 0), 1);
  EXPECT_STREQ(tumarly_typed_words(once.get()), "2\t3\t1\tiine\tine\n")
      << "İne and ine are one word, learned at the third use";

  const LexiconPtr across = WithWords(false);
  for (int use = 0; use < 3; ++use) {
    // With the last argument 1, the word is also learned in the Arabic and Cyrillic scripts.
    EXPECT_EQ(tumarly_record_typed_word(across.get(), "iine", "İne", 2, 3, 1), 1);
  }
  EXPECT_STREQ(tumarly_typed_words(across.get()),
               "1\t3\t1\tiine\tине\n0\t3\t1\tiine\tينە\n2\t3\t1\tiine\tİne\n")
      << "İne is the table's ine, so it is learned in every script";
}

// Capital direct units are lowered by the Kazakh pairs before matching, both in the code pass and
// in the Latin-only pass.
TEST(KazakhLatinCase, DirectPrefixAndLatinKey) {
  const LexiconPtr lexicon = WithWords(false);
  const struct {
    const char* code;
    const char* prefix;
    std::vector<std::string> expected;
    const char* why;
  } cases[] = {
      {"i", "İ", {"ine"}, "code pass: İ begins ine"},
      {"i", "I", {"ını"}, "code pass: I begins ını, not ine"},
      {"", "İ", {"ine"}, "Latin spellings alone: İ is looked up as i"},
      {"", "I", {"ını"}, "Latin spellings alone: I is looked up as ı"},
      {"", "İN", {"ine"}, "a longer prefix in capitals"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Suggested(lexicon.get(), c.code, c.prefix), c.expected) << c.why;
  }
}

}  // namespace
