/*
 * Checks LanguageData, which reads the phonetic table, canonical pairs and review words from a
 * bundle folder and throws on the first failure in that order. Also checks LanguageDataHolder,
 * which runs its loader once and keeps either the data or the error from then on. languageData()
 * hands out the one process-wide holder.
 */
#include "ustin/LanguageData.h"

#include <gtest/gtest.h>

#include "ErrorMessage.h"
#include "LanguageFixture.h"
#include "ustin/LanguageDataHolder.h"

namespace ustin {
namespace {

namespace fs = std::filesystem;
using testing::kMapping;
using testing::kPairs;
using testing::kSessionWords;
using tumarly::testing::TempFolder;

// Gives the message of the exception thrown while loading the folder, or loaded when none is
// thrown.
std::string LoadError(const fs::path& folder) {
  return testing::MessageOf([&] { LanguageData{folder}; }, "loaded");
}

TEST(LanguageData, TheShippedBundleLoadsAndItsWordsAgreeWithItsTable) {
  const LanguageData data{fs::path(TUMARLY_USTIN_BUNDLE_DIR)};
  EXPECT_FALSE(data.engine.codes().empty());
  // Every listed spelling must equal the engine's rendering of the entry's code in each script, so
  // the shipped word list and table cannot disagree.
  for (const LexiconEntry& entry : data.lexicon.entries()) {
    for (const Script script : text_core::kAllScripts) {
      EXPECT_EQ(data.engine.render(entry.code, script), entry.text(script))
          << text_core::ScalarsToUtf8(entry.code) << " in script " << text_core::RawValue(script);
    }
  }
}

TEST(LanguageData, TheFirstFailureInReadingOrderIsReported) {
  const std::u32string badMapping = U"a\tа\ta\tا\textra\n";
  struct Case {
    std::u32string_view mapping, pairs, words;
    std::vector<std::string> absent;
    std::string expected;
  };
  // Files are deleted after the bundle is written. A bad mapping row or empty pairs is reported
  // ahead of missing review words, so the mapping and pairs are parsed before the review words are
  // read. A status of typed is refused, and a word list holding only a comment loads.
  const Case cases[] = {
      {kMapping,
       kPairs,
       kSessionWords,
       {"phonetic.tsv", "canonical-pairs.tsv"},
       "Missing bundled resource: phonetic"},
      {kMapping,
       kPairs,
       kSessionWords,
       {"canonical-pairs.tsv", "review-words.tsv"},
       "Missing bundled resource: canonical-pairs"},
      {kMapping,
       kPairs,
       kSessionWords,
       {"review-words.tsv"},
       "Missing bundled resource: review-words"},
      {badMapping, kPairs, kSessionWords, {"review-words.tsv"}, "Invalid or duplicate mapping row"},
      {kMapping, U"", kSessionWords, {"review-words.tsv"}, "Empty canonical pair resource"},
      {kMapping, kPairs, U"sa\tسا\tса\tsa\ttyped\tx\n", {}, "Invalid or duplicate lexicon row"},
      {kMapping, kPairs, U"# nothing reviewed yet\n", {}, "loaded"},
  };
  for (const Case& c : cases) {
    TempFolder temp;
    testing::WriteBundle(temp.path(), c.mapping, c.pairs, c.words);
    for (const std::string& file : c.absent) fs::remove(temp.path() / file);
    EXPECT_EQ(LoadError(temp.path()), c.expected);
  }

  TempFolder temp;
  testing::WriteBundle(temp.path(), kMapping, kPairs, U"");
  // 0xFF never occurs in UTF-8, so reading fails before any row is checked.
  temp.write("review-words.tsv", "sa\t\xFF\n");
  EXPECT_EQ(LoadError(temp.path()), "Cannot read bundled resource: review-words");
}

TEST(LanguageDataHolder, KeepsTheOneOutcomeAndNeverRetries) {
  TempFolder temp;
  int attempts = 0;
  const auto load = [&] {
    ++attempts;
    return LanguageData(ResourceBundle::find({temp.path()}));
  };
  // The temp folder is still empty, so find throws inside the loader and the holder keeps that
  // exception.
  const LanguageDataHolder failed(load);
  ASSERT_NE(failed.error(), nullptr) << "a missing bundle is an error, not a stop";
  EXPECT_STREQ(failed.error()->what(),
               "Unable to find the resource bundle UstinCore_UstinCore.bundle");

  testing::WriteBundle(temp.folder("UstinCore_UstinCore.bundle"), kMapping, kPairs, kSessionWords);
  EXPECT_EQ(failed.data(), nullptr) << "a bundle that appears later is not read";
  EXPECT_NE(failed.error(), nullptr);
  EXPECT_EQ(attempts, 1);

  const LanguageDataHolder loaded(load);
  ASSERT_NE(loaded.data(), nullptr);
  EXPECT_EQ(loaded.error(), nullptr);
  // The four rows of kSessionWords.
  EXPECT_EQ(loaded.data()->lexicon.entries().size(), 4u);
  EXPECT_EQ(attempts, 2);

  EXPECT_EQ(&languageData(), &languageData()) << "one holder for the process";
}

}  // namespace
}  // namespace ustin
