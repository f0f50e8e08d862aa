/*
 * Builds and serves the desktop candidate engine over the core lexicon. It gives suggestions for a
 * typed code, confirms and learns chosen words, makes voice previews and converts between scripts.
 * Building maps four word lists and reads a phonetic table from a dictionary folder. That work
 * runs either on the calling thread or ahead of time on another thread through prepareNative,
 * whose future native() later collects. finishLoad wraps the built lexicon with a CandidateStore
 * and a PersonalDictionary, restores stored state and loads the phonetic table. Each learning call
 * first runs catchUp, snapshots the learned state, changes the lexicon and saves it, and settle
 * rolls back a failed save.
 */
#include "Candidates/DesktopCandidates.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "MappedList.h"
#include "Settings/CanonicalText.h"
#include "platform/bundle/Bundle.h"
#include "tumarly.h"
#include "tumarly_support/CHandle.h"

namespace tumarly {
namespace {

bool holdsNul(std::string_view text) { return CandidateLexicon::holdsNul(text); }

int raw(Script script) { return static_cast<int>(text_core::RawValue(script)); }
int raw(NewWordThreshold threshold) {
  // Only the five-use threshold maps to the many-uses constant; every other threshold gives the
  // few-uses one.
  return threshold == NewWordThreshold::five ? TUMARLY_THRESHOLD_MANY_USES
                                             : TUMARLY_THRESHOLD_FEW_USES;
}

// The whole file, or the reason it could not be read.
std::optional<std::string> readFile(const std::filesystem::path& path, std::error_code& error) {
  // errno is cleared first, so a failed open that sets no errno is reported as a missing file
  // instead of a stale error.
  errno = 0;
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = std::error_code(errno != 0 ? errno : ENOENT, std::generic_category());
    return std::nullopt;
  }
  // One read of the whole size: the lists are megabytes, too many to take a unit at a time.
  std::string bytes;
  std::error_code sizeError;
  const std::uintmax_t size = std::filesystem::file_size(path, sizeError);
  // The size only reserves space; when it cannot be read, the loop still reads the whole file.
  if (!sizeError) bytes.reserve(static_cast<std::size_t>(size));
  char buffer[65536];
  // The gcount test keeps the final partial block: read reports failure on it, yet it has still
  // filled gcount bytes.
  while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
    bytes.append(buffer, static_cast<std::size_t>(file.gcount()));
  }
  // bad() marks a read error; reaching the end sets only eof and fail, which is the normal way out
  // of the loop.
  if (file.bad()) {
    error = std::make_error_code(std::errc::io_error);
    return std::nullopt;
  }
  return bytes;
}

// Where the lexicon image of lists outside the bundle (or of a bundle whose own image did
// not fit) is kept: $XDG_CACHE_HOME/tumarly, or ~/.cache/tumarly.
std::filesystem::path imageCacheFolder() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  // A relative XDG_CACHE_HOME or HOME is ignored. With neither usable, the empty path means no
  // cache image is passed to the core.
  if (cache != nullptr && std::filesystem::path(cache).is_absolute()) {
    return std::filesystem::path(cache) / "tumarly";
  }
  const char* home = std::getenv("HOME");
  if (home == nullptr || !std::filesystem::path(home).is_absolute()) return {};
  return std::filesystem::path(home) / ".cache" / "tumarly";
}

// The bundle's Dictionary folder; nothing outside a bundle.
std::optional<std::filesystem::path> bundleDictionary() {
  const std::optional<platform::Bundle>& bundle = platform::Bundle::main();
  if (!bundle) return std::nullopt;
  return bundle->resourceFolder() / kDictionaryFolder;
}

// Every load failure is reported as an invalid dictionary; the read error and file, when given,
// tell which file could not be read.
creation::Failed<DesktopCandidates::LoadFailure> failed(std::error_code readError = {},
                                                        std::filesystem::path file = {}) {
  return creation::Failed{DesktopCandidates::LoadFailure{
      DesktopCandidates::LoadError::invalidDictionary, readError, std::move(file)}};
}

}  // namespace

// ---- Suggestions ---------------------------------------------------------------------------

