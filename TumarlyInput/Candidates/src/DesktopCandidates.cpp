#include "Candidates/DesktopCandidates.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "LegacyTypedWord.h"
#include "Settings/CanonicalText.h"
#include "platform/Bundle.h"
#include "platform/BundleIdentifiers.h"
#include "tumarly.h"
#include "tumarly_text/Utf.h"

namespace tumarly {
namespace {

using platform::DefaultsData;

constexpr std::string_view kJournalCategory = "candidates";

// The bundle identifier names the program in the journal and names its standard store.
std::string bundleIdentifier() {
  const std::optional<platform::Bundle>& bundle = platform::Bundle::main();
  std::optional<std::string> identifier = bundle ? bundle->identifier() : std::nullopt;
  return identifier.value_or(platform::kBundleIdentifier);
}

// Texts cross the core's interface NUL-terminated: one holding a NUL would be cut short.
bool holdsNul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

int raw(Script script) { return static_cast<int>(text_core::RawValue(script)); }
int raw(NewWordThreshold threshold) {
  return threshold == NewWordThreshold::five ? TUMARLY_THRESHOLD_MANY_USES
                                             : TUMARLY_THRESHOLD_FEW_USES;
}

std::string_view asText(const DefaultsData& data) {
  return {reinterpret_cast<const char*>(data.data()), data.size()};
}

bool isUtf8(std::string_view text) { return text_core::Utf8ToUtf16(text).has_value(); }

// The whole file, or the reason it could not be read.
std::optional<std::string> readFile(const std::filesystem::path& path, std::error_code& error) {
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
  if (!sizeError) bytes.reserve(static_cast<std::size_t>(size));
  char buffer[65536];
  while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
    bytes.append(buffer, static_cast<std::size_t>(file.gcount()));
  }
  if (file.bad()) {
    error = std::make_error_code(std::errc::io_error);
    return std::nullopt;
  }
  return bytes;
}

// Codes are one word's identity under canonical equivalence, as the word record compares them.
std::string codeKey(const std::string& code) { return canonical_text::nfc(code).value_or(code); }

// Where the lexicon image of lists outside the bundle (or of a bundle whose own image did
// not fit) is kept: $XDG_CACHE_HOME/tumarly, or ~/.cache/tumarly.
std::filesystem::path imageCacheFolder() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  if (cache != nullptr && std::filesystem::path(cache).is_absolute()) {
    return std::filesystem::path(cache) / "tumarly";
  }
  const char* home = std::getenv("HOME");
  if (home == nullptr || !std::filesystem::path(home).is_absolute()) return {};
  return std::filesystem::path(home) / ".cache" / "tumarly";
}

DesktopCandidates::LoadResult failed(std::error_code readError = {},
                                     std::filesystem::path file = {}) {
  DesktopCandidates::LoadResult result;
  result.failure.readError = readError;
  result.failure.file = std::move(file);
  return result;
}

}  // namespace

// ---- Suggestions ---------------------------------------------------------------------------

DesktopCandidates::Suggestions::Suggestions(TumarlySuggestions* handle) : handle_(handle) {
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
    tumarly_suggestions_destroy(handle_);
    handle_ = std::exchange(other.handle_, nullptr);
    words_ = std::move(other.words_);
  }
  return *this;
}

DesktopCandidates::Suggestions::~Suggestions() { tumarly_suggestions_destroy(handle_); }

// ---- Creation ------------------------------------------------------------------------------

DesktopCandidates* DesktopCandidates::native() {
  static const std::unique_ptr<DesktopCandidates> instance =
      []() -> std::unique_ptr<DesktopCandidates> {
    // Outside a bundle there is nothing to load, and no store file is made for nothing.
    platform::DefaultsStore* standard = platform::DefaultsStore::standard();
    if (standard == nullptr) return nullptr;
    return bundled(standard).candidates;
  }();
  return instance.get();
}

DesktopCandidates::LoadResult DesktopCandidates::bundled(platform::DefaultsStore* historyDefaults) {
  const std::optional<platform::Bundle>& bundle = platform::Bundle::main();
  if (!bundle) return failed();
  return load(bundle->resourceFolder() / kDictionaryFolder, historyDefaults);
}

