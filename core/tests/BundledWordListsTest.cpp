// The word lists shipped in resources/Dictionary, read as the core library reads them.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "MappingCore/MappingEngine.h"
#include "ShippedData.h"
#include "lexicon/Lexicon.h"
#include "tumarly_text/Utf.h"

namespace {

using desktop_core::Lexicon;
using desktop_core::LexiconEntry;
using desktop_core::WideText;

constexpr const char* kListNames[] = {"review-words.tsv", "source-words.tsv", "frequency-words.tsv",
                                      "xinjiang-words.tsv"};
// The lists no installable source can fill; they must stay without words until one does.
constexpr const char* kEmptyLists[] = {"review-words.tsv", "xinjiang-words.tsv"};
// Every word of the generated lists comes through this dictionary.
constexpr char kSpellingSource[] = "hunspell-kk 1.1-3 (GPL-2+ or LGPL-2.1+ or MPL-1.1+)";
constexpr char kMostUsedIn[] = "most in ";
constexpr char kSpellingSeparator[] = "; spelling: ";

using shipped_data::ReadResource;

std::string Utf8(const WideText& text) { return text_core::Utf16ToUtf8(text).value_or("?"); }

class BundledWordLists : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    lists_ = new std::map<std::string, Lexicon>;
    for (const char* name : kListNames) {
      const auto text = text_core::Utf8ToUtf16(ReadResource(name));
      ASSERT_TRUE(text.has_value()) << name << " is not UTF-8";
      WideText error;
      ASSERT_TRUE((*lists_)[name].Parse(*text, &error)) << name << ": " << Utf8(error);
    }
    ASSERT_TRUE(engine_.LoadText(ReadResource("phonetic.tsv"), nullptr));
  }
  static void TearDownTestSuite() { delete lists_; }

  static std::map<std::string, Lexicon>* lists_;
  static desktop_core::MappingEngine engine_;
};

std::map<std::string, Lexicon>* BundledWordLists::lists_ = nullptr;
desktop_core::MappingEngine BundledWordLists::engine_;

TEST_F(BundledWordLists, HoldWordsOnlyWhereASourceGivesThem) {
  for (const char* name : kEmptyLists) EXPECT_EQ(lists_->at(name).Size(), 0u) << name;
  for (const auto& [name, lexicon] : *lists_) {
    EXPECT_LE(lexicon.Size(), desktop_core::kMaxLexiconWords) << name;
  }
  EXPECT_GT(lists_->at("source-words.tsv").Size(), 0u);
  EXPECT_GT(lists_->at("frequency-words.tsv").Size(), 0u);
}

// A code found twice would drop the later list's word when the lists are merged.
TEST_F(BundledWordLists, CodesAreUniqueAcrossTheLists) {
  std::map<WideText, std::string> owners;
  for (const auto& [name, lexicon] : *lists_) {
    for (const LexiconEntry& entry : lexicon.Entries()) {
      const auto [owner, fresh] = owners.emplace(entry.code, name);
      EXPECT_TRUE(fresh) << Utf8(entry.code) << " in " << name << " and " << owner->second;
    }
  }
}

// No person reviewed these words and no source spells them in the other scripts: they may
// claim a Cyrillic spelling only, and the code must be the one the mapping table gives, so
// that typing it finds the word.
TEST_F(BundledWordLists, EveryWordIsAnUnreviewedCyrillicWordUnderItsTableCode) {
  for (const auto& [name, lexicon] : *lists_) {
    for (const LexiconEntry& entry : lexicon.Entries()) {
      const std::string word = Utf8(entry.cyrillic) + " in " + name;
      EXPECT_EQ(entry.status, desktop_core::kStatusCyrillic) << word;
      EXPECT_TRUE(entry.arabic.empty() && entry.latin.empty()) << word;
      EXPECT_FALSE(entry.pinned) << word;
      EXPECT_EQ(engine_.CodeFor(entry.cyrillic), entry.code) << word;
    }
  }
}

TEST_F(BundledWordLists, ProvenanceNamesPackagesThatTheNoticeLists) {
  const std::string notice = ReadResource("NOTICE");
  ASSERT_THAT(notice, testing::HasSubstr(kSpellingSource));
  for (const auto& [name, lexicon] : *lists_) {
    for (const LexiconEntry& entry : lexicon.Entries()) {
      const std::string provenance = Utf8(entry.provenance);
      EXPECT_THAT(provenance, testing::EndsWith(kSpellingSource)) << name;
      const std::size_t most = provenance.find(kMostUsedIn);
      if (most == std::string::npos) continue;
      const std::size_t start = most + std::string(kMostUsedIn).size();
      const std::string package =
          provenance.substr(start, provenance.find(kSpellingSeparator) - start);
      EXPECT_THAT(notice, testing::HasSubstr("  " + package + "\n")) << provenance;
    }
  }
}

// The frequency list is in corpus order, so its priorities can only fall down the list; the
// source list ranks by nothing.
TEST_F(BundledWordLists, PrioritiesComeFromFrequencyOnly) {
  const auto& frequency = lists_->at("frequency-words.tsv").Entries();
  ASSERT_FALSE(frequency.empty());
  EXPECT_EQ(frequency.front().priority, desktop_core::kMaxPriority);
  for (std::size_t i = 1; i < frequency.size(); ++i) {
    ASSERT_LE(frequency[i].priority, frequency[i - 1].priority) << Utf8(frequency[i].cyrillic);
    ASSERT_GE(frequency[i].priority, 1u) << Utf8(frequency[i].cyrillic);
  }
  for (const LexiconEntry& entry : lists_->at("source-words.tsv").Entries()) {
    ASSERT_EQ(entry.priority, 0u) << Utf8(entry.cyrillic);
  }
}

}  // namespace
