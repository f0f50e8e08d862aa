#pragma once
// The benchmark lexicon: real Kazakh words from Debian's hunspell-kk word list (installed
// for benchmarking only, never needed by the build or the tests), split into the four
// built-in lists of 10,000 words and 2,000 personal words.

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "MappingCore/MappingEngine.h"
#include "ShippedData.h"
#include "lexicon/Lexicon.h"
#include "text_helpers/CandidatePlatform.h"
#include "tumarly_text/Utf.h"

namespace bench_lexicon {

inline constexpr const char* kHunspellWords = "/usr/share/hunspell/kk_KZ.dic";
inline constexpr std::size_t kListWords = 10'000;
inline constexpr std::size_t kPersonalWords = 2'000;
inline constexpr std::size_t kLists = 4;

struct Texts {
  std::string review, source, frequency, xinjiang, personal;  // UTF-8 lexicon texts
  std::vector<std::string> codes;     // of every built-in word, in list order
  std::vector<std::string> cyrillic;  // their Cyrillic spellings
};

struct Word {
  std::u16string code, arabic, cyrillic, latin;
};

// The word's code from the shipped mapping table, and its other spellings drawn from it.
inline std::optional<Word> Spelled(const std::u16string& cyrillic) {
  const desktop_core::MappingEngine& table = bench_shipped::Engine();
  const std::optional<std::u16string> code = table.CodeFor(cyrillic);
  if (!code || code->empty() || code->size() > 64) return std::nullopt;
  return Word{*code, table.Render(*code, desktop_core::Script::arabic), cyrillic,
              table.Render(*code, desktop_core::Script::latin)};
}

// Distinct-code words of the list in a fixed shuffled order; nothing when it is absent.
inline std::optional<std::vector<Word>> LoadWords() {
  std::ifstream file(kHunspellWords, std::ios::binary);
  if (!file) return std::nullopt;
  std::string line;
  std::getline(file, line);  // the word count
  if (!bench_shipped::Engine().HasTable()) return std::nullopt;
  std::vector<Word> words;
  std::set<std::u16string> codes;
  while (std::getline(file, line)) {
    line = line.substr(0, line.find_first_of("/\r"));
    const auto units = text_core::Utf8ToUtf16(line);
    if (!units) continue;
    const auto word = Spelled(candidate_platform::Lower(*units));
    if (word && codes.insert(word->code).second) words.push_back(*word);
  }
  std::shuffle(words.begin(), words.end(), std::mt19937(1601));
  return words;
}

inline std::string Utf8(const std::u16string& text) {
  return text_core::Utf16ToUtf8(text).value_or(std::string());
}

inline std::string ListText(const std::vector<Word>& words, std::size_t first, std::size_t count,
                            const char* status, std::mt19937& random) {
  desktop_core::Lexicon lexicon;
  for (std::size_t i = first; i < first + count; ++i) {
    desktop_core::LexiconEntry entry;
    entry.code = words[i].code;
    entry.arabic = words[i].arabic;
    entry.cyrillic = words[i].cyrillic;
    entry.latin = words[i].latin;
    entry.status = std::u16string(status, status + std::char_traits<char>::length(status));
    entry.provenance = u"hunspell-kk 1.1 (GPL-2.0), spelled by the mapping table for benchmarking";
    entry.priority = static_cast<std::uint32_t>(random() % 101);
    entry.pinned = random() % 200 == 0;
    lexicon.Entries().push_back(entry);
  }
  return Utf8(lexicon.Serialize());
}

inline std::optional<Texts> Build() {
  const auto words = LoadWords();
  if (!words || words->size() < kLists * kListWords + kPersonalWords / 2) return std::nullopt;
  std::mt19937 random(2021);
  Texts texts;
  texts.review = ListText(*words, 0, kListWords, "reviewed", random);
  texts.source = ListText(*words, kListWords, kListWords, "cyrillic", random);
  texts.frequency = ListText(*words, 2 * kListWords, kListWords, "attested", random);
  texts.xinjiang = ListText(*words, 3 * kListWords, kListWords, "attested", random);
  for (std::size_t i = 0; i < kLists * kListWords; ++i) {
    texts.codes.push_back(Utf8((*words)[i].code));
    texts.cyrillic.push_back(Utf8((*words)[i].cyrillic));
  }
  // Half the personal words replace built-in ones, half are new.
  std::vector<Word> personal(words->begin(), words->begin() + kPersonalWords / 2);
  personal.insert(personal.end(), words->begin() + kLists * kListWords,
                  words->begin() + kLists * kListWords + kPersonalWords / 2);
  texts.personal = ListText(personal, 0, personal.size(), "user", random);
  return texts;
}

}  // namespace bench_lexicon