DesktopCandidates::Suggestions::Suggestions(TumarlySuggestions* handle) : handle_(handle) {
  // Words are copied out once so callers can search them without the core. A null text becomes an
  // empty word, which keeps indices aligned with the handle's list that confirm indexes into.
  const std::size_t count = tumarly_suggestions_count(handle);
  words_.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const char* text = tumarly_suggestion_text(handle, i);
    words_.emplace_back(text != nullptr ? text : "");
  }
}

DesktopCandidates::Suggestions::Suggestions(Suggestions&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), words_(std::move(other.words_)) {}

DesktopCandidates::Suggestions& DesktopCandidates::Suggestions::operator=(
    Suggestions&& other) noexcept {
  if (this != &other) {
    // The handle held until now is destroyed before the other's is taken over.
    tumarly_suggestions_destroy(handle_);
    handle_ = std::exchange(other.handle_, nullptr);
    words_ = std::move(other.words_);
  }
  return *this;
}

DesktopCandidates::Suggestions::~Suggestions() { tumarly_suggestions_destroy(handle_); }

// ---- Creation ------------------------------------------------------------------------------

// The built-in lexicon of a dictionary folder and the text of its phonetic table, before any
// stored state is laid over it: what needs no store, and so may be made on another thread.
struct DesktopCandidates::BuiltLexicon {
  // Owns the lexicon and destroys it through tumarly_lexicon_destroy unless it is released.
  c_handle::CHandle<TumarlyLexicon, tumarly_lexicon_destroy> handle;
  // The table's whole text; finishLoad loads it into the lexicon.
  std::string phoneticTable;
};

DesktopCandidates::BuildResult DesktopCandidates::buildLexicon(
    const std::filesystem::path& directory, const std::filesystem::path& cacheFolder) {
  std::optional<MappedList> lists[4];
  const std::string_view names[4] = {kReviewWordsFile, kSourceWordsFile, kFrequencyWordsFile,
                                     kXinjiangWordsFile};
  // All four lists must map; the first that does not ends the build with its file and reason.
  for (int i = 0; i < 4; ++i) {
    std::error_code error;
    lists[i] = MappedList::open(directory / names[i], error);
    if (!lists[i]) return failed(error, directory / names[i]);
  }
  // The core gets pointer and length pairs into the mappings, which stay mapped until this
  // function returns.
  const TumarlyListBytes bytes = {lists[0]->bytes().data(), lists[0]->bytes().size(),
                                  lists[1]->bytes().data(), lists[1]->bytes().size(),
                                  lists[2]->bytes().data(), lists[2]->bytes().size(),
                                  lists[3]->bytes().data(), lists[3]->bytes().size()};
  const std::string builtImage = (directory / kLexiconImageFile).string();
  // The cache image path is passed only when a cache folder is known; otherwise the core gets null
  // for it.
  const std::string cacheImage =
      cacheFolder.empty() ? std::string() : (cacheFolder / kLexiconImageFile).string();
  BuiltLexicon built;
  built.handle.reset(tumarly_lexicon_create_imaged_bytes(
      &bytes, builtImage.c_str(), cacheImage.empty() ? nullptr : cacheImage.c_str(), nullptr));
  if (built.handle == nullptr) return failed();
  std::error_code error;
  std::optional<std::string> table = readFile(directory / kPhoneticTableFile, error);
  if (!table) return failed(error, directory / kPhoneticTableFile);
  // The table must be read whole and hold no NUL, since the core receives it as a C string.
  if (holdsNul(*table)) return failed();
  built.phoneticTable = std::move(*table);
  return built;
}

DesktopCandidates* DesktopCandidates::native() {
  // Made once, on the first call; a null result is kept for the whole process and later calls
  // never retry.
  static const std::unique_ptr<DesktopCandidates> instance =
      []() -> std::unique_ptr<DesktopCandidates> {
    // Outside a bundle there is nothing to load, and no store file is made for nothing.
    platform::DefaultsStore* standard = platform::DefaultsStore::standard();
    std::future<BuildResult>& prepared = preparedNative();
    if (standard == nullptr) return nullptr;
    // A build started by prepareNative is waited for and used. get() may be called only once, and
    // the one-time initialisation holds it to that.
    if (prepared.valid()) return finishLoad(prepared.get(), standard).valueOr(nullptr);
    return bundled(standard).valueOr(nullptr);
  }();
  return instance.get();
}

