#pragma once
// The user's personal dictionary, as the core holds it: finding, adding, changing, removing,
// importing and exporting words, each change stored at once.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "Candidates/CandidateLexicon.h"
#include "Candidates/CandidateStore.h"
#include "Settings/DictionaryWord.h"
#include "platform/defaults/DefaultsValue.h"

namespace tumarly {

class PersonalDictionary final {
 public:
  // `lexicon` and `store` must outlive this object.
  PersonalDictionary(CandidateLexicon& lexicon, CandidateStore& store);
  PersonalDictionary(const PersonalDictionary&) = delete;
  PersonalDictionary& operator=(const PersonalDictionary&) = delete;

  // Puts the stored words into the core, at start.
  void restore();
  // Drops the words held here and reads the stored ones again.
  void reload();

  // Failure is only false or an empty result; a change is true only once it is stored, and one
  // that could not be stored (or while another process writes the store) leaves the words as
  // they were.
  std::pair<std::vector<DictionaryWord>, std::size_t> words(std::string_view matching,
                                                            bool personal, std::size_t limit);
  std::optional<DictionaryWord> personalWord(std::string_view code);
  bool saveWord(const DictionaryWord& word, bool replaceExisting);
  bool removeWord(std::string_view code);
  platform::DefaultsData exportPersonalWords();
  bool importPersonalWords(const platform::DefaultsData& data);

  std::int64_t dictionaryRevision() const { return dictionaryRevision_; }
  bool canEditPersonalWords() const { return canEditPersonalWords_; }
  // Whether the words the core holds read back whole as records; while they do not, every
  // change of them is refused.
  bool personalWordsReadable();

 private:
  std::optional<std::vector<DictionaryWord>> currentPersonalWords();
  bool replacePersonalWords(const std::vector<DictionaryWord>& words);

  CandidateLexicon& lexicon_;
  CandidateStore& store_;
  std::int64_t dictionaryRevision_ = 0;
  bool canEditPersonalWords_ = true;
};

}  // namespace tumarly
