#pragma once
// The program's candidate service over the core library's lexicon handle: suggestions,
// learning, conversion and the personal dictionary, persisted in a defaults store.
//
//   DesktopCandidates* candidates = DesktopCandidates::native();   // null when it cannot load
//   if (auto list = candidates->suggest("qazaq", Script::cyrillic, true)) {
//     show(list->words());
//     candidates->confirm(*list, chosen, scope, threshold);
//   }

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "Candidates/UnreadableValues.h"
#include "Settings/DictionaryWord.h"
#include "Settings/SettingsValues.h"
#include "platform/DefaultsStore.h"
#include "tumarly.h"
#include "tumarly_text/Script.h"

struct TumarlyLexicon;
struct TumarlySuggestions;

namespace tumarly {

// Stored state, each value data under its key.
inline constexpr std::string_view kPersonalDictionaryKey = "personalDictionaryTSV";
inline constexpr std::string_view kCandidateHistoryKey = "candidateHistoryV1";
inline constexpr std::string_view kTypedWordsKey = "typedWordsV2";
inline constexpr std::string_view kLegacyTypedWordsKey = "typedWordsV1";

// The "Dictionary" folder of the bundle's resource folder and what it holds.
inline constexpr std::string_view kDictionaryFolder = "Dictionary";
// The lexicon image the build writes beside the lists, and the name of the cached one.
inline constexpr std::string_view kLexiconImageFile = "lexicon.image";
inline constexpr std::string_view kReviewWordsFile = "review-words.tsv";
inline constexpr std::string_view kSourceWordsFile = "source-words.tsv";
inline constexpr std::string_view kFrequencyWordsFile = "frequency-words.tsv";
inline constexpr std::string_view kXinjiangWordsFile = "xinjiang-words.tsv";
inline constexpr std::string_view kPhoneticTableFile = "phonetic.tsv";

// A personal dictionary text (stored or imported) is read up to this size.
inline constexpr std::size_t kDictionaryTextMaxBytes = TUMARLY_MAX_PERSONAL_TEXT_BYTES;
// The core keeps at most this many personal words; the current list asks for all of them.
inline constexpr std::size_t kPersonalWordsMax = TUMARLY_MAX_PERSONAL_WORDS;

class DesktopCandidates final {
 public:
  enum class LoadError { invalidDictionary };

  // Why loading failed: the lists or the table were refused, or a file could not be read
  // (then `readError` and `file` say which and why).
  struct LoadFailure {
    LoadError error = LoadError::invalidDictionary;
    std::error_code readError;
    std::filesystem::path file;
  };

  // Either a loaded service or why there is none.
  struct LoadResult {
    std::unique_ptr<DesktopCandidates> candidates;
    LoadFailure failure;
    explicit operator bool() const { return candidates != nullptr; }
  };

  // One suggestion list; frees the core's list when it goes.
  class Suggestions {
   public:
    Suggestions(Suggestions&& other) noexcept;
    Suggestions& operator=(Suggestions&& other) noexcept;
    Suggestions(const Suggestions&) = delete;
    Suggestions& operator=(const Suggestions&) = delete;
    ~Suggestions();

    // The suggested spellings in rank order.
    const std::vector<std::string>& words() const { return words_; }

   private:
    friend class DesktopCandidates;
    explicit Suggestions(TumarlySuggestions* handle);
    TumarlySuggestions* handle_ = nullptr;
    std::vector<std::string> words_;
  };

  struct ConvertedText {
    std::string text;
    std::int64_t issueCount = 0;
  };

  // The process-wide service on the standard defaults store, made on first use; null for
  // the rest of the process when that failed.
  static DesktopCandidates* native();

