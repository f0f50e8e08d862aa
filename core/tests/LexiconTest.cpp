/*
 * Tests `desktop_core::Lexicon` and its entries: the tab-separated text form written by
 * `Serialize` and validated row by row by `Parse`, `Merge` of personal words over built-in ones,
 * and `AppendBundled` of later lists, which can overlay confirmations and mark phrases. It also
 * covers each entry's eligibility and draft status by script, plus the `candidate_core` checks on
 * status and code. Most tests are tables of cases, each carrying a `why` string that is printed
 * when it fails. `Word` builds entries with provenance "src" and priority 0 by default.
 */
#include <gtest/gtest.h>

#include <optional>

#include "TestEntries.h"
#include "lexicon/CandidateCore.h"
#include "lexicon/Lexicon.h"

namespace {

using desktop_core::Lexicon;
using desktop_core::LexiconEntry;
using desktop_core::Script;
using desktop_core::WideText;

LexiconEntry Word(WideText code, WideText arabic, WideText cyrillic, WideText latin,
                  WideText status, WideText provenance = u"src", std::uint32_t priority = 0) {
  // `test_entries::Entry` takes no provenance, so it is set afterwards; the shared default lets
  // two `Word` calls with the same spellings compare equal.
  LexiconEntry entry = test_entries::Entry(std::move(code), std::move(arabic), std::move(cyrillic),
                                           std::move(latin), std::move(status), priority);
  entry.provenance = std::move(provenance);
  return entry;
}

WideText Repeated(const WideText& line, std::size_t count) {
  WideText text;
  for (std::size_t i = 0; i < count; ++i) {
    // Codes must differ: spell the index in letters.
    WideText code;
    // Spells `i` in base 26, least significant letter first: 0 gives "a", 25 gives "z", 26 gives
    // "ab" and 27 gives "bb", so every row has a distinct code.
    for (std::size_t n = i;; n /= 26) {
      code.push_back(static_cast<char16_t>(u'a' + n % 26));
      if (n < 26) break;
    }
    // `line` is expected to start with a TAB, like `tail`, so each row reads code followed by
    // fields.
    text += code + line + u"\n";
  }
  return text;
}

TEST(LexiconSerialize, HeaderAndFixedColumns) {
  // An empty lexicon serializes to the header line alone, 82 units including its newline.
  const WideText header = Lexicon().Serialize();
  EXPECT_EQ(header.size(), 82u);
  EXPECT_EQ(header,
            u"# KZLEXICON 2: code\tarabic\tcyrillic\tlatin-draft\tstatus\tprovenance\tpriority\t"
            u"pinned\n");

  LexiconEntry pinned = Word(u"qazaq", u"قازاق", u"қазақ", u"qazaq", u"reviewed", u"src", 7);
  pinned.pinned = true;
  pinned.xinjiangPriority = 9;  // kept in memory only
  pinned.attestedPhrase = true;
  // The row stops at the pinned column; `xinjiangPriority` and `attestedPhrase` are not written.
  EXPECT_EQ(Lexicon({pinned}).Serialize(),
            header + u"qazaq\tقازاق\tқазақ\tqazaq\treviewed\tsrc\t7\t1\n");
}

TEST(LexiconParse, RowsOfTheTextFormat) {
  const WideText word = u"abc\tx\ty\tz\treviewed\tsrc";
  const WideText tail = u"\tx\ty\tz\treviewed\tsrc";
  struct Case {
    WideText text;
    // The error names the failing row, counting from 1. In the repeated-code case, "# c" is row 1,
    // the lone CR is row 2, the first word row 3, "#" row 4, and the duplicate is row 5.
    WideText error;  // empty: the text parses
    std::size_t words;
    const char* why;
  };
  const Case cases[] = {
      {word, u"", 1, "six fields"},
      {word + u"\t", u"Invalid lexicon row 1", 0, "a trailing TAB makes an empty priority"},
      {word + u"\t100\t1", u"", 1, "eight fields"},
      {word + u"\t1\t1\t", u"Invalid lexicon row 1", 0, "nine fields"},
      {u"abc\tx\ty\tz\treviewed", u"Invalid lexicon row 1", 0, "five fields"},
      {u"abc\t\ty\tz\tattested\tsrc", u"Invalid lexicon row 1", 0,
       "attested needs its Arabic-based spelling"},
      {u"abc\tx\ty\t\tattested\tsrc", u"", 1, "attested may lack its Latin spelling"},
      {u"abc\tx\ty\t\treviewed\tsrc", u"Invalid lexicon row 1", 0,
       "reviewed needs all three spellings"},
      {u"abc\t\t\t\tcyrillic\tsrc", u"Invalid lexicon row 1", 0,
       "cyrillic needs its Cyrillic spelling"},
      {u"abc\t\t\t\tpending\tsrc", u"", 1, "pending needs only code and provenance"},
      {u"abc\t\t\t\tpending\t", u"Invalid lexicon row 1", 0, "provenance is required"},
      {u"abc\tx\ty\tz\tReviewed\tsrc", u"Invalid lexicon row 1", 0, "status words are lower case"},
      {u"abc\tx\ty\tz\ttyped\tsrc", u"Invalid lexicon row 1", 0, "typed words are never stored"},
      {u"Abc" + tail, u"Invalid lexicon row 1", 0, "codes are lower case"},
      {WideText(64, u'a') + tail, u"", 1, "a code of 64 units"},
      {WideText(65, u'a') + tail, u"Invalid lexicon row 1", 0, "a code of 65 units"},
      {u"a'~" + tail, u"", 1, "apostrophe and tilde are code units"},
      {word + u"\t007", u"", 1, "leading zeros within three digits"},
      {word + u"\t0100", u"Invalid lexicon row 1", 0, "four digits"},
      {word + u"\t101", u"Invalid lexicon row 1", 0, "above 100"},
      {word + u"\t+1", u"Invalid lexicon row 1", 0, "a sign is no digit"},
      {word + u"\t0\t2", u"Invalid lexicon row 1", 0, "pinned is 0 or 1"},
      {u"abc\tx\ty\u007F\tz\treviewed\tsrc", u"Invalid lexicon row 1", 0, "DEL in a spelling"},
      {u"abc\tx\ty\u001F\tz\treviewed\tsrc", u"Invalid lexicon row 1", 0,
       "a control unit in a spelling"},
      {u"abc\tx\ty" + WideText(1, u'\xD800') + u"\tz\treviewed\tsrc", u"Invalid lexicon row 1", 0,
       "a lone surrogate in a spelling"},
      {u"abc\t" + WideText(500, u'x') + u"\ty\tz\treviewed\tsrc", u"", 1, "500 units"},
      {u"abc\t" + WideText(501, u'x') + u"\ty\tz\treviewed\tsrc", u"Invalid lexicon row 1", 0,
       "501 units"},
      {u"abc\tx\ty\tz\treviewed\t" + WideText(301, u's'), u"Invalid lexicon row 1", 0,
       "provenance of 301 units"},
      {u"# c\n\r\n" + word + u"\n#\n" + word, u"Invalid lexicon row 5", 0,
       "a repeated code fails on its own line, comments and empty lines counted"},
      {word + u"\r\nabd" + tail + u"\r", u"", 2, "CR before LF and at the very end"},
      {u"\uFEFF" + word, u"", 1, "a leading byte-order mark is dropped"},
      {u"\uFEFF\uFEFF" + word, u"Invalid lexicon row 1", 0, "only one byte-order mark is dropped"},
      {WideText(desktop_core::kLexiconHeader), u"", 0, "the header alone"},
      {u"", u"", 0, "empty text"},
      {Repeated(tail, 10'000), u"", 10'000, "10,000 words"},
      {Repeated(tail, 10'001), u"Invalid lexicon row 10001", 0, "the 10,001st word"},
  };
  // A fresh lexicon per case. A refused text leaves it with 0 words and a non-empty error, and a
  // parsed one leaves the error empty.
  for (const Case& c : cases) {
    Lexicon lexicon;
    WideText error;
    EXPECT_EQ(lexicon.Parse(c.text, &error), c.error.empty()) << c.why;
    EXPECT_EQ(error, c.error) << c.why;
    EXPECT_EQ(lexicon.Size(), c.words) << c.why;
  }
}

TEST(LexiconParse, ReadsValuesAndKeepsEntriesOnFailure) {
  Lexicon lexicon;
  ASSERT_TRUE(
      lexicon.Parse(u"abc\tx\ty\tz\treviewed\tsrc\nabd\t\tб\t\tpending\tp q\t007\t1\n", nullptr));
  ASSERT_EQ(lexicon.Size(), 2u);
  EXPECT_EQ(lexicon.Entries()[0], Word(u"abc", u"x", u"y", u"z", u"reviewed"));
  LexiconEntry second = Word(u"abd", u"", u"б", u"", u"pending", u"p q", 7);
  second.pinned = true;
  EXPECT_EQ(lexicon.Entries()[1], second);

  const Lexicon before = lexicon;
  // The first row is valid and "bad" is not. Nothing from the text is kept, not even the valid
  // first row.
  EXPECT_FALSE(lexicon.Parse(u"new\tx\ty\tz\tuser\tsrc\nbad\n", nullptr));
  EXPECT_EQ(lexicon.Entries(), before.Entries()) << "a refused text keeps nothing of itself";

  Lexicon again;
  // Round trip: the written text, header included, parses back to equal entries.
  ASSERT_TRUE(again.Parse(lexicon.Serialize(), nullptr));
  EXPECT_EQ(again.Entries(), lexicon.Entries()) << "what Serialize writes, Parse reads back";
}

TEST(LexiconMerge, PersonalWordsKeepBuiltInPlacesAndNewOnesGoLast) {
  Lexicon lexicon({Word(u"a", u"ا", u"а", u"a", u"reviewed"),
                   Word(u"b", u"ب", u"б", u"b", u"reviewed"),
                   Word(u"c", u"س", u"с", u"c", u"reviewed")});
  // The personal "b" replaces the built-in one at index 1, and the new "z" goes after "c", giving
  // a, b, c, z.
  lexicon.Merge(
      Lexicon({Word(u"z", u"ز", u"з", u"z", u"user"), Word(u"b", u"ب", u"бб", u"bb", u"user")}));
  std::vector<WideText> codes;
  for (const LexiconEntry& entry : lexicon.Entries()) codes.push_back(entry.code);
  EXPECT_EQ(codes, (std::vector<WideText>{u"a", u"b", u"c", u"z"}));
  EXPECT_EQ(lexicon.Entries()[1], Word(u"b", u"ب", u"бб", u"bb", u"user"));
}

TEST(LexiconMerge, XinjiangConfirmationAndPhraseFlags) {
  auto confirmed = [](LexiconEntry entry, std::uint32_t overlay) {
    entry.xinjiangPriority = overlay;
    return entry;
  };
  auto phrase = [](LexiconEntry entry) {
    entry.attestedPhrase = true;
    return entry;
  };
  const LexiconEntry cyr = Word(u"k", u"ك", u"к", u"", u"cyrillic", u"src", 5);
  const LexiconEntry att = Word(u"k", u"ك", u"к", u"k", u"attested", u"src", 5);
  const LexiconEntry pen = Word(u"k", u"ك", u"к", u"", u"pending", u"src", 5);
  const LexiconEntry words = Word(u"k", u"ك ك", u"к к", u"", u"attested", u"src", 5);
  struct Case {
    LexiconEntry builtIn;
    LexiconEntry personal;
    // An empty optional means the merge removed the confirmation, while 0 means it was kept at
    // weight 0; the two are distinct outcomes.
    std::optional<std::uint32_t> overlay;
    bool phrase;
    const char* why;
  };
  // From these cases: a confirmation survives only when the status and the Arabic-based spelling
  // match, plus the Latin spelling for attested and the provenance for pending. A changed priority
  // keeps it at 0. For cyrillic, a different Latin spelling or provenance does not matter.
  const Case cases[] = {
      {confirmed(cyr, 40), Word(u"k", u"ك", u"к", u"kk", u"cyrillic", u"mine", 5), 40, false,
       "same cyrillic word, same priority: the Xinjiang weight stays"},
      {confirmed(cyr, 40), Word(u"k", u"ك", u"к", u"", u"cyrillic", u"src", 9), 0, false,
       "a new priority keeps the confirmation at weight 0"},
      {confirmed(cyr, 40),
       Word(u"k", u"كك", u"к", u"", u"cyrillic", u"src", 5),
       {},
       false,
       "another Arabic-based spelling drops it"},
      {confirmed(cyr, 40),
       Word(u"k", u"ك", u"к", u"", u"user", u"src", 5),
       {},
       false,
       "another status drops it"},
      {confirmed(att, 40), Word(u"k", u"ك", u"к", u"k", u"attested", u"mine", 5), 40, false,
       "attested with the same Latin spelling"},
      {confirmed(att, 40),
       Word(u"k", u"ك", u"к", u"q", u"attested", u"src", 5),
       {},
       false,
       "attested with another Latin spelling"},
      {confirmed(pen, 40), Word(u"k", u"ك", u"к", u"", u"pending", u"src", 5), 40, false,
       "pending with the same provenance"},
      {confirmed(pen, 40),
       Word(u"k", u"ك", u"к", u"", u"pending", u"mine", 5),
       {},
       false,
       "pending with another provenance"},
      {cyr,
       Word(u"k", u"ك", u"к", u"", u"cyrillic", u"src", 5),
       {},
       false,
       "nothing to keep without a confirmation"},
      {phrase(words),
       Word(u"k", u"ك ك", u"к к", u"x", u"attested", u"mine", 1),
       {},
       true,
       "the same phrase stays a phrase"},
      {phrase(words),
       Word(u"k", u"ك ك", u"к к", u"x y", u"user", u"mine", 5),
       {},
       false,
       "a phrase rewritten as a personal word is no longer one"},
  };
  for (const Case& c : cases) {
    Lexicon lexicon({c.builtIn});
    lexicon.Merge(Lexicon({c.personal}));
    ASSERT_EQ(lexicon.Size(), 1u) << c.why;
    const LexiconEntry& merged = lexicon.Entries()[0];
    EXPECT_EQ(merged.xinjiangPriority, c.overlay) << c.why;
    EXPECT_EQ(merged.attestedPhrase, c.phrase) << c.why;
    // Whatever happens to the confirmation, the merged entry takes the personal word's Latin
    // spelling and provenance.
    EXPECT_EQ(merged.latin, c.personal.latin) << c.why;
    EXPECT_EQ(merged.provenance, c.personal.provenance) << c.why;
  }
}

TEST(LexiconAppendBundled, AConfirmedWordsNoteChangesForItAlone) {
  Lexicon lexicon;
  ASSERT_TRUE(
      lexicon.Parse(u"alem\tالەم\tәлем\t\tpending\tsrc\n"
                    u"til\tتٸل\tтіл\t\tpending\tsrc\n"
                    u"su\tسۋ\tсу\t\tpending\tsrc\n",
                    nullptr));
  // Three rows with the same note share one text object, as `EachSourceNoteIsHeldOnce` requires of
  // the shipped lists.
  ASSERT_EQ(&lexicon.Entries()[0].provenance.text(), &lexicon.Entries()[2].provenance.text())
      << "one note for the three words";
  // The arguments are (list, markPhrases, overlay), so this call overlays without marking phrases.
  lexicon.AppendBundled(Lexicon({Word(u"til", u"تٸل", u"тіл", u"til", u"attested", u"xsrc", 20)}),
                        false, true);
  ASSERT_EQ(lexicon.Size(), 3u);
  EXPECT_EQ(lexicon.Entries()[0].provenance, u"src");
  // Only the confirmed word gets the joined note "src | xsrc"; the shared "src" is left as it is
  // for the other two.
  EXPECT_EQ(lexicon.Entries()[1].provenance, u"src | xsrc");
  EXPECT_EQ(lexicon.Entries()[2].provenance, u"src");
}

TEST(LexiconAppendBundled, XinjiangListConfirmsWordsOfOtherLists) {
  Lexicon lexicon({Word(u"alem", u"الەم", u"Әлем", u"alem", u"pending"),
                   Word(u"til", u"تٸل", u"тіл", u"", u"cyrillic"),
                   Word(u"su", u"سۋ", u"су", u"", u"cyrillic"),
                   Word(u"bala", u"بالا", u"бала", u"bala", u"reviewed")});
  lexicon.AppendBundled(Lexicon({Word(u"alem", u"الەم", u"әлем", u"älem", u"attested", u"xsrc", 30),
                                 Word(u"til", u"تىل", u"тіл", u"til", u"attested", u"xsrc", 20),
                                 Word(u"su", u"سۋ", u"су", u"", u"attested", u"xsrc", 10),
                                 Word(u"bala", u"بالا", u"бала", u"bala", u"attested", u"xsrc", 10),
                                 Word(u"jer", u"جەر", u"жер", u"jer", u"attested", u"xsrc", 10)}),
                        false, true);
  ASSERT_EQ(lexicon.Size(), 5u);
  const LexiconEntry& alem = lexicon.Entries()[0];
  EXPECT_EQ(alem.status, u"pending");
  // The pending word takes the Xinjiang Cyrillic spelling, which replaces the capitalised one, but
  // keeps its status.
  EXPECT_EQ(alem.cyrillic, u"әлем");
  EXPECT_EQ(alem.latin, u"alem") << "a pending word keeps its Latin spelling";
  EXPECT_EQ(alem.provenance, u"src | xsrc");
  EXPECT_EQ(alem.xinjiangPriority, 30u);
  EXPECT_TRUE(alem.Eligible(Script::arabic, false));
  EXPECT_TRUE(alem.Eligible(Script::cyrillic, false));
  EXPECT_FALSE(alem.Eligible(Script::latin, true));

  const LexiconEntry& til = lexicon.Entries()[1];
  EXPECT_EQ(til.status, u"attested");
  // A cyrillic word confirmed with a Latin spelling becomes attested and takes the Xinjiang
  // Arabic-based and Latin spellings.
  EXPECT_EQ(til.arabic, u"تىل");
  EXPECT_EQ(til.latin, u"til");
  EXPECT_EQ(til.xinjiangPriority, 20u);

  EXPECT_EQ(lexicon.Entries()[2].status, u"cyrillic") << "no Latin spelling to take";
  EXPECT_EQ(lexicon.Entries()[2].xinjiangPriority, 10u);
  EXPECT_EQ(lexicon.Entries()[3], Word(u"bala", u"بالا", u"бала", u"bala", u"reviewed"))
      << "a reviewed word is never overlaid";
  EXPECT_EQ(lexicon.Entries()[4].code, u"jer");
  EXPECT_FALSE(lexicon.Entries()[4].xinjiangPriority.has_value());
}

TEST(LexiconAppendBundled, NewCodesAppendAndPhrasesAreMarked) {
  Lexicon lexicon({Word(u"su", u"سۋ", u"су", u"", u"cyrillic")});
  const Lexicon frequency({Word(u"su", u"سۋ", u"су", u"su", u"attested"),
                           Word(u"qara'su", u"قارا سۋ", u"қара су", u"", u"attested"),
                           Word(u"aqsu", u"اقسۋ", u"ақ су", u"", u"attested"),
                           Word(u"qyzylsu", u"قىزىل سۋ", u"қызыл су", u"", u"cyrillic")});
  Lexicon marked = lexicon;
  // Phrase marking without overlay: new attested codes whose spellings hold spaces are marked.
  marked.AppendBundled(frequency, true, false);
  ASSERT_EQ(marked.Size(), 4u);
  EXPECT_EQ(marked.Entries()[0], lexicon.Entries()[0]) << "without overlay a known code is ignored";
  EXPECT_TRUE(marked.Entries()[1].attestedPhrase);
  // "aqsu" has a space only in its Cyrillic spelling, and that is not enough to mark it.
  EXPECT_FALSE(marked.Entries()[2].attestedPhrase) << "one spelling without a space";
  EXPECT_FALSE(marked.Entries()[3].attestedPhrase) << "only attested words are phrases";

  // Without `markPhrases`, the same new code is appended unmarked.
  lexicon.AppendBundled(frequency, false, false);
  EXPECT_FALSE(lexicon.Entries()[1].attestedPhrase);
}

// Taking the words out of a list that is no longer needed must give what copying gives,
// short codes (kept inside the text) and long ones alike.
TEST(LexiconAppendBundled, TakingTheListEqualsCopyingIt) {
  // `other` mixes codes already in `base` (su, alem, bala) with new short and long ones. Either
  // way the result holds 3 + 3 = 6 entries, and every combination of the two flags must give the
  // same entries when `other` is moved in as when it is copied.
  const Lexicon base({Word(u"su", u"سۋ", u"су", u"", u"cyrillic"),
                      Word(u"alem", u"الەم", u"Әлем", u"alem", u"pending"),
                      Word(u"bala", u"بالا", u"бала", u"bala", u"reviewed")});
  const Lexicon other({Word(u"su", u"سۋ", u"су", u"su", u"attested", u"xsrc", 10),
                       Word(u"alem", u"الەم", u"әлем", u"älem", u"attested", u"xsrc", 30),
                       Word(u"qara'su", u"قارا سۋ", u"қара су", u"", u"attested"),
                       Word(u"qara'su'qyzyl'su'aq'su", u"قارا سۋ", u"қара су", u"", u"attested"),
                       Word(u"bala", u"بالا", u"бала", u"", u"attested", u"xsrc", 5),
                       Word(u"j", u"ج", u"ж", u"j", u"reviewed")});
  for (const bool markPhrases : {false, true}) {
    for (const bool overlay : {false, true}) {
      Lexicon copied = base;
      copied.AppendBundled(other, markPhrases, overlay);
      Lexicon taken = base;
      Lexicon spent = other;
      taken.AppendBundled(std::move(spent), markPhrases, overlay);
      EXPECT_EQ(taken.Entries(), copied.Entries())
          << "phrases " << markPhrases << " overlay " << overlay;
      EXPECT_EQ(copied.Size(), 6u);
    }
  }
}

TEST(LexiconEntry, EligibleAndDraftByStatusScriptAndConfirmation) {
  struct Case {
    WideText status;
    bool latinSpelled;
    bool confirmed;
    Script script;
    bool drafts;
    bool eligible;
    bool draft;
    const char* why;
  };
  const Case cases[] = {
      {u"reviewed", true, false, Script::arabic, false, true, false, "reviewed"},
      {u"user", true, false, Script::latin, false, true, false, "personal word"},
      {u"reviewed", false, false, Script::latin, true, false, false, "no spelling, no offer"},
      {u"attested", true, false, Script::latin, false, true, true, "attested Latin is a draft"},
      {u"attested", true, false, Script::arabic, false, true, false, "attested Arabic-based"},
      {u"attested", false, false, Script::latin, true, false, false, "attested without Latin"},
      {u"pending", true, true, Script::arabic, false, true, false, "confirmed pending"},
      {u"pending", true, true, Script::cyrillic, false, true, false, "confirmed pending"},
      {u"pending", true, true, Script::latin, true, false, false, "pending never in Latin"},
      {u"pending", true, false, Script::cyrillic, true, false, false, "unconfirmed pending"},
      {u"cyrillic", true, false, Script::cyrillic, false, true, false, "its own script"},
      {u"cyrillic", true, false, Script::latin, false, false, true, "Latin draft refused"},
      {u"cyrillic", true, false, Script::latin, true, true, true, "Latin draft allowed"},
      {u"cyrillic", true, true, Script::latin, false, false, true, "confirmation is not Latin"},
      {u"cyrillic", true, false, Script::arabic, false, false, true, "Arabic-based draft"},
      {u"cyrillic", true, false, Script::arabic, true, true, true, "Arabic-based draft allowed"},
      {u"cyrillic", true, true, Script::arabic, false, true, false, "confirmed Arabic-based"},
      {u"typed", true, false, Script::cyrillic, true, false, false,
       "typed words are not lexicon words"},
  };
  for (const Case& c : cases) {
    // The Latin spelling is "k" or empty. A confirmation is any value in `xinjiangPriority`, here
    // 3.
    LexiconEntry entry = Word(u"k", u"ك", u"к", c.latinSpelled ? u"k" : u"", c.status);
    if (c.confirmed) entry.xinjiangPriority = 3;
    // From the table: cyrillic words are drafts in Latin, and in Arabic-based script until
    // confirmed; a draft is offered only when `drafts` is true. Pending words need a confirmation
    // and are never offered in Latin.
    EXPECT_EQ(entry.Eligible(c.script, c.drafts), c.eligible) << c.why;
    EXPECT_EQ(entry.DraftIn(c.script), c.draft) << c.why;
  }
}

TEST(CandidateCore, ReadyWordsAndValidCodes) {
  // `Ready` compares the status exactly, so "User" in capitals is not ready. `ValidCode` refuses
  // an empty code or a space and accepts the apostrophe and the tilde.
  EXPECT_TRUE(candidate_core::Ready(Word(u"k", u"", u"", u"", u"user")));
  EXPECT_FALSE(candidate_core::Ready(Word(u"k", u"", u"", u"", u"User")));
  EXPECT_FALSE(candidate_core::ValidCode(u""));
  EXPECT_FALSE(candidate_core::ValidCode(u"qaz aq"));
  EXPECT_TRUE(candidate_core::ValidCode(u"ng'~"));
}

}  // namespace
