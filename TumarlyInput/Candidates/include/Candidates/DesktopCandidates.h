#pragma once
// The program's candidate service over the core library's lexicon handle: suggestions,
// learning, conversion and the personal dictionary, persisted in a defaults store. It loads the
// word lists and answers typing itself; the lexicon handle, the stored state and the personal
// dictionary are each a type of their own.
//
//   DesktopCandidates* candidates = DesktopCandidates::native();   // null when it cannot load
//   if (auto list = candidates->suggest("qazaq", Script::cyrillic, true)) {
//     show(list->words());
//     candidates->confirm(*list, chosen, scope, threshold);
//   }

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "Candidates/CandidateLexicon.h"
#include "Candidates/CandidateStore.h"
#include "Candidates/PersonalDictionary.h"
#include "Settings/DictionaryWord.h"
#include "Settings/SettingsValues.h"
#include "platform/defaults/DefaultsStore.h"
#include "tumarly.h"
#include "tumarly_support/Result.h"
#include "tumarly_text/Script.h"

struct TumarlyLexicon;
struct TumarlySuggestions;

namespace tumarly {

// The "Dictionary" folder of the bundle's resource folder and what it holds.
inline constexpr std::string_view kDictionaryFolder = "Dictionary";
// The lexicon image the build writes beside the lists, and the name of the cached one.
inline constexpr std::string_view kLexiconImageFile = "lexicon.image";
inline constexpr std::string_view kReviewWordsFile = "review-words.tsv";
inline constexpr std::string_view kSourceWordsFile = "source-words.tsv";
inline constexpr std::string_view kFrequencyWordsFile = "frequency-words.tsv";
inline constexpr std::string_view kXinjiangWordsFile = "xinjiang-words.tsv";
inline constexpr std::string_view kPhoneticTableFile = "phonetic.tsv";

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
  using LoadResult = creation::Result<std::unique_ptr<DesktopCandidates>, LoadFailure>;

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
  // Starts reading the bundle's word lists and building their lexicon on a thread of its own,
  // for native() to take: the rest of the start-up goes on meanwhile, and native() waits only
  // for what is left. Nothing starts without a bundle. At most once, before native().
  static void prepareNative();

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
                                                            bool personal, std::size_t limit) {
    return personal_.words(matching, personal, limit);
  }
  std::optional<DictionaryWord> personalWord(std::string_view code) {
    return personal_.personalWord(code);
  }
  bool saveWord(const DictionaryWord& word, bool replaceExisting) {
    return personal_.saveWord(word, replaceExisting);
  }
  bool removeWord(std::string_view code) { return personal_.removeWord(code); }
  platform::DefaultsData exportPersonalWords() { return personal_.exportPersonalWords(); }
  bool importPersonalWords(const platform::DefaultsData& data) {
    return personal_.importPersonalWords(data);
  }

  std::int64_t learningRevision() const { return store_.learningRevision(); }
  std::int64_t dictionaryRevision() const { return personal_.dictionaryRevision(); }
  bool canEditPersonalWords() const { return personal_.canEditPersonalWords(); }
  // Whether the personal words the core holds read back whole as records; while they do not,
  // every change of them is refused.
  bool personalWordsReadable() { return personal_.personalWordsReadable(); }

 private:
  // A dictionary folder's built-in lexicon before any stored state is laid over it.
  struct BuiltLexicon;
  using BuildResult = creation::Result<BuiltLexicon, LoadFailure>;
  static BuildResult buildLexicon(const std::filesystem::path& directory,
                                  const std::filesystem::path& cacheFolder);
  static LoadResult finishLoad(BuildResult built, platform::DefaultsStore* historyDefaults);
  // The bundle's lexicon being built for native(), once prepareNative() started it.
  static std::future<BuildResult>& preparedNative();

  DesktopCandidates(TumarlyLexicon* handle, platform::DefaultsStore* historyDefaults);

  // Destroyed last: the other two use the handle.
  CandidateLexicon lexicon_;
  CandidateStore store_;
  PersonalDictionary personal_;
};

}  // namespace tumarly