std::future<DesktopCandidates::BuildResult>& DesktopCandidates::preparedNative() {
  // A default-constructed future is not valid, which marks that no build was started.
  static std::future<BuildResult> prepared;
  return prepared;
}

void DesktopCandidates::prepareNative() {
  std::future<BuildResult>& prepared = preparedNative();
  const std::optional<std::filesystem::path> dictionary = bundleDictionary();
  // A second call, or a call outside a bundle, starts nothing.
  if (prepared.valid() || !dictionary) return;
  // The environment is read here: another thread reading it while this one changes it is
  // undefined.
  prepared = std::async(std::launch::async, buildLexicon, *dictionary, imageCacheFolder());
}

DesktopCandidates::LoadResult DesktopCandidates::bundled(platform::DefaultsStore* historyDefaults) {
  const std::optional<std::filesystem::path> dictionary = bundleDictionary();
  if (!dictionary) return failed();
  return load(*dictionary, historyDefaults);
}

DesktopCandidates::LoadResult DesktopCandidates::load(const std::filesystem::path& directory,
                                                      platform::DefaultsStore* historyDefaults) {
  // The same build as prepareNative's, run on this thread.
  return finishLoad(buildLexicon(directory, imageCacheFolder()), historyDefaults);
}

DesktopCandidates::LoadResult DesktopCandidates::finishLoad(
    BuildResult built, platform::DefaultsStore* historyDefaults) {
  // A failed build passes its LoadFailure through unchanged.
  if (!built) return creation::Failed{built.error()};
  BuiltLexicon lexicon = std::move(built).value();
  // The handle is released into the new object, which owns the lexicon from here on. Its
  // constructor restores stored state before the table below is loaded.
  LoadResult result = std::unique_ptr<DesktopCandidates>(
      new DesktopCandidates(lexicon.handle.release(), historyDefaults));
  // A table the core rejects fails the whole load, and the new object is destroyed with result.
  if (tumarly_mapping_load(result.value()->lexicon_.get(), lexicon.phoneticTable.c_str()) == 0) {
    return failed();
  }
#if defined(__GLIBC__)
  // Loading frees megabytes of texts among what stays; hand the free pages back, as the
  // service lives as long as the process.
  ::malloc_trim(0);
#endif
  return result;
}

DesktopCandidates::LoadResult DesktopCandidates::load(std::string_view review,
                                                      std::string_view source,
                                                      std::string_view frequency,
                                                      std::string_view xinjiang,
                                                      platform::DefaultsStore* historyDefaults) {
  // A NUL in any list would cut its C string short, so such lists are refused up front.
  for (const std::string_view text : {review, source, frequency, xinjiang}) {
    if (holdsNul(text)) return failed();
  }
  // This path builds from texts in memory, with no image files and no phonetic table.
  TumarlyLexicon* handle =
      tumarly_lexicon_create(std::string(review).c_str(), std::string(source).c_str(),
                             std::string(frequency).c_str(), std::string(xinjiang).c_str());
  if (handle == nullptr) return failed();
  return std::unique_ptr<DesktopCandidates>(new DesktopCandidates(handle, historyDefaults));
}

DesktopCandidates::DesktopCandidates(TumarlyLexicon* handle,
                                     platform::DefaultsStore* historyDefaults)
    : lexicon_(handle), store_(lexicon_, historyDefaults), personal_(lexicon_, store_) {
  // On a takeover, catchUp calls this hook to reload personal words before it resets and restores
  // learning.
  store_.onTakeover([this] { personal_.reload(); });
  // Personal words come back before learning; restoring them also decides whether they may be
  // edited.
  personal_.restore();
  store_.restoreLearning();
}

DesktopCandidates::~DesktopCandidates() = default;

// ---- Typing --------------------------------------------------------------------------------

std::optional<DesktopCandidates::Suggestions> DesktopCandidates::suggest(
    std::string_view code, Script script, bool learning,
    std::optional<std::string_view> directPrefix) {
  // Returns nothing rather than an empty list when a NUL would cut the code or prefix short, or
  // when the core returns no list.
  if (holdsNul(code) || (directPrefix && holdsNul(*directPrefix))) return std::nullopt;
  const std::string codeText(code);
  TumarlySuggestions* list =
      directPrefix
          ? tumarly_suggest_direct(lexicon_.get(), codeText.c_str(), raw(script), learning ? 1 : 0,
                                   std::string(*directPrefix).c_str())
          : tumarly_suggest(lexicon_.get(), codeText.c_str(), raw(script), learning ? 1 : 0);
  if (list == nullptr) return std::nullopt;
  return Suggestions(list);
}

