/*
 * Tests for the flat C interface to conversion and voice preview. Handles are built from
 * header-only or shipped word lists, given the shipped mapping table, and held by CHandle wrappers
 * that call the matching destroy function. The tests check which arguments and texts are refused,
 * that personal words set on a handle apply at the next conversion, that a hand-checked passage
 * converts word for word, and which input sizes the preview must accept.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ShippedData.h"
#include "tumarly.h"
#include "tumarly_support/CHandle.h"

namespace {

// The header line alone is a list with no words. Passing it for all four lists gives a lexicon
// with no entries.
constexpr const char* kHeader =
    "# KZLEXICON 2: code\tarabic\tcyrillic\tlatin-draft\tstatus\tprovenance\tpriority\tpinned\n";

using LexiconPtr = c_handle::CHandle<TumarlyLexicon, tumarly_lexicon_destroy>;
using ConversionPtr = c_handle::CHandle<TumarlyConversion, tumarly_conversion_destroy>;
using PreviewPtr = c_handle::CHandle<TumarlyVoicePreview, tumarly_voice_preview_destroy>;

LexiconPtr EmptyLexicon() {
  return LexiconPtr(tumarly_lexicon_create(kHeader, kHeader, kHeader, kHeader));
}

LexiconPtr BuiltInLexicon() {
  using shipped_data::ReadResource;
  return LexiconPtr(tumarly_lexicon_create(
      ReadResource("review-words.tsv").c_str(), ReadResource("source-words.tsv").c_str(),
      ReadResource("frequency-words.tsv").c_str(), ReadResource("xinjiang-words.tsv").c_str()));
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream stream(text);
  std::vector<std::string> words;
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

// Takes and returns the owning pointer so calls can be nested. A failed load is reported by
// EXPECT_EQ, but the handle is still returned and later checks fail on it.
LexiconPtr WithTable(LexiconPtr lexicon) {
  const std::string table = shipped_data::ReadResource("phonetic.tsv");
  EXPECT_EQ(tumarly_mapping_load(lexicon.get(), table.c_str()), 1);
  return lexicon;
}

// "(null)" stands for a refused conversion, so it differs from a successful empty result.
std::string Converted(TumarlyLexicon* lexicon, const std::string& text, int source, int target) {
  const ConversionPtr conversion(tumarly_convert(lexicon, text.c_str(), source, target));
  if (!conversion) return "(null)";
  return tumarly_conversion_text(conversion.get());
}

TEST(FlatConversion, RefusesWhatItCannotConvert) {
  const LexiconPtr bare = EmptyLexicon();
  ASSERT_NE(bare, nullptr);
  // A handle with no table loaded refuses conversion even for valid text.
  EXPECT_EQ(tumarly_convert(bare.get(), "сөз", 1, 2), nullptr) << "no mapping table yet";
  const LexiconPtr lexicon = WithTable(EmptyLexicon());
  struct Case {
    TumarlyLexicon* lexicon;
    const char* text;
    int source;
    int target;
    const char* why;
  };
  const Case refused[] = {
      {nullptr, "сөз", 1, 2, "null handle"},
      {lexicon.get(), nullptr, 1, 2, "null text"},
      {lexicon.get(), "сөз", -1, 2, "negative source"},
      {lexicon.get(), "сөз", 1, 3, "target above 2"},
      {lexicon.get(), "\xC0\xAF", 1, 2, "overlong UTF-8"},
      {lexicon.get(), "с\xD1", 1, 2, "truncated UTF-8"},
  };
  for (const Case& c : refused) {
    EXPECT_EQ(tumarly_convert(c.lexicon, c.text, c.source, c.target), nullptr) << c.why;
  }
  EXPECT_EQ(Converted(lexicon.get(), "", 1, 2), "") << "empty text is a conversion";
  // The accessors accept a null conversion and return null or zero, and destroying null is
  // allowed.
  EXPECT_EQ(tumarly_conversion_text(nullptr), nullptr);
  EXPECT_EQ(tumarly_conversion_issue_count(nullptr), 0u);
  tumarly_conversion_destroy(nullptr);
}

TEST(FlatConversion, FollowsThePersonalWordsOfTheMoment) {
  const LexiconPtr lexicon = WithTable(EmptyLexicon());
  // Both personal rows share the Cyrillic spelling бала but give different Latin spellings, bala
  // and balä.
  const std::string twoSpellings = std::string(kHeader) +
                                   "bala\tبالا\tбала\tbala\tuser\tme\n"
                                   "balae\tبالا\tбала\tbalä\tuser\tme\n";
  const std::string oneSpelling = std::string(kHeader) + "balae\tبالا\tбала\tbalä\tuser\tme\n";
  struct Step {
    const std::string* personal;  // null: leave the personal words as they are
    const char* expected;
    std::size_t issues;
    const char* why;
  };
  const Step steps[] = {
      {nullptr, "Bala", 0, "the table alone"},
      {&twoSpellings, "Bala", 1, "two personal spellings: the first, one issue"},
      {&oneSpelling, "Balä", 0, "new personal words are seen at once"},
  };
  // Steps run in order on one handle, and a null pointer keeps the words set by the step before.
  // The result changes as soon as new personal words are set, without reloading the table.
  for (const Step& step : steps) {
    if (step.personal != nullptr) {
      ASSERT_EQ(tumarly_lexicon_set_personal(lexicon.get(), step.personal->c_str()), 1);
    }
    const ConversionPtr conversion(tumarly_convert(lexicon.get(), "Бала", 1, 2));
    ASSERT_NE(conversion, nullptr) << step.why;
    EXPECT_STREQ(tumarly_conversion_text(conversion.get()), step.expected) << step.why;
    EXPECT_EQ(tumarly_conversion_issue_count(conversion.get()), step.issues) << step.why;
  }
}

// Everyday prose whose Latin and Arabic-based spellings were written out and checked by hand.
TEST(FlatConversion, AnEverydayPassageReadsAsCheckedByHand) {
  const LexiconPtr lexicon = WithTable(BuiltInLexicon());
  ASSERT_NE(lexicon, nullptr);
  const std::string cyrillic = shipped_data::ReadFile(TUMARLY_TESTDATA_DIR "/passage-cyrillic.txt");
  // The source words label the messages, which assumes each output keeps one word per source word.
  // Splitting on whitespace ignores how many spaces lie between words.
  const std::vector<std::string> source = Words(cyrillic);
  ASSERT_GT(source.size(), 60u);
  for (const auto& [target, fixture] :
       {std::pair{2, "passage-latin.txt"}, std::pair{0, "passage-arabic.txt"}}) {
    const std::string converted = Converted(lexicon.get(), cyrillic, 1, target);
    const std::vector<std::string> words = Words(converted);
    const std::vector<std::string> expected =
        Words(shipped_data::ReadFile(std::string(TUMARLY_TESTDATA_DIR "/") + fixture));
    ASSERT_EQ(words.size(), expected.size()) << converted;
    for (std::size_t i = 0; i < words.size(); ++i) {
      EXPECT_EQ(words[i], expected[i]) << source[i] << " in script " << target;
    }
    // The passage holds three line breaks, and each conversion must keep all three.
    EXPECT_EQ(std::count(converted.begin(), converted.end(), '\n'), 3) << "lines kept";
  }
}

TEST(FlatVoicePreview, DrawsATranscriptInThreeScripts) {
  const LexiconPtr bare = EmptyLexicon();
  EXPECT_EQ(tumarly_voice_preview(bare.get(), "сөз"), nullptr) << "no mapping table yet";
  const LexiconPtr lexicon = WithTable(EmptyLexicon());
  // Refused here: digits and a space only, a line break, U+007F, and a lone UTF-8 lead byte.
  for (const char* refused : {"2024 12", "сөз\nсөз", "сөз\x7F", "\xD1"}) {
    EXPECT_EQ(tumarly_voice_preview(lexicon.get(), refused), nullptr) << refused;
  }
  struct Case {
    const char* transcript;
    const char* arabic;
    const char* latin;
    const char* why;
  };
  const Case cases[] = {
      {"Сәлем, әлем?", "سالەم، الەم؟", "Sälem, älem?", "punctuation follows the script"},
      {"Хат ivan@mail.kz адресіне", "حات ivan@mail.kz ادرەسىنە", "Hat ivan@mail.kz adresıne",
       "an e-mail address kept in all three"},
  };
  for (const Case& c : cases) {
    const PreviewPtr preview(tumarly_voice_preview(lexicon.get(), c.transcript));
    ASSERT_NE(preview, nullptr) << c.why;
    EXPECT_STREQ(tumarly_voice_preview_text(preview.get(), 0), c.arabic) << c.why;
    // Index 1 returns the transcript exactly, while 0 and 2 give the Arabic-based and Latin
    // renderings.
    EXPECT_STREQ(tumarly_voice_preview_text(preview.get(), 1), c.transcript) << "byte for byte";
    EXPECT_STREQ(tumarly_voice_preview_text(preview.get(), 2), c.latin) << c.why;
    EXPECT_EQ(tumarly_voice_preview_text(preview.get(), -1), nullptr);
    EXPECT_EQ(tumarly_voice_preview_text(preview.get(), 3), nullptr);
  }
  EXPECT_EQ(tumarly_voice_preview_text(nullptr, 1), nullptr);
  tumarly_voice_preview_destroy(nullptr);
}

// The dictation worker writes up to 65,536 bytes, and the Arabic-based text grows by a high
// hamza for each front word; neither may throw a long dictation away.
TEST(FlatVoicePreview, TakesEveryTranscriptTheWorkerCanWrite) {
  const LexiconPtr lexicon = WithTable(EmptyLexicon());
  std::string words;
  // Each "сөз " is four UTF-16 units and seven UTF-8 bytes, so 5000 of them make 20,000 units and
  // 35,000 bytes.
  for (int i = 0; i < 5000; ++i) words += "сөз ";  // 20,000 units, every word front
  const PreviewPtr preview(tumarly_voice_preview(lexicon.get(), words.c_str()));
  ASSERT_NE(preview, nullptr) << "20,000 units";
  // The Arabic-based output must come out longer in bytes than the input, so the preview may grow
  // past the input size.
  EXPECT_GT(std::strlen(tumarly_voice_preview_text(preview.get(), 0)), words.size());

  std::string full;
  while (full.size() < 65'536) full += "а";  // two bytes each
  ASSERT_EQ(full.size(), 65'536u);
  EXPECT_NE(PreviewPtr(tumarly_voice_preview(lexicon.get(), full.c_str())), nullptr)
      << "exactly the most the worker writes";
  EXPECT_EQ(PreviewPtr(tumarly_voice_preview(lexicon.get(), (full + "a").c_str())), nullptr)
      << "one byte more";
}

}  // namespace
