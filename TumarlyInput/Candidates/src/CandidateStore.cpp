/*
 * Keeps the core lexicon's learned state and personal words in step with a platform defaults
 * store. At start, restorePersonalWords and restoreLearning load the stored values into the
 * lexicon. Values the core refuses go to unreadable_, so they are kept aside before the first
 * write over them. Each change is saved through store(), and when a save fails outright, settle
 * puts the lexicon back to the Learned snapshot taken before the change. catchUp must run before a
 * change: when the store's takeover count has moved, everything held here is dropped and reloaded
 * from what the other process stored. With no defaults store, nothing is read and every save
 * reports ok.
 */
#include "Candidates/CandidateStore.h"

#include <utility>

#include "LegacyTypedWord.h"
#include "platform/bundle/Bundle.h"
#include "platform/bundle/BundleIdentifiers.h"
#include "tumarly_text/Utf.h"

namespace tumarly {
namespace {

using platform::DefaultsData;

constexpr std::string_view kJournalCategory = "candidates";

// The bundle identifier names the program in the journal and names its standard store.
std::string bundleIdentifier() {
  const std::optional<platform::Bundle>& bundle = platform::Bundle::main();
  // Falls back to the platform's fixed identifier when there is no main bundle or it has no
  // identifier.
  std::optional<std::string> identifier = bundle ? bundle->identifier() : std::nullopt;
  return identifier.value_or(platform::kBundleIdentifier);
}

bool isUtf8(std::string_view text) { return text_core::Utf8ToUtf16(text).has_value(); }

}  // namespace

CandidateStore::CandidateStore(CandidateLexicon& lexicon, platform::DefaultsStore* defaults)
    : lexicon_(lexicon),
      defaults_(defaults),
      journal_(bundleIdentifier(), std::string(kJournalCategory)),
      unreadable_(defaults, journal_) {
  // Starting from the store's current count means only takeovers after construction make catchUp
  // reload.
  if (defaults_ != nullptr) takeoversSeen_ = defaults_->takeovers();
}

bool CandidateStore::restorePersonalWords() {
  // An absent key is not a failure and leaves words editable. A present value that cannot be
  // loaded returns false, which PersonalDictionary uses to block edits that would overwrite it.
  if (defaults_ == nullptr || !defaults_->snapshot().contains(kPersonalDictionaryKey)) return true;
  const std::optional<DefaultsData> data = defaults_->data(kPersonalDictionaryKey);
  const std::optional<std::string> text = data ? dictionaryText(*data) : std::nullopt;
  // True only when the bytes pass dictionaryText and the core accepts the text.
  return text.has_value() && tumarly_lexicon_set_personal(lexicon_.get(), text->c_str()) == 1;
}

void CandidateStore::restoreLearning() {
  if (defaults_ == nullptr) return;
  // Loading a history clears the typed words, so it comes first.
  restoreHistory();
  restoreTypedWords();
}

void CandidateStore::restoreHistory() {
  const std::optional<platform::DefaultsValue> stored = defaults_->object(kCandidateHistoryKey);
  if (!stored) return;
  const DefaultsData* rows = stored->data();
  if (rows != nullptr && rows->empty()) return;  // nothing learned, nothing to keep
  if (rows != nullptr && tumarly_history_load(lexicon_.get(), rows->data(), rows->size()) == 1)
    return;
  // Reached for a value that is not data and for rows the core rejects; either is recorded so it
  // is kept aside before being written over.
  unreadable_.refused(kCandidateHistoryKey, *stored, "was refused");
}

void CandidateStore::restoreTypedWords() {
  const std::optional<platform::DefaultsValue> stored = defaults_->object(kTypedWordsKey);
  const DefaultsData* data = stored ? stored->data() : nullptr;
  // The older JSON form is migrated only when no data value exists; a value of another kind is
  // recorded as refused first.
  if (data == nullptr) {
    if (stored) unreadable_.refused(kTypedWordsKey, *stored, "is not data");
    migrateLegacyTypedWords();
    return;
  }
  const std::string_view text = asText(*data);
  // The core takes a C string, so a NUL would cut the text short; such text and text that is not
  // UTF-8 are refused rather than loaded.
  if (isUtf8(text) && !CandidateLexicon::holdsNul(text) &&
      tumarly_load_typed_words(lexicon_.get(), std::string(text).c_str()) == 1) {
    return;
  }
  unreadable_.refused(kTypedWordsKey, *stored, "was refused");
}

void CandidateStore::migrateLegacyTypedWords() {
  const std::optional<DefaultsData> legacy = defaults_->data(kLegacyTypedWordsKey);
  if (!legacy) return;
  const std::optional<std::string> joined = legacyTypedWordText(asText(*legacy));
  // The converted text is written under the new key only when the core accepted it; the legacy key
  // is left where it is.
  if (!joined || tumarly_load_typed_words(lexicon_.get(), joined->c_str()) == 0) return;
  store(kTypedWordsKey, *joined);
}

// Another process wrote the store while this one kept its changes in memory: what that one
// stored replaces everything held here, so that nothing it stored is written over.
bool CandidateStore::catchUp() {
  if (defaults_ == nullptr) return true;
  // Asked on every call, takeover or not; PersonalDictionary refuses an edit when this answer is
  // false.
  const bool writer = defaults_->claimWriting();
  if (defaults_->takeovers() != takeoversSeen_) {
    takeoversSeen_ = defaults_->takeovers();
    // Refusals recorded for the old contents are forgotten first, so the reload below records only
    // its own.
    unreadable_.forget();
    if (reloadPersonalWords_) reloadPersonalWords_();
    tumarly_reset_learning(lexicon_.get());
    restoreLearning();
    // The revision moves so anything comparing revisions sees that the learned state was replaced.
    ++learningRevision_;
  }
  return writer;
}

CandidateStore::Learned CandidateStore::learned() {
  Learned state;
  if (defaults_ == nullptr) return state;
  state.history.resize(tumarly_history_size(lexicon_.get()));
  // A failed read leaves the history empty, which restore later treats as a reset.
  if (tumarly_history_read(lexicon_.get(), state.history.data(), state.history.size()) != 1)
    state.history.clear();
  const char* typed = tumarly_typed_words(lexicon_.get());
  state.typedWords = typed != nullptr ? typed : "";
  return state;
}

void CandidateStore::restore(const Learned& before) {
  // Loading a history clears the typed words, so they come back after it.
  if (before.history.empty())
    tumarly_reset_learning(lexicon_.get());
  else
    tumarly_history_load(lexicon_.get(), before.history.data(), before.history.size());
  tumarly_load_typed_words(lexicon_.get(), before.typedWords.c_str());
}

bool CandidateStore::settle(platform::DefaultsStatus status, const Learned& before) {
  if (status == platform::DefaultsStatus::ok) return true;
  // inMemory is not reported as saved but keeps the change in the lexicon; any other non-ok status
  // rolls the lexicon back to the snapshot.
  if (status != platform::DefaultsStatus::inMemory) restore(before);
  return false;
}

platform::DefaultsStatus CandidateStore::saveTypedWords() {
  if (defaults_ == nullptr) return platform::DefaultsStatus::ok;
  const char* text = tumarly_typed_words(lexicon_.get());
  if (text == nullptr) return platform::DefaultsStatus::failed;
  return store(kTypedWordsKey, text);
}

platform::DefaultsStatus CandidateStore::saveHistory() {
  if (defaults_ == nullptr) return platform::DefaultsStatus::ok;
  // The buffer is sized from the core's reported history size and filled in a single read.
  DefaultsData rows(tumarly_history_size(lexicon_.get()));
  if (tumarly_history_read(lexicon_.get(), rows.data(), rows.size()) != 1)
    return platform::DefaultsStatus::failed;
  return store(kCandidateHistoryKey, asText(rows));
}

platform::DefaultsStatus CandidateStore::savePersonalWords(std::string_view text) {
  return store(kPersonalDictionaryKey, text);
}

void CandidateStore::clearLearning() {
  tumarly_reset_learning(lexicon_.get());
  ++learningRevision_;
  if (defaults_ == nullptr) return;
  // The legacy key is removed as well; otherwise the next restore would find no typed words and
  // migrate the old ones back.
  for (const std::string_view key : {kCandidateHistoryKey, kTypedWordsKey, kLegacyTypedWordsKey}) {
    defaults_->remove(key);
    unreadable_.remove(key);
  }
}

// Learning and personal words persist at once; a value that was refused at start is kept
// aside before the first write over it.
platform::DefaultsStatus CandidateStore::store(std::string_view key, std::string_view bytes) {
  if (defaults_ == nullptr) return platform::DefaultsStatus::ok;
  // When the aside copy cannot be made, nothing is written, so the refused value survives.
  if (!unreadable_.keepAside(key)) return platform::DefaultsStatus::failed;
  const platform::DefaultsStatus status = defaults_->setData(key, bytes);
  // inMemory does not count as a failure here, so it neither logs nor starts a run of failures.
  const bool failed =
      status != platform::DefaultsStatus::ok && status != platform::DefaultsStatus::inMemory;
  // Said once for a run of failures (a full disk fails every save), again after a success.
  if (failed && !storeFailing_) journal_.error("could not store " + std::string(key));
  storeFailing_ = failed;
  return status;
}

std::optional<std::string> CandidateStore::dictionaryText(const DefaultsData& data) {
  std::string_view text = asText(data);
  // The size limit is checked before the UTF-8 conversion runs over the text. A NUL is refused
  // because the core gets the text as a C string.
  if (text.size() > kDictionaryTextMaxBytes || !isUtf8(text) || CandidateLexicon::holdsNul(text)) {
    return std::nullopt;
  }
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  // A leading byte order mark is dropped before the text reaches the core.
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  return std::string(text);
}

}  // namespace tumarly
