#pragma once
// The candidate service's stored state: the personal words, the usage history and the typed
// words under their keys in a defaults store, the first releases' typed words read once, and
// taking over writing from another process.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Candidates/CandidateLexicon.h"
#include "Candidates/UnreadableValues.h"
#include "platform/defaults/DefaultsStore.h"
#include "platform/journal/Journal.h"

namespace tumarly {

// Stored state, each value data under its key.
inline constexpr std::string_view kPersonalDictionaryKey = "personalDictionaryTSV";
inline constexpr std::string_view kCandidateHistoryKey = "candidateHistoryV1";
inline constexpr std::string_view kTypedWordsKey = "typedWordsV2";
inline constexpr std::string_view kLegacyTypedWordsKey = "typedWordsV1";

// A personal dictionary text (stored or imported) is read up to this size.
inline constexpr std::size_t kDictionaryTextMaxBytes = TUMARLY_MAX_PERSONAL_TEXT_BYTES;

class CandidateStore final {
 public:
  // `defaults` may be null (nothing is read or written); it and `lexicon` must outlive this.
  CandidateStore(CandidateLexicon& lexicon, platform::DefaultsStore* defaults);
  CandidateStore(const CandidateStore&) = delete;
  CandidateStore& operator=(const CandidateStore&) = delete;

  // Puts the stored personal words into the core. False when a value is there but unusable:
  // editing must then stay off, so that it is never written over.
  bool restorePersonalWords();
  // Puts the stored usage history and typed words into the core (the old typed-word store
  // when there are none).
  void restoreLearning();

  // The learning state as the core holds it, to be put back when storing a change failed.
  struct Learned {
    platform::DefaultsData history;
    std::string typedWords;
  };
  Learned learned();
  // What a learning step reports once its store write is done: a write that failed undoes it.
  bool settle(platform::DefaultsStatus status, const Learned& before);
  platform::DefaultsStatus saveTypedWords();
  platform::DefaultsStatus saveHistory();
  platform::DefaultsStatus savePersonalWords(std::string_view text);
  // Forgets all learning, in the core and in the store.
  void clearLearning();
  std::int64_t learningRevision() const { return learningRevision_; }

  // Before a change: takes over writing from another process that has let the store go, and
  // then first reads what that one stored (the personal words through `reloadPersonalWords`).
  // Whether a change can be stored.
  bool catchUp();
  void onTakeover(std::function<void()> reloadPersonalWords) {
    reloadPersonalWords_ = std::move(reloadPersonalWords);
  }
  // Whether a write now reaches the store; true when nothing is persisted.
  bool isWriter() const { return defaults_ == nullptr || defaults_->isWriter(); }

  // The text of stored or imported personal words: none when too large, not UTF-8 or holding
  // a NUL; a leading byte order mark is dropped.
  static std::optional<std::string> dictionaryText(const platform::DefaultsData& data);

 private:
  void restoreHistory();
  void restoreTypedWords();
  void migrateLegacyTypedWords();
  void restore(const Learned& before);
  platform::DefaultsStatus store(std::string_view key, std::string_view bytes);

  CandidateLexicon& lexicon_;
  platform::DefaultsStore* defaults_ = nullptr;
  platform::Journal journal_;
  UnreadableValues unreadable_;
  std::function<void()> reloadPersonalWords_;
  std::int64_t learningRevision_ = 0;
  std::uint64_t takeoversSeen_ = 0;
  bool storeFailing_ = false;
};

}  // namespace tumarly
