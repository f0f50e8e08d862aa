// The lexicon handle made from the shipped word lists, as the candidate service makes it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShippedData.h"
#include "tumarly.h"

namespace {

// These are passed to tumarly_suggest as its script and learning arguments. With 1, every case
// below expects Cyrillic words back.
constexpr int kCyrillic = 1;
constexpr int kNoLearning = 0;

using shipped_data::ReadResource;

class BundledLexicon : public testing::Test {
 protected:
  // The handle is built once for the whole suite. The table is loaded only when create succeeds,
  // so a failed create leaves loaded_ at 0, and each test's ASSERT_NE stops it.
  static void SetUpTestSuite() {
    lexicon_ = tumarly_lexicon_create(
        ReadResource("review-words.tsv").c_str(), ReadResource("source-words.tsv").c_str(),
        ReadResource("frequency-words.tsv").c_str(), ReadResource("xinjiang-words.tsv").c_str());
    if (lexicon_ != nullptr)
      loaded_ = tumarly_mapping_load(lexicon_, ReadResource("phonetic.tsv").c_str());
  }
  static void TearDownTestSuite() { tumarly_lexicon_destroy(lexicon_); }

  // Each suggestion's text is copied into a std::string before the list is destroyed, so the
  // returned words hold no pointer into the list.
  static std::vector<std::string> Suggest(const char* code) {
    std::vector<std::string> words;
    TumarlySuggestions* list = tumarly_suggest(lexicon_, code, kCyrillic, kNoLearning);
    for (size_t i = 0; i < tumarly_suggestions_count(list); ++i) {
      words.emplace_back(tumarly_suggestion_text(list, i));
    }
    tumarly_suggestions_destroy(list);
    return words;
  }

  static TumarlyLexicon* lexicon_;
  static int loaded_;
};

TumarlyLexicon* BundledLexicon::lexicon_ = nullptr;
int BundledLexicon::loaded_ = 0;

TEST_F(BundledLexicon, TheFourListsAndTheTableMakeAHandle) {
  ASSERT_NE(lexicon_, nullptr);
  EXPECT_EQ(loaded_, 1);
}

TEST_F(BundledLexicon, CommonWordsComeFirstInCyrillic) {
  ASSERT_NE(lexicon_, nullptr);
  struct Case {
    const char* code;
    const char* word;
    std::size_t within;
    const char* why;
  };
  // within is a rank bound: 1 demands the word be the first suggestion, and 5 that it appear among
  // the first five.
  const Case cases[] = {
      {"qazaq", "қазақ", 1, "a source word: the exact code"},
      {"til", "тіл", 1, "a frequency word"},
      {"kitap", "кітап", 1, "a noun of the frequency list"},
      {"saelem", "сәлем", 1, "ә typed as ae"},
      {"jaene", "және", 1, "the most common conjunction"},
      {"su", "су", 1, "a two-letter word"},
      {"bala", "бала", 1, "bala beats the longer, more frequent balalar"},
      {"janga", "жаңа", 1, "ң typed as ng"},
      {"kita", "кітап", 5, "a prefix: among the first five"},
      {"saele", "сәлем", 5, "a prefix of a word that has a longer, more frequent relative"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> words = Suggest(c.code);
    // A missing word and a word ranked too low fail the same check. The message names the code and
    // the reason.
    const auto found = std::find(words.begin(), words.end(), c.word);
    EXPECT_TRUE(found != words.end() && std::size_t(found - words.begin()) < c.within)
        << c.code << ": " << c.why;
  }
}

}  // namespace