DesktopCandidates::LoadResult DesktopCandidates::load(const std::filesystem::path& directory,
                                                      platform::DefaultsStore* historyDefaults) {
  std::string texts[4];
  const std::string_view names[4] = {kReviewWordsFile, kSourceWordsFile, kFrequencyWordsFile,
                                     kXinjiangWordsFile};
  for (int i = 0; i < 4; ++i) {
    std::error_code error;
    std::optional<std::string> text = readFile(directory / names[i], error);
    if (!text) return failed(error, directory / names[i]);
    texts[i] = std::move(*text);
  }
  for (const std::string& text : texts) {
    if (holdsNul(text)) return failed();
  }
  const std::string builtImage = (directory / kLexiconImageFile).string();
  const std::filesystem::path cacheFolder = imageCacheFolder();
  const std::string cacheImage =
      cacheFolder.empty() ? std::string() : (cacheFolder / kLexiconImageFile).string();
  TumarlyLexicon* handle = tumarly_lexicon_create_imaged(
      texts[0].c_str(), texts[1].c_str(), texts[2].c_str(), texts[3].c_str(), builtImage.c_str(),
      cacheImage.empty() ? nullptr : cacheImage.c_str(), nullptr);
  if (handle == nullptr) return failed();
  LoadResult result;
  result.candidates.reset(new DesktopCandidates(handle, historyDefaults));
  std::error_code error;
  const std::optional<std::string> table = readFile(directory / kPhoneticTableFile, error);
  if (!table) return failed(error, directory / kPhoneticTableFile);
  if (holdsNul(*table) || tumarly_mapping_load(result.candidates->handle_, table->c_str()) == 0) {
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
  for (const std::string_view text : {review, source, frequency, xinjiang}) {
    if (holdsNul(text)) return failed();
  }
  TumarlyLexicon* handle =
      tumarly_lexicon_create(std::string(review).c_str(), std::string(source).c_str(),
                             std::string(frequency).c_str(), std::string(xinjiang).c_str());
  if (handle == nullptr) return failed();
  LoadResult result;
  result.candidates.reset(new DesktopCandidates(handle, historyDefaults));
  return result;
}

DesktopCandidates::DesktopCandidates(TumarlyLexicon* handle,
                                     platform::DefaultsStore* historyDefaults)
    : handle_(handle),
      historyDefaults_(historyDefaults),
      journal_(bundleIdentifier(), std::string(kJournalCategory)),
      unreadable_(historyDefaults, journal_) {
  if (historyDefaults_ == nullptr) return;
  takeoversSeen_ = historyDefaults_->takeovers();
  restorePersonalWords();
  // Loading a history clears the typed words, so it comes first.
  restoreHistory();
  restoreTypedWords();
}

DesktopCandidates::~DesktopCandidates() { tumarly_lexicon_destroy(handle_); }

void DesktopCandidates::restorePersonalWords() {
  if (!historyDefaults_->snapshot().contains(kPersonalDictionaryKey)) return;
  // A value that is there but unusable switches editing off, so it is never written over.
  const std::optional<DefaultsData> data = historyDefaults_->data(kPersonalDictionaryKey);
  const std::optional<std::string> text = data ? dictionaryText(*data) : std::nullopt;
  canEditPersonalWords_ =
      text.has_value() && tumarly_lexicon_set_personal(handle_, text->c_str()) == 1;
}

void DesktopCandidates::restoreHistory() {
  const std::optional<platform::DefaultsValue> stored =
      historyDefaults_->object(kCandidateHistoryKey);
  if (!stored) return;
  const DefaultsData* rows = stored->data();
  if (rows != nullptr && rows->empty()) return;  // nothing learned, nothing to keep
  if (rows != nullptr && tumarly_history_load(handle_, rows->data(), rows->size()) == 1) return;
  unreadable_.refused(kCandidateHistoryKey, *stored, "was refused");
}

void DesktopCandidates::restoreTypedWords() {
  const std::optional<platform::DefaultsValue> stored = historyDefaults_->object(kTypedWordsKey);
  const DefaultsData* data = stored ? stored->data() : nullptr;
  if (data == nullptr) {
    if (stored) unreadable_.refused(kTypedWordsKey, *stored, "is not data");
    migrateLegacyTypedWords();
    return;
  }
  const std::string_view text = asText(*data);
  if (isUtf8(text) && !holdsNul(text) &&
      tumarly_load_typed_words(handle_, std::string(text).c_str()) == 1) {
    return;
  }
  unreadable_.refused(kTypedWordsKey, *stored, "was refused");
}

// Another process wrote the store while this one kept its changes in memory: what that one
// stored replaces everything held here, so that nothing it stored is written over.
void DesktopCandidates::reloadStoredState() {
  tumarly_reset_learning(handle_);
  tumarly_lexicon_set_personal(handle_, DictionaryWord::serialize({}).c_str());
  canEditPersonalWords_ = true;
  unreadable_.forget();
  restorePersonalWords();
  restoreHistory();
  restoreTypedWords();
  ++learningRevision_;
  ++dictionaryRevision_;
}

bool DesktopCandidates::catchUp() {
  if (historyDefaults_ == nullptr) return true;
  const bool writer = historyDefaults_->claimWriting();
  if (historyDefaults_->takeovers() != takeoversSeen_) {
    takeoversSeen_ = historyDefaults_->takeovers();
    reloadStoredState();
  }
  return writer;
}

DesktopCandidates::Learned DesktopCandidates::learned() {
  Learned state;
  if (historyDefaults_ == nullptr) return state;
  state.history.resize(tumarly_history_size(handle_));
  if (tumarly_history_read(handle_, state.history.data(), state.history.size()) != 1)
    state.history.clear();
  const char* typed = tumarly_typed_words(handle_);
  state.typedWords = typed != nullptr ? typed : "";
  return state;
}

void DesktopCandidates::restore(const Learned& before) {
  // Loading a history clears the typed words, so they come back after it.
  if (before.history.empty())
    tumarly_reset_learning(handle_);
  else
    tumarly_history_load(handle_, before.history.data(), before.history.size());
  tumarly_load_typed_words(handle_, before.typedWords.c_str());
}

// What a learning step reports once its store write is done: a write that failed undoes it.
bool DesktopCandidates::settle(platform::DefaultsStatus status, const Learned& before) {
  if (status == platform::DefaultsStatus::ok) return true;
  if (status != platform::DefaultsStatus::inMemory) restore(before);
  return false;
}

void DesktopCandidates::migrateLegacyTypedWords() {
  const std::optional<DefaultsData> legacy = historyDefaults_->data(kLegacyTypedWordsKey);
  if (!legacy) return;
  const std::optional<std::string> joined = legacyTypedWordText(asText(*legacy));
  if (!joined || tumarly_load_typed_words(handle_, joined->c_str()) == 0) return;
  store(kTypedWordsKey, *joined);
}

// ---- Typing --------------------------------------------------------------------------------

std::optional<DesktopCandidates::Suggestions> DesktopCandidates::suggest(
    std::string_view code, Script script, bool learning,
    std::optional<std::string_view> directPrefix) {
  if (holdsNul(code) || (directPrefix && holdsNul(*directPrefix))) return std::nullopt;
  const std::string codeText(code);
  TumarlySuggestions* list =
      directPrefix ? tumarly_suggest_direct(handle_, codeText.c_str(), raw(script),
                                            learning ? 1 : 0, std::string(*directPrefix).c_str())
                   : tumarly_suggest(handle_, codeText.c_str(), raw(script), learning ? 1 : 0);
  if (list == nullptr) return std::nullopt;
  return Suggestions(list);
}

bool DesktopCandidates::confirm(const Suggestions& suggestions, std::ptrdiff_t index,
                                LearningScope scope, NewWordThreshold threshold) {
  if (index < 0 || static_cast<std::size_t>(index) >= suggestions.words().size()) return false;
  catchUp();
  const Learned before = learned();
  const int result = tumarly_confirm(handle_, suggestions.handle_, static_cast<std::size_t>(index),
                                     raw(threshold), acrossScriptsFlag(scope));
  if (result == TUMARLY_CONFIRM_TYPED) return settle(saveTypedWords(), before);
  if (result == TUMARLY_CONFIRM_USAGE) return settle(saveHistory(), before);
  return false;
}

bool DesktopCandidates::learnCommittedWord(std::string_view text, std::string_view code,
                                           Script script, const Suggestions* suggestions,
                                           LearningScope scope, NewWordThreshold threshold) {
  if (suggestions != nullptr) {
    const std::vector<std::string>& words = suggestions->words();
    const auto found = std::find_if(words.begin(), words.end(), [&](const std::string& word) {
      return canonical_text::equivalent(word, text);
    });
    if (found != words.end()) return confirm(*suggestions, found - words.begin(), scope, threshold);
  }
  const std::optional<std::string> spelling = canonical_text::nfc(text);
  if (!spelling || holdsNul(*spelling) || holdsNul(code)) return false;
  catchUp();
  const Learned before = learned();
  if (tumarly_record_typed_word(handle_, std::string(code).c_str(), spelling->c_str(), raw(script),
                                raw(threshold), acrossScriptsFlag(scope)) == 0) {
    return false;
  }
  return settle(saveTypedWords(), before);
}

platform::DefaultsStatus DesktopCandidates::saveTypedWords() {
  if (historyDefaults_ == nullptr) return platform::DefaultsStatus::ok;
  const char* text = tumarly_typed_words(handle_);
  if (text == nullptr) return platform::DefaultsStatus::failed;
  return store(kTypedWordsKey, text);
}

platform::DefaultsStatus DesktopCandidates::saveHistory() {
  if (historyDefaults_ == nullptr) return platform::DefaultsStatus::ok;
  DefaultsData rows(tumarly_history_size(handle_));
  if (tumarly_history_read(handle_, rows.data(), rows.size()) != 1)
    return platform::DefaultsStatus::failed;
  return store(kCandidateHistoryKey, asText(rows));
}

std::optional<std::map<Script, std::string>> DesktopCandidates::voicePreview(
    std::string_view text) {
  if (holdsNul(text)) return std::nullopt;
  TumarlyVoicePreview* preview = tumarly_voice_preview(handle_, std::string(text).c_str());
  if (preview == nullptr) return std::nullopt;
  std::map<Script, std::string> texts;
  for (const Script script : text_core::kAllScripts) {
    const char* converted = tumarly_voice_preview_text(preview, raw(script));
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
      tumarly_convert(handle_, std::string(text).c_str(), raw(source), raw(target));
  const char* converted = tumarly_conversion_text(conversion);
  std::optional<ConvertedText> result;
  if (converted != nullptr) {
    result = ConvertedText{converted,
                           static_cast<std::int64_t>(tumarly_conversion_issue_count(conversion))};
  }
  tumarly_conversion_destroy(conversion);
  return result;
}

void DesktopCandidates::clearLearning() {
  tumarly_reset_learning(handle_);
  ++learningRevision_;
  if (historyDefaults_ == nullptr) return;
  for (const std::string_view key : {kCandidateHistoryKey, kTypedWordsKey, kLegacyTypedWordsKey}) {
    historyDefaults_->remove(key);
    unreadable_.remove(key);
  }
}

// Learning and personal words persist at once; a value that was refused at start is kept
// aside before the first write over it.
platform::DefaultsStatus DesktopCandidates::store(std::string_view key, std::string_view bytes) {
  if (historyDefaults_ == nullptr) return platform::DefaultsStatus::ok;
  if (!unreadable_.keepAside(key)) return platform::DefaultsStatus::failed;
  const platform::DefaultsStatus status = historyDefaults_->setData(key, bytes);
  const bool failed =
      status != platform::DefaultsStatus::ok && status != platform::DefaultsStatus::inMemory;
  // Said once for a run of failures (a full disk fails every save), again after a success.
  if (failed && !storeFailing_) journal_.error("could not store " + std::string(key));
  storeFailing_ = failed;
  return status;
}

// ---- Personal dictionary -------------------------------------------------------------------

std::optional<std::string> DesktopCandidates::dictionaryText(const DefaultsData& data) {
  std::string_view text = asText(data);
  if (text.size() > kDictionaryTextMaxBytes || !isUtf8(text) || holdsNul(text)) {
    return std::nullopt;
  }
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  return std::string(text);
}

std::pair<std::vector<DictionaryWord>, std::size_t> DesktopCandidates::words(
    std::string_view matching, bool personal, std::size_t limit) {
  if (holdsNul(matching)) return {};
  std::size_t total = 0;
  const char* text = tumarly_lexicon_search(handle_, std::string(matching).c_str(),
                                            personal ? 1 : 0, limit, &total);
  if (text == nullptr) return {};
  std::optional<std::vector<DictionaryWord>> found = DictionaryWord::parse(text);
  if (!found) return {};
  return {std::move(*found), total};
}

// Every personal word, or nothing when the core's list cannot be read whole: a change made
// from a partial list would drop the rest.
std::optional<std::vector<DictionaryWord>> DesktopCandidates::currentPersonalWords() {
  std::size_t total = 0;
  const char* text = tumarly_lexicon_search(handle_, "", 1, kPersonalWordsMax, &total);
  if (text == nullptr) return std::nullopt;
  std::optional<std::vector<DictionaryWord>> found = DictionaryWord::parse(text);
  if (!found || found->size() != total) return std::nullopt;
  return found;
}

bool DesktopCandidates::personalWordsReadable() { return currentPersonalWords().has_value(); }

std::optional<DictionaryWord> DesktopCandidates::personalWord(std::string_view code) {
  const std::optional<std::vector<DictionaryWord>> current = currentPersonalWords();
  if (!current) return std::nullopt;
  for (const DictionaryWord& word : *current) {
    if (canonical_text::equivalent(word.code, code)) return word;
  }
  return std::nullopt;
}

bool DesktopCandidates::saveWord(const DictionaryWord& word, bool replaceExisting) {
  if (!word.canSave() || !catchUp()) return false;
  std::optional<std::vector<DictionaryWord>> current = currentPersonalWords();
  if (!current) return false;
  const auto existing = std::find_if(
      current->begin(), current->end(),
      [&](const DictionaryWord& w) { return canonical_text::equivalent(w.code, word.code); });
  if (existing == current->end()) {
    current->push_back(word);
  } else if (replaceExisting) {
    *existing = word;
  } else {
    return false;
  }
  return replacePersonalWords(*current);
}

bool DesktopCandidates::removeWord(std::string_view code) {
  if (!catchUp()) return false;
  std::optional<std::vector<DictionaryWord>> current = currentPersonalWords();
  if (!current) return false;
  std::erase_if(*current,
                [&](const DictionaryWord& w) { return canonical_text::equivalent(w.code, code); });
  return replacePersonalWords(*current);
}

DefaultsData DesktopCandidates::exportPersonalWords() {
  if (const std::optional<std::vector<DictionaryWord>> current = currentPersonalWords()) {
    const std::string text = DictionaryWord::serialize(*current);
    return DefaultsData(text.begin(), text.end());
  }
  // Words the word record cannot read back are still the user's: the core's own lexicon text
  // holds every one of them, where an empty list would export none.
  std::size_t total = 0;
  const char* text = tumarly_lexicon_search(handle_, "", 1, kPersonalWordsMax, &total);
  if (text == nullptr) return {};
  const std::string_view bytes(text);
  return DefaultsData(bytes.begin(), bytes.end());
}

bool DesktopCandidates::importPersonalWords(const DefaultsData& data) {
  const std::optional<std::string> text = dictionaryText(data);
  if (!text) return false;
  const std::optional<std::vector<DictionaryWord>> imported = DictionaryWord::parse(*text);
  if (!imported || imported->empty() || !catchUp()) return false;
  const std::optional<std::vector<DictionaryWord>> current = currentPersonalWords();
  if (!current) return false;
  std::map<std::string, DictionaryWord> byCode;
  for (const DictionaryWord& word : *current) byCode.insert_or_assign(codeKey(word.code), word);
  for (const DictionaryWord& word : *imported) byCode.insert_or_assign(codeKey(word.code), word);
  std::vector<DictionaryWord> merged;
  merged.reserve(byCode.size());
  for (auto& [code, word] : byCode) merged.push_back(std::move(word));
  return replacePersonalWords(merged);
}

bool DesktopCandidates::replacePersonalWords(const std::vector<DictionaryWord>& words) {
  if (!canEditPersonalWords_) return false;
  if (historyDefaults_ != nullptr && !historyDefaults_->isWriter()) return false;
  std::size_t total = 0;
  const char* held = tumarly_lexicon_search(handle_, "", 1, kPersonalWordsMax, &total);
  if (held == nullptr) return false;
  const std::string before(held);
  const std::string text = DictionaryWord::serialize(words);
  if (holdsNul(text) || tumarly_lexicon_set_personal(handle_, text.c_str()) == 0) return false;
  if (store(kPersonalDictionaryKey, text) != platform::DefaultsStatus::ok) {
    // The words stay what the store holds.
    tumarly_lexicon_set_personal(handle_, before.c_str());
    return false;
  }
  ++dictionaryRevision_;
  return true;
}

}  // namespace tumarly
