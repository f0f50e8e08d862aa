/*
 * Tests the lexicon handle's C API end to end: creation from four list texts, suggestion,
 * replacing personal words, search, confirming suggestion lists, saving and restoring learning
 * history, and typed words. Create fills the first list from a review text and gives the other
 * three only the header. The CHandle aliases destroy handles and lists at scope end. Several tests
 * depend on a handle's generation: a list can be confirmed only by the handle that made it. This
 * holds only while learning was on and no reset, personal-word replacement or history load has
 * happened since.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ShippedData.h"
#include "tumarly.h"
#include "tumarly_support/CHandle.h"

namespace {

const std::string kHeader =
    "# KZLEXICON 2: code\tarabic\tcyrillic\tlatin-draft\tstatus\tprovenance\tpriority\tpinned\n";
// salem has priority 5 and qazaq 9; salemdesu leaves the column empty.
const std::string kReview = kHeader +
                            "salem\tسالەم\tсәлем\tsälem\treviewed\tsrc\t5\n"
                            "salemdesu\tسالەمدەسۋ\tсәлемдесу\tsälemdesu\treviewed\tsrc\n"
                            "qazaq\tقازاق\tқазақ\tqazaq\treviewed\tsrc\t9\n";
// A byte pair the tests expect every text input to refuse as not UTF-8.
const std::string kInvalidUtf8 = "\xC0\xAF";

using Lexicon = c_handle::CHandle<TumarlyLexicon, tumarly_lexicon_destroy>;
using List = c_handle::CHandle<TumarlySuggestions, tumarly_suggestions_destroy>;

Lexicon Create(const std::string& review = kReview) {
  return Lexicon(
      tumarly_lexicon_create(review.c_str(), kHeader.c_str(), kHeader.c_str(), kHeader.c_str()));
}

std::vector<std::string> Texts(const TumarlySuggestions* list) {
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < tumarly_suggestions_count(list); ++i) {
    texts.emplace_back(tumarly_suggestion_text(list, i));
  }
  return texts;
}

// Codes are "p" followed by base-26 letters, least significant first. For example, i = 0 gives
// "pa" and i = 27 gives "pbb". Every row has the same spellings and status user.
std::string Personal(std::size_t words) {
  std::string text = kHeader;
  for (std::size_t i = 0; i < words; ++i) {
    std::string code = "p";
    for (std::size_t n = i;; n /= 26) {
      code.push_back(static_cast<char>('a' + n % 26));
      if (n < 26) break;
    }
    text += code + "\tا\tа\ta\tuser\tme\n";
  }
  return text;
}

// Maps a null result to "(null)" so failures compare as strings.
std::string Search(TumarlyLexicon* lexicon, const char* query, int personal, std::size_t limit,
                   std::size_t* total) {
  const char* text = tumarly_lexicon_search(lexicon, query, personal, limit, total);
  return text == nullptr ? "(null)" : text;
}

TEST(LexiconApi, CreateNeedsFourValidLists) {
  const std::string header = kHeader;
  const struct {
    const char* review;
    const char* xinjiang;
    bool made;
    const char* why;
  } cases[] = {
      {header.c_str(), header.c_str(), true, "header-only lists"},
      {kReview.c_str(), "", false, "an empty Xinjiang text"},
      {kReview.c_str(), nullptr, false, "an absent list"},
      {kInvalidUtf8.c_str(), header.c_str(), false, "not UTF-8"},
      {"salem\tx\n", header.c_str(), false, "not a lexicon text"},
  };
  for (const auto& c : cases) {
    // Only the review and Xinjiang texts vary; the two middle lists are always header-only.
    Lexicon lexicon(tumarly_lexicon_create(c.review, header.c_str(), header.c_str(), c.xinjiang));
    EXPECT_EQ(lexicon != nullptr, c.made) << c.why;
  }
}

TEST(LexiconApi, SuggestsInTheChosenScript) {
  Lexicon lexicon = Create();
  ASSERT_NE(lexicon, nullptr);
  // Script 1 gives Cyrillic spellings; the last argument turns learning off.
  List cyrillic(tumarly_suggest(lexicon.get(), "salem", 1, 0));
  EXPECT_EQ(Texts(cyrillic.get()), (std::vector<std::string>{"сәлем", "сәлемдесу"}));
  // An index past the two results gives null instead of text.
  EXPECT_EQ(tumarly_suggestion_text(cyrillic.get(), 2), nullptr);
  // Script 2 is Latin; "sälemd" as direct units leaves only sälemdesu.
  List latin(tumarly_suggest_direct(lexicon.get(), "salem", 2, 0, "sälemd"));
  EXPECT_EQ(Texts(latin.get()), std::vector<std::string>{"sälemdesu"});
  EXPECT_EQ(tumarly_suggest(lexicon.get(), "salem", 3, 0), nullptr);
  EXPECT_EQ(tumarly_suggest(lexicon.get(), "salem", -1, 0), nullptr);
  EXPECT_EQ(tumarly_suggest(lexicon.get(), nullptr, 1, 0), nullptr);
  EXPECT_EQ(tumarly_suggest(nullptr, "salem", 1, 0), nullptr);
  EXPECT_EQ(tumarly_suggest_direct(lexicon.get(), "salem", 1, 0, kInvalidUtf8.c_str()), nullptr)
      << "invalid direct units are not read as none";
  EXPECT_EQ(tumarly_suggestions_count(nullptr), 0u);
  EXPECT_EQ(tumarly_suggestion_text(nullptr, 0), nullptr);
}

TEST(LexiconApi, PersonalWordsReplacedOnlyByAValidText) {
  Lexicon lexicon = Create();
  std::size_t total = 0;
  // Three personal words, searched back below as the reference text that refused replacements must
  // leave unchanged.
  ASSERT_EQ(tumarly_lexicon_set_personal(lexicon.get(), Personal(3).c_str()), 1);
  const std::string three = Search(lexicon.get(), "", 1, 10, &total);
  EXPECT_EQ(total, 3u);

  const struct {
    std::string text;
    const char* why;
  } refused[] = {
      {Personal(2001), "2,001 words"},
      {kInvalidUtf8, "not UTF-8"},
      {kHeader + "Bad\tا\tа\ta\tuser\tme\n", "a bad row"},
      {kHeader + std::string(1'048'577 - kHeader.size(), '#'), "over 1,048,576 bytes"},
  };
  for (const auto& r : refused) {
    EXPECT_EQ(tumarly_lexicon_set_personal(lexicon.get(), r.text.c_str()), 0) << r.why;
    EXPECT_EQ(Search(lexicon.get(), "", 1, 10, &total), three) << r.why;
  }
  EXPECT_EQ(tumarly_lexicon_set_personal(lexicon.get(), Personal(2000).c_str()), 1);
  // Many of the 2,000 codes start with "pa", and the list holds five of them.
  List merged(tumarly_suggest(lexicon.get(), "pa", 1, 0));
  EXPECT_EQ(tumarly_suggestions_count(merged.get()), 5u) << "personal words are suggested";
  // A header-only text replaces the personal words with none.
  EXPECT_EQ(tumarly_lexicon_set_personal(lexicon.get(), kHeader.c_str()), 1);
  EXPECT_EQ(Search(lexicon.get(), "", 1, 10, &total), kHeader);
  EXPECT_EQ(total, 0u);
  EXPECT_EQ(tumarly_lexicon_set_personal(lexicon.get(), nullptr), 0);
  EXPECT_EQ(tumarly_lexicon_set_personal(nullptr, kHeader.c_str()), 0);
}

TEST(LexiconApi, SearchCountsEveryMatch) {
  Lexicon lexicon = Create();
  std::size_t total = 99;
  // With limit 0 only the header is returned, yet total still counts both Cyrillic matches,
  // despite the capitals.
  EXPECT_EQ(Search(lexicon.get(), "СӘЛЕМ", 0, 0, &total), kHeader) << "limit 0";
  EXPECT_EQ(total, 2u);
  // Search output adds a trailing pinned column, here 0.
  EXPECT_EQ(Search(lexicon.get(), "qaz", 0, 5, &total),
            kHeader + "qazaq\tقازاق\tқазақ\tqazaq\treviewed\tsrc\t9\t0\n");
  EXPECT_EQ(total, 1u);
  EXPECT_EQ(Search(lexicon.get(), "", 1, 5, &total), kHeader) << "no personal words yet";
  EXPECT_EQ(tumarly_lexicon_search(lexicon.get(), kInvalidUtf8.c_str(), 0, 5, &total), nullptr);
  // A null total pointer makes the search return null.
  EXPECT_EQ(tumarly_lexicon_search(lexicon.get(), "", 0, 5, nullptr), nullptr);
}

TEST(LexiconApi, ConfirmOnlyListsOfTheCurrentGeneration) {
  Lexicon lexicon = Create();
  struct Case {
    const char* why;
    int learning;
    void (*change)(TumarlyLexicon*);
  };
  // Only the first row may confirm; each other row either made its list without learning or
  // changed the handle after making it.
  const Case cases[] = {
      {"a list made with learning", 1, [](TumarlyLexicon*) {}},
      {"a list made with learning off", 0, [](TumarlyLexicon*) {}},
      {"a list made before a reset", 1, [](TumarlyLexicon* l) { tumarly_reset_learning(l); }},
      {"a list made before new personal words", 1,
       [](TumarlyLexicon* l) { tumarly_lexicon_set_personal(l, kHeader.c_str()); }},
      {"a list made before a history load", 1,
       [](TumarlyLexicon* l) {
         // A one-byte array gives a non-null pointer with size 0, since a null pointer is refused.
         static const unsigned char noRows[1] = {0};
         tumarly_history_load(l, noRows, 0);
       }},
  };
  for (const Case& c : cases) {
    List list(tumarly_suggest(lexicon.get(), "salem", 1, c.learning));
    ASSERT_NE(list, nullptr);
    c.change(lexicon.get());
    // Compares addresses to pick out the first row.
    const int expected = &c == &cases[0] ? 1 : 0;
    EXPECT_EQ(tumarly_confirm(lexicon.get(), list.get(), 0, 3, 0), expected) << c.why;
  }
  List list(tumarly_suggest(lexicon.get(), "salem", 1, 1));
  EXPECT_EQ(tumarly_confirm(lexicon.get(), list.get(), 2, 3, 0), 0) << "index past the end";
  EXPECT_EQ(tumarly_confirm(lexicon.get(), nullptr, 0, 3, 0), 0);
  EXPECT_EQ(tumarly_confirm(nullptr, list.get(), 0, 3, 0), 0);
  Lexicon other = Create();
  // A list is tied to the handle that made it, not just to any handle.
  EXPECT_EQ(tumarly_confirm(other.get(), list.get(), 0, 3, 0), 0) << "another handle's list";
}

TEST(LexiconApi, ListsOutliveTheirHandle) {
  Lexicon first = Create();
  List list(tumarly_suggest(first.get(), "salem", 1, 1));
  first.reset();
  EXPECT_EQ(Texts(list.get()), (std::vector<std::string>{"сәлем", "сәлемдесу"}));
  // A new handle may take the freed address; the old list is still not its own.
  Lexicon second = Create();
  EXPECT_EQ(tumarly_confirm(second.get(), list.get(), 0, 3, 0), 0);
}

TEST(LexiconApi, LearningRaisesAConfirmedSpelling) {
  Lexicon lexicon = Create();
  // Two confirmations of the second result, сәлемдесу.
  for (int i = 0; i < 2; ++i) {
    List list(tumarly_suggest(lexicon.get(), "salem", 1, 1));
    ASSERT_EQ(Texts(list.get())[1], "сәлемдесу");
    EXPECT_EQ(tumarly_confirm(lexicon.get(), list.get(), 1, 3, 0), 1);
  }
  List learned(tumarly_suggest(lexicon.get(), "sal", 1, 1));
  // With learning, the twice-confirmed word rises above сәлем; without learning, the original
  // order returns.
  EXPECT_EQ(Texts(learned.get()), (std::vector<std::string>{"сәлемдесу", "сәлем"}));
  List unlearned(tumarly_suggest(lexicon.get(), "sal", 1, 0));
  EXPECT_EQ(Texts(unlearned.get()), (std::vector<std::string>{"сәлем", "сәлемдесу"}));

  // The history is 80 bytes after the two confirmations; reads and loads must use exactly that
  // size.
  ASSERT_EQ(tumarly_history_size(lexicon.get()), 80u);
  std::vector<unsigned char> rows(80);
  // The 0xAA fill shows whether a refused read wrote anything.
  std::vector<unsigned char> shorter(79, 0xAA);
  EXPECT_EQ(tumarly_history_read(lexicon.get(), shorter.data(), shorter.size()), 0);
  EXPECT_EQ(shorter, std::vector<unsigned char>(79, 0xAA)) << "nothing copied";
  ASSERT_EQ(tumarly_history_read(lexicon.get(), rows.data(), rows.size()), 1);

  Lexicon restored = Create();
  // The typed words loaded first are cleared by the history load below.
  ASSERT_EQ(tumarly_load_typed_words(restored.get(), "1\t1\t0\tsalem\tсәлем\n"), 1);
  ASSERT_EQ(tumarly_history_load(restored.get(), rows.data(), rows.size()), 1);
  EXPECT_STREQ(tumarly_typed_words(restored.get()), "") << "typed words cleared for reloading";
  List again(tumarly_suggest(restored.get(), "sal", 1, 1));
  EXPECT_EQ(Texts(again.get())[0], "сәлемдесу");
  // A truncated history is refused and leaves the restored history as it was.
  EXPECT_EQ(tumarly_history_load(restored.get(), rows.data(), 79), 0);
  EXPECT_EQ(tumarly_history_size(restored.get()), 80u);
  EXPECT_EQ(tumarly_history_size(nullptr), 0u);
  EXPECT_EQ(tumarly_history_read(nullptr, rows.data(), 80), 0);
  EXPECT_EQ(tumarly_history_load(restored.get(), nullptr, 0), 0);

  // A reset empties the history.
  tumarly_reset_learning(lexicon.get());
  EXPECT_EQ(tumarly_history_size(lexicon.get()), 0u);
}

TEST(LexiconApi, TypedWordsRecordedLoadedAndKept) {
  Lexicon lexicon = Create();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(tumarly_record_typed_word(lexicon.get(), "salem", "сәлем", 1, 3, 0), 1);
  }
  // The fourth record of an already learned word returns 0, and the word stays as one row.
  EXPECT_EQ(tumarly_record_typed_word(lexicon.get(), "salem", "сәлем", 1, 3, 0), 0);
  EXPECT_STREQ(tumarly_typed_words(lexicon.get()), "1\t3\t1\tsalem\tсәлем\n");
  List list(tumarly_suggest(lexicon.get(), "sa", 1, 1));
  EXPECT_EQ(Texts(list.get()), (std::vector<std::string>{"сәлем", "сәлемдесу"}))
      << "the typed word first, once";
  // The typed word at index 0 cannot be confirmed again.
  EXPECT_EQ(tumarly_confirm(lexicon.get(), list.get(), 0, 3, 0), 0) << "learned already";

  const struct {
    const char* text;
    const char* why;
  } refused[] = {{"1\t2\t1\tsalem\tсәлем\n", "a bad line"}, {"\xFF\xFE", "not UTF-8"}};
  for (const auto& r : refused) {
    // A refused load leaves the earlier typed words in place.
    EXPECT_EQ(tumarly_load_typed_words(lexicon.get(), r.text), 0) << r.why;
    EXPECT_STREQ(tumarly_typed_words(lexicon.get()), "1\t3\t1\tsalem\tсәлем\n") << r.why;
  }
  const struct {
    const char* code;
    const char* spelling;
    int script;
  } ignored[] = {{"salem", "сәлем", -1},
                 {"salem", "сәлем", 3},
                 {nullptr, "сәлем", 1},
                 {"tilde", "\xC0\xAF", 1}};
  for (const auto& i : ignored) {
    EXPECT_EQ(tumarly_record_typed_word(lexicon.get(), i.code, i.spelling, i.script, 3, 0), 0);
  }
  EXPECT_EQ(tumarly_typed_words(nullptr), nullptr);
  EXPECT_EQ(tumarly_load_typed_words(lexicon.get(), nullptr), 0);
}

// Each call is given a null handle or list and must simply return.
TEST(LexiconApi, DestroyFunctionsAcceptNull) {
  tumarly_lexicon_destroy(nullptr);
  tumarly_suggestions_destroy(nullptr);
  tumarly_reset_learning(nullptr);
  EXPECT_EQ(tumarly_mapping_load(nullptr, ""), 0);
}

}  // namespace

namespace {

// Reads the shipped phonetic table afresh on each call.
std::string ShippedTable() { return shipped_data::ReadResource("phonetic.tsv"); }

TEST(LexiconApi, TypedWordLearnedInAllScriptsWithTheShippedTable) {
  Lexicon lexicon = Create();
  ASSERT_EQ(tumarly_mapping_load(lexicon.get(), ShippedTable().c_str()), 1);
  for (int i = 0; i < 3; ++i) {
    // The last argument 1 learns the word in every script. The Cyrillic capital is kept, and the
    // table supplies the Arabic and Latin forms.
    EXPECT_EQ(tumarly_record_typed_word(lexicon.get(), "saelem", "Сәлем", 1, 3, 1), 1);
  }
  EXPECT_STREQ(tumarly_typed_words(lexicon.get()),
               "2\t3\t1\tsaelem\tsälem\n0\t3\t1\tsaelem\tسالەم\n1\t3\t1\tsaelem\tСәлем\n");
  const char* expected[] = {"سالەم", "Сәлем", "sälem"};
  // With learning on, each script's learned form is the first suggestion for saelem.
  for (int script = 0; script < 3; ++script) {
    List list(tumarly_suggest(lexicon.get(), "saelem", script, 1));
    ASSERT_GT(tumarly_suggestions_count(list.get()), 0u) << script;
    EXPECT_STREQ(tumarly_suggestion_text(list.get(), 0), expected[script]) << script;
  }
  Lexicon other = Create();
  ASSERT_EQ(tumarly_mapping_load(other.get(), ShippedTable().c_str()), 1);
  // One record leaves a single Cyrillic row; салем is not the table's rendering of saelem, so it
  // is not spread to other scripts.
  tumarly_record_typed_word(other.get(), "saelem", "салем", 1, 3, 1);
  EXPECT_STREQ(tumarly_typed_words(other.get()), "1\t1\t0\tsaelem\tсалем\n")
      << "a spelling that is not the code's rendering stays in its script";
}

}  // namespace