  // From the bundle's Dictionary folder; `historyDefaults` may be null (nothing persisted)
  // and must outlive the service.
  static LoadResult bundled(platform::DefaultsStore* historyDefaults);
  // From a folder holding the four word lists and the phonetic table.
  static LoadResult load(const std::filesystem::path& directory,
                         platform::DefaultsStore* historyDefaults);
  // From the four word lists' texts, restoring the stored state; no mapping table yet.
  static LoadResult load(std::string_view review, std::string_view source,
                         std::string_view frequency, std::string_view xinjiang,
                         platform::DefaultsStore* historyDefaults);

  DesktopCandidates(const DesktopCandidates&) = delete;
  DesktopCandidates& operator=(const DesktopCandidates&) = delete;
  ~DesktopCandidates();

  // Typing. Learning is true only when it was stored (or there is no store); a store write
  // that failed undoes it, so what is learned is what a restart finds. While another process
  // writes the store, learning is kept in memory only and reports false.
  std::optional<Suggestions> suggest(std::string_view code, Script script, bool learning,
                                     std::optional<std::string_view> directPrefix = {});
  bool confirm(const Suggestions& suggestions, std::ptrdiff_t index, LearningScope scope,
               NewWordThreshold threshold);
  bool learnCommittedWord(std::string_view text, std::string_view code, Script script,
                          const Suggestions* suggestions, LearningScope scope,
                          NewWordThreshold threshold);
  std::optional<std::map<Script, std::string>> voicePreview(std::string_view text);
  std::optional<ConvertedText> convert(std::string_view text, Script source, Script target);
  void clearLearning();

  // Personal dictionary. Failure is only false or an empty result; a change is true only
  // once it is stored, and one that could not be stored (or while another process writes
  // the store) leaves the words as they were.
  std::pair<std::vector<DictionaryWord>, std::size_t> words(std::string_view matching,
                                                            bool personal, std::size_t limit);
  std::optional<DictionaryWord> personalWord(std::string_view code);
  bool saveWord(const DictionaryWord& word, bool replaceExisting);
  bool removeWord(std::string_view code);
  platform::DefaultsData exportPersonalWords();
  bool importPersonalWords(const platform::DefaultsData& data);

  std::int64_t learningRevision() const { return learningRevision_; }
  std::int64_t dictionaryRevision() const { return dictionaryRevision_; }
  bool canEditPersonalWords() const { return canEditPersonalWords_; }
  // Whether the personal words the core holds read back whole as records; while they do not,
  // every change of them is refused.
  bool personalWordsReadable();

 private:
  DesktopCandidates(TumarlyLexicon* handle, platform::DefaultsStore* historyDefaults);

  void restorePersonalWords();
  void restoreHistory();
  void restoreTypedWords();
  void migrateLegacyTypedWords();

  // The learning state as the core holds it, to be put back when storing a change failed.
  struct Learned {
    platform::DefaultsData history;
    std::string typedWords;
  };
  Learned learned();
  void restore(const Learned& before);
  bool settle(platform::DefaultsStatus status, const Learned& before);
  // Before a change: takes over writing from another process that has let the store go,
  // and then first reads what that one stored. Whether a change can be stored.
  bool catchUp();
  void reloadStoredState();

  std::optional<std::vector<DictionaryWord>> currentPersonalWords();
  bool replacePersonalWords(const std::vector<DictionaryWord>& words);
  platform::DefaultsStatus saveTypedWords();
  platform::DefaultsStatus saveHistory();
  platform::DefaultsStatus store(std::string_view key, std::string_view bytes);
  static std::optional<std::string> dictionaryText(const platform::DefaultsData& data);

  TumarlyLexicon* handle_ = nullptr;
  platform::DefaultsStore* historyDefaults_ = nullptr;
  platform::Journal journal_;
  UnreadableValues unreadable_;
  std::int64_t learningRevision_ = 0;
  std::int64_t dictionaryRevision_ = 0;
  bool canEditPersonalWords_ = true;
  std::uint64_t takeoversSeen_ = 0;
  bool storeFailing_ = false;
};

}  // namespace tumarly