bool DesktopCandidates::confirm(const Suggestions& suggestions, std::ptrdiff_t index,
                                LearningScope scope, NewWordThreshold threshold) {
  // An index outside the copied words is refused before the store is touched. The signed type lets
  // learnCommittedWord pass an iterator distance.
  if (index < 0 || static_cast<std::size_t>(index) >= suggestions.words().size()) return false;
  // Its result is not used here; the snapshot below is taken after any reload, so a rollback
  // returns to the reloaded state.
  store_.catchUp();
  const CandidateStore::Learned before = store_.learned();
  const int result =
      tumarly_confirm(lexicon_.get(), suggestions.handle_, static_cast<std::size_t>(index),
                      raw(threshold), acrossScriptsFlag(scope));
  // The core's result names the part that changed, and only that part is saved; any other result
  // returns false without saving.
  if (result == TUMARLY_CONFIRM_TYPED) return store_.settle(store_.saveTypedWords(), before);
  if (result == TUMARLY_CONFIRM_USAGE) return store_.settle(store_.saveHistory(), before);
  return false;
}

bool DesktopCandidates::learnCommittedWord(std::string_view text, std::string_view code,
                                           Script script, const Suggestions* suggestions,
                                           LearningScope scope, NewWordThreshold threshold) {
  if (suggestions != nullptr) {
    const std::vector<std::string>& words = suggestions->words();
    // A committed text that is canonically equivalent to a shown word is confirmed as that
    // suggestion instead of being recorded as new.
    const auto found = std::find_if(words.begin(), words.end(), [&](const std::string& word) {
      return canonical_text::equivalent(word, text);
    });
    if (found != words.end()) return confirm(*suggestions, found - words.begin(), scope, threshold);
  }
  const std::optional<std::string> spelling = canonical_text::nfc(text);
  // The word is recorded in its NFC form; a text nfc cannot convert is refused.
  if (!spelling || holdsNul(*spelling) || holdsNul(code)) return false;
  store_.catchUp();
  const CandidateStore::Learned before = store_.learned();
  // A zero from the core returns false before any save.
  if (tumarly_record_typed_word(lexicon_.get(), std::string(code).c_str(), spelling->c_str(),
                                raw(script), raw(threshold), acrossScriptsFlag(scope)) == 0) {
    return false;
  }
  return store_.settle(store_.saveTypedWords(), before);
}

std::optional<std::map<Script, std::string>> DesktopCandidates::voicePreview(
    std::string_view text) {
  if (holdsNul(text)) return std::nullopt;
  TumarlyVoicePreview* preview = tumarly_voice_preview(lexicon_.get(), std::string(text).c_str());
  if (preview == nullptr) return std::nullopt;
  std::map<Script, std::string> texts;
  for (const Script script : text_core::kAllScripts) {
    const char* converted = tumarly_voice_preview_text(preview, raw(script));
    // Every script in kAllScripts must get a text; one missing script discards the whole preview.
    if (converted == nullptr) {
      tumarly_voice_preview_destroy(preview);
      return std::nullopt;
    }
    texts.emplace(script, converted);
  }
  tumarly_voice_preview_destroy(preview);
  return texts;
}

std::optional<DesktopCandidates::ConvertedText> DesktopCandidates::convert(std::string_view text,
                                                                           Script source,
                                                                           Script target) {
  if (holdsNul(text)) return std::nullopt;
  TumarlyConversion* conversion =
      tumarly_convert(lexicon_.get(), std::string(text).c_str(), raw(source), raw(target));
  const char* converted = tumarly_conversion_text(conversion);
  std::optional<ConvertedText> result;
  if (converted != nullptr) {
    result = ConvertedText{converted,
                           static_cast<std::int64_t>(tumarly_conversion_issue_count(conversion))};
  }
  // Destroyed only after result has been built from its text and issue count.
  tumarly_conversion_destroy(conversion);
  return result;
}

// The store resets the lexicon and removes the stored learning keys.
void DesktopCandidates::clearLearning() { store_.clearLearning(); }

}  // namespace tumarly
