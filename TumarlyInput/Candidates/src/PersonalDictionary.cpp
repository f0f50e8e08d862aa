/*
 * Edits the user's personal words, which live in the core lexicon and are persisted through
 * CandidateStore. Each edit runs catchUp, reads the complete current list back from the lexicon,
 * changes it and hands all of it to replacePersonalWords. That function sets the list in the
 * lexicon and saves it, and it puts back the previous text when the save does not return ok. Edits
 * are refused when the stored words could not be restored, when this process is not the store's
 * writer, or when the list cannot be read whole. Codes are matched under canonical equivalence, so
 * two spellings of one code name the same word.
 */
#include "Candidates/PersonalDictionary.h"

#include <algorithm>
#include <map>
#include <string>

#include "Settings/CanonicalText.h"

namespace tumarly {
namespace {

using platform::DefaultsData;

// Codes are one word's identity under canonical equivalence, as the word record compares them.
std::string codeKey(const std::string& code) { return canonical_text::nfc(code).value_or(code); }

}  // namespace

PersonalDictionary::PersonalDictionary(CandidateLexicon& lexicon, CandidateStore& store)
    : lexicon_(lexicon), store_(store) {}

// False when stored words exist but could not be loaded, which blocks edits so they are not saved
// over.
void PersonalDictionary::restore() { canEditPersonalWords_ = store_.restorePersonalWords(); }

void PersonalDictionary::reload() {
  // The words are emptied first, so words the other process removed do not linger when its stored
  // text is absent.
  tumarly_lexicon_set_personal(lexicon_.get(), DictionaryWord::serialize({}).c_str());
  restore();
  // The revision moves even when restore fails, so observers read the words again.
  ++dictionaryRevision_;
}

std::pair<std::vector<DictionaryWord>, std::size_t> PersonalDictionary::words(
    std::string_view matching, bool personal, std::size_t limit) {
  // Every failure gives an empty list with a total of zero.
  if (CandidateLexicon::holdsNul(matching)) return {};
  std::size_t total = 0;
  const char* text = tumarly_lexicon_search(lexicon_.get(), std::string(matching).c_str(),
                                            personal ? 1 : 0, limit, &total);
  if (text == nullptr) return {};
  std::optional<std::vector<DictionaryWord>> found = DictionaryWord::parse(text);
  if (!found) return {};
  return {std::move(*found), total};
}

// Every personal word, or nothing when the core's list cannot be read whole: a change made
// from a partial list would drop the rest.
std::optional<std::vector<DictionaryWord>> PersonalDictionary::currentPersonalWords() {
  std::size_t total = 0;
  const char* text = lexicon_.personalText(&total);
  if (text == nullptr) return std::nullopt;
  std::optional<std::vector<DictionaryWord>> found = DictionaryWord::parse(text);
  // A parsed count that differs from the core's total counts as a partial list.
  if (!found || found->size() != total) return std::nullopt;
  return found;
}

bool PersonalDictionary::personalWordsReadable() { return currentPersonalWords().has_value(); }

std::optional<DictionaryWord> PersonalDictionary::personalWord(std::string_view code) {
  const std::optional<std::vector<DictionaryWord>> current = currentPersonalWords();
  if (!current) return std::nullopt;
  for (const DictionaryWord& word : *current) {
    if (canonical_text::equivalent(word.code, code)) return word;
  }
  return std::nullopt;
}

bool PersonalDictionary::saveWord(const DictionaryWord& word, bool replaceExisting) {
  // catchUp runs before reading, so the edit applies to what another process stored last.
  if (!word.canSave() || !store_.catchUp()) return false;
  std::optional<std::vector<DictionaryWord>> current = currentPersonalWords();
  if (!current) return false;
  const auto existing = std::find_if(
      current->begin(), current->end(),
      [&](const DictionaryWord& w) { return canonical_text::equivalent(w.code, word.code); });
  // Without replaceExisting, an equivalent code already present leaves the list unchanged and
  // returns false.
  if (existing == current->end()) {
    current->push_back(word);
  } else if (replaceExisting) {
    *existing = word;
  } else {
    return false;
  }
  return replacePersonalWords(*current);
}

bool PersonalDictionary::removeWord(std::string_view code) {
  if (!store_.catchUp()) return false;
  std::optional<std::vector<DictionaryWord>> current = currentPersonalWords();
  if (!current) return false;
  // Removing a code that is not present still writes and saves the same list.
  std::erase_if(*current,
                [&](const DictionaryWord& w) { return canonical_text::equivalent(w.code, code); });
  return replacePersonalWords(*current);
}

DefaultsData PersonalDictionary::exportPersonalWords() {
  if (const std::optional<std::vector<DictionaryWord>> current = currentPersonalWords()) {
    const std::string text = DictionaryWord::serialize(*current);
    return DefaultsData(text.begin(), text.end());
  }
  // Words the word record cannot read back are still the user's: the core's own lexicon text
  // holds every one of them, where an empty list would export none.
  const char* text = lexicon_.personalText();
  if (text == nullptr) return {};
  const std::string_view bytes(text);
  return DefaultsData(bytes.begin(), bytes.end());
}

bool PersonalDictionary::importPersonalWords(const DefaultsData& data) {
  const std::optional<std::string> text = CandidateStore::dictionaryText(data);
  if (!text) return false;
  const std::optional<std::vector<DictionaryWord>> imported = DictionaryWord::parse(*text);
  // An empty import is refused before any store work.
  if (!imported || imported->empty() || !store_.catchUp()) return false;
  const std::optional<std::vector<DictionaryWord>> current = currentPersonalWords();
  if (!current) return false;
  std::map<std::string, DictionaryWord> byCode;
  // Keyed by NFC code, imported words replace current words with an equivalent code: current a:x,
  // b:y and imported b:z merge to a:x, b:z. The merged list comes out in key order, not in the
  // earlier order.
  for (const DictionaryWord& word : *current) byCode.insert_or_assign(codeKey(word.code), word);
  for (const DictionaryWord& word : *imported) byCode.insert_or_assign(codeKey(word.code), word);
  std::vector<DictionaryWord> merged;
  merged.reserve(byCode.size());
  for (auto& [code, word] : byCode) merged.push_back(std::move(word));
  return replacePersonalWords(merged);
}

bool PersonalDictionary::replacePersonalWords(const std::vector<DictionaryWord>& words) {
  if (!canEditPersonalWords_ || !store_.isWriter()) return false;
  const char* held = lexicon_.personalText();
  if (held == nullptr) return false;
  // The held text is copied before the set below replaces it.
  const std::string before(held);
  const std::string text = DictionaryWord::serialize(words);
  if (CandidateLexicon::holdsNul(text) ||
      tumarly_lexicon_set_personal(lexicon_.get(), text.c_str()) == 0) {
    return false;
  }
  // Any status but ok, inMemory included, puts the old words back.
  if (store_.savePersonalWords(text) != platform::DefaultsStatus::ok) {
    // The words stay what the store holds.
    tumarly_lexicon_set_personal(lexicon_.get(), before.c_str());
    return false;
  }
  ++dictionaryRevision_;
  return true;
}

}  // namespace tumarly
