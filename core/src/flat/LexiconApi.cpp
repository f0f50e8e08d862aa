// The lexicon handle, suggestion and learning functions of tumarly.h. Each checks its
// arguments, converts text and hands over to the C++ core; nothing thrown leaves here.
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "conversion/VoicePreview.h"
#include "flat/FlatText.h"
#include "flat/LexiconHandle.h"
#include "learning/UsageRow.h"
#include "lexicon/LexiconImage.h"
#include "lexicon/LexiconSearch.h"
#include "lexicon/LexiconSources.h"
#include "lexicon/MappedFile.h"
#include "tumarly.h"
#include "tumarly_text/Utf.h"

namespace {

using desktop_core::WideText;

// Each suggestion list holds at most the public header's limit.
constexpr std::size_t kSuggestionLimit = TUMARLY_MAX_SUGGESTIONS;

// These checks keep the header's limits, confirm outcomes and script numbers equal to the core's,
// so values pass the C interface without translation.
static_assert(TUMARLY_THRESHOLD_FEW_USES == desktop_core::kFewUsesThreshold);
static_assert(TUMARLY_MAX_PERSONAL_WORDS == candidate_core::kMaxPersonalWords);
static_assert(TUMARLY_MAX_PERSONAL_TEXT_BYTES == candidate_core::kMaxPersonalTextBytes);
static_assert(TUMARLY_MAX_HISTORY_BYTES == candidate_core::kMaxHistoryBytes);
static_assert(TUMARLY_MAX_TRANSCRIPT_BYTES == desktop_core::kMaxTranscriptBytes);
static_assert(TUMARLY_THRESHOLD_MANY_USES == desktop_core::kManyUsesThreshold);
static_assert(TUMARLY_CONFIRM_NOTHING == static_cast<int>(desktop_core::ConfirmOutcome::nothing));
static_assert(TUMARLY_CONFIRM_USAGE == static_cast<int>(desktop_core::ConfirmOutcome::usage));
static_assert(TUMARLY_CONFIRM_TYPED == static_cast<int>(desktop_core::ConfirmOutcome::typed));
static_assert(TUMARLY_SCRIPT_ARABIC == text_core::RawValue(desktop_core::Script::arabic));
static_assert(TUMARLY_SCRIPT_CYRILLIC == text_core::RawValue(desktop_core::Script::cyrillic));
static_assert(TUMARLY_SCRIPT_LATIN == text_core::RawValue(desktop_core::Script::latin));

// Negative thresholds become zero, others pass unchanged: -3 gives 0, 5 gives 5.
std::uint32_t Threshold(int threshold) {
  return threshold < 0 ? 0 : static_cast<std::uint32_t>(threshold);
}

// The four lists as the core reads them; nothing when a list is absent or holds a NUL, which
// a C string would have ended at.
struct ListViews {
  std::string_view review, source, frequency, xinjiang;
};

// A null pointer means the list is absent; an embedded NUL inside the given length also refuses
// it.
std::optional<std::string_view> ListView(const char* bytes, std::size_t length) {
  if (bytes == nullptr) return std::nullopt;
  const std::string_view view(bytes, length);
  if (view.find('\0') != std::string_view::npos) return std::nullopt;
  return view;
}

// All four lists must be present and NUL-free; one failure refuses the whole set.
std::optional<ListViews> ViewsOf(const TumarlyListBytes& lists) {
  const auto review = ListView(lists.review, lists.review_length);
  const auto source = ListView(lists.source, lists.source_length);
  const auto frequency = ListView(lists.frequency, lists.frequency_length);
  const auto xinjiang = ListView(lists.xinjiang, lists.xinjiang_length);
  if (!review || !source || !frequency || !xinjiang) return std::nullopt;
  return ListViews{*review, *source, *frequency, *xinjiang};
}

TumarlyListBytes BytesOf(const char* review, const char* source, const char* frequency,
                         const char* xinjiang) {
  // A null list gets length zero, and ListView still reports it as absent because the pointer is
  // null.
  const auto length = [](const char* text) { return text ? std::strlen(text) : 0; };
  return {review,    length(review),    source,   length(source),
          frequency, length(frequency), xinjiang, length(xinjiang)};
}

// The built-in index of the four lists, parsed and merged.
bool BuildFromLists(const ListViews& lists, desktop_core::InputLexicon& index) {
  // Each list must be valid UTF-8; one invalid list fails the build before anything is merged.
  const auto reviewText = text_core::Utf8ToUtf16(lists.review);
  const auto sourceText = text_core::Utf8ToUtf16(lists.source);
  const auto frequencyText = text_core::Utf8ToUtf16(lists.frequency);
  const auto xinjiangText = text_core::Utf8ToUtf16(lists.xinjiang);
  if (!reviewText || !sourceText || !frequencyText || !xinjiangText) return false;
  std::optional<desktop_core::Lexicon> builtIn =
      candidate_core::MergeBundledLists(*reviewText, *sourceText, *frequencyText, *xinjiangText);
  if (!builtIn) return false;
  // The index is changed only after a successful merge.
  index.SetDictionary(std::move(*builtIn));
  return true;
}

bool BuildFromLists(const char* review, const char* source, const char* frequency,
                    const char* xinjiang, desktop_core::InputLexicon& index) {
  const std::optional<ListViews> views = ViewsOf(BytesOf(review, source, frequency, xinjiang));
  return views && BuildFromLists(*views, index);
}

// Called once the index holds its dictionary: it records the built-in word count and gives the
// handle a fresh identity that suggestion lists carry and tumarly_confirm checks.
TumarlyLexicon* Finish(std::unique_ptr<TumarlyLexicon> lexicon) {
  lexicon->builtIn = desktop_core::ReplacedWords(lexicon->index.Dictionary().Size());
  lexicon->identity = flat_handle::NextIdentity();
  return lexicon.release();
}

// A null path becomes an empty path.
std::filesystem::path PathOrEmpty(const char* path) {
  return path != nullptr ? std::filesystem::path(path) : std::filesystem::path();
}

}  // namespace

extern "C" {

TumarlyLexicon* tumarly_lexicon_create(const char* review, const char* source,
                                       const char* frequency, const char* xinjiang) {
  try {
    auto lexicon = std::make_unique<TumarlyLexicon>();
    // A failed build returns null, and unique_ptr frees the partly made handle.
    if (!BuildFromLists(review, source, frequency, xinjiang, lexicon->index)) return nullptr;
    return Finish(std::move(lexicon));
  } catch (...) {
    return nullptr;
  }
}

TumarlyLexicon* tumarly_lexicon_create_imaged(const char* review, const char* source,
                                              const char* frequency, const char* xinjiang,
                                              const char* built_image, const char* cache_image,
                                              int* from_image) {
  // The string form measures each list with strlen and forwards to the byte-length form.
  const TumarlyListBytes lists = BytesOf(review, source, frequency, xinjiang);
  return tumarly_lexicon_create_imaged_bytes(&lists, built_image, cache_image, from_image);
}

TumarlyLexicon* tumarly_lexicon_create_imaged_bytes(const TumarlyListBytes* lists,
                                                    const char* built_image,
                                                    const char* cache_image, int* from_image) {
  // from_image is cleared first, so it reads 0 on every failure path.
  if (from_image != nullptr) *from_image = 0;
  if (lists == nullptr) return nullptr;
  const std::optional<ListViews> views = ViewsOf(*lists);
  // Argument checks happen before the try, since they cannot throw.
  if (!views) return nullptr;
  try {
    // The stamp is computed from the four lists' bytes and handed to LoadIndex together with the
    // image paths.
    const lexicon_image::ImageStamp stamp =
        lexicon_image::StampFor(views->review, views->source, views->frequency, views->xinjiang);
    const std::filesystem::path images[] = {PathOrEmpty(built_image), PathOrEmpty(cache_image)};
    auto lexicon = std::make_unique<TumarlyLexicon>();
    // LoadIndex receives the built image path, then the cache path, the cache path again on its
    // own, and a builder that parses the lists when no image is used.
    const auto used = lexicon_image::LoadIndex(
        stamp, images, PathOrEmpty(cache_image),
        [&](desktop_core::InputLexicon& index) { return BuildFromLists(*views, index); },
        lexicon->index);
    if (!used) return nullptr;
    // from_image is 1 only when the index came from an image rather than from the lists.
    if (from_image != nullptr) *from_image = *used == lexicon_image::IndexSource::image ? 1 : 0;
    return Finish(std::move(lexicon));
  } catch (...) {
    return nullptr;
  }
}

int tumarly_lexicon_write_image(const char* review, const char* source, const char* frequency,
                                const char* xinjiang, const char* path) {
  // Unlike creation, every list and the path must be given; a null one refuses the write.
  if (review == nullptr || source == nullptr || frequency == nullptr || xinjiang == nullptr ||
      path == nullptr) {
    return 0;
  }
  try {
    desktop_core::InputLexicon index;
    if (!BuildFromLists(review, source, frequency, xinjiang, index)) return 0;
    const std::string image =
        lexicon_image::Write(index, lexicon_image::StampFor(review, source, frequency, xinjiang));
    return lexicon_image::WriteAtomically(path, image) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

void tumarly_lexicon_destroy(TumarlyLexicon* lexicon) { delete lexicon; }

int tumarly_lexicon_set_personal(TumarlyLexicon* lexicon, const char* personal) {
  // WithinBytes refuses a null or oversized personal text before it is decoded.
  if (lexicon == nullptr ||
      !flat_text::WithinBytes(personal, candidate_core::kMaxPersonalTextBytes)) {
    return 0;
  }
  try {
    const auto text = flat_text::Decode(personal);
    if (!text) return 0;
    std::optional<desktop_core::Lexicon> words = candidate_core::ParsePersonalWords(*text);
    if (!words) return 0;
    // Relay changes nothing when it fails; nothing after it can fail.
    lexicon->builtIn.Relay(lexicon->index, *words);
    lexicon->personal = std::move(*words);
    // Bumping the generation makes suggestion lists made earlier unconfirmable and makes the
    // conversion candidate cache rebuild on its next bind.
    ++lexicon->generation;
    return 1;
  } catch (...) {
    return 0;
  }
}

const char* tumarly_lexicon_search(TumarlyLexicon* lexicon, const char* query, int personal,
                                   size_t limit, size_t* total) {
  if (lexicon == nullptr || query == nullptr || total == nullptr) return nullptr;
  try {
    const auto needle = flat_text::Decode(query);
    if (!needle) return nullptr;
    std::size_t found = 0;
    const desktop_core::Lexicon& merged = lexicon->index.Dictionary();
    // A personal search scans only the personal words; otherwise only the built-in entries are
    // searched, each fetched from the merged dictionary through builtIn by position.
    const desktop_core::Lexicon kept =
        personal != 0 ? candidate_core::SearchLexicon(lexicon->personal, *needle, limit, found)
                      : candidate_core::SearchLexicon(
                            lexicon->builtIn.BuiltInSize(),
                            [&](std::size_t i) -> const desktop_core::LexiconEntry& {
                              return lexicon->builtIn.BuiltIn(merged, i);
                            },
                            *needle, limit, found);
    // The result is held in the handle, so the returned pointer stays valid until the next search
    // on this handle or its destruction.
    lexicon->searchText = flat_text::Encode(kept.Serialize());
    *total = found;
    return lexicon->searchText.c_str();
  } catch (...) {
    return nullptr;
  }
}

int tumarly_mapping_load(TumarlyLexicon* lexicon, const char* mapping) {
  if (lexicon == nullptr || mapping == nullptr) return 0;
  try {
    // The mapping text is read up to its first NUL.
    return lexicon->engine.LoadText(std::string_view(mapping), nullptr) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

TumarlySuggestions* tumarly_suggest(TumarlyLexicon* lexicon, const char* code, int script,
                                    int learning) {
  return tumarly_suggest_direct(lexicon, code, script, learning, nullptr);
}

TumarlySuggestions* tumarly_suggest_direct(TumarlyLexicon* lexicon, const char* code, int script,
                                           int learning, const char* direct_prefix) {
  const auto scriptValue = text_core::ScriptFromRaw(script);
  if (lexicon == nullptr || code == nullptr || !scriptValue) return nullptr;
  try {
    const auto codeText = flat_text::Decode(code);
    // A null prefix becomes empty text; a non-null one must decode as valid UTF-8.
    const auto prefix = direct_prefix != nullptr ? flat_text::Decode(direct_prefix) : WideText();
    if (!codeText || !prefix) return nullptr;
    auto list = std::make_unique<TumarlySuggestions>();
    // Identity, generation and script are recorded so tumarly_confirm can refuse the list once the
    // lexicon or its learning has changed.
    list->lexicon = lexicon->identity;
    list->generation = lexicon->generation;
    list->script = *scriptValue;
    list->learning = learning != 0;
    const desktop_core::CandidateLearning* state =
        list->learning ? &lexicon->learning.Learning() : nullptr;
    // Learning state and today's day are consulted only when learning is on; otherwise no state
    // and day 0 are passed.
    const std::uint32_t today = list->learning ? lexicon->clock.Today() : 0;
    list->entries = lexicon->index.Suggest(*codeText, kSuggestionLimit, *scriptValue, false, state,
                                           *prefix, today);
    list->texts.reserve(list->entries.size());
    for (const desktop_core::LexiconEntry& entry : list->entries) {
      // Texts are encoded once here so later reads return pointers that last as long as the list.
      list->texts.push_back(flat_text::Encode(entry.Spelling(*scriptValue)));
    }
    return list.release();
  } catch (...) {
    return nullptr;
  }
}

size_t tumarly_suggestions_count(const TumarlySuggestions* list) {
  return list == nullptr ? 0 : list->texts.size();
}

const char* tumarly_suggestion_text(const TumarlySuggestions* list, size_t index) {
  // An out-of-range index gives null.
  if (list == nullptr || index >= list->texts.size()) return nullptr;
  return list->texts[index].c_str();
}

void tumarly_suggestions_destroy(TumarlySuggestions* list) { delete list; }

int tumarly_confirm(TumarlyLexicon* lexicon, const TumarlySuggestions* list, size_t index,
                    int threshold, int across_scripts) {
  // A list from another handle, from an older generation, or made without learning is refused with
  // 0.
  if (lexicon == nullptr || list == nullptr || !list->learning ||
      list->lexicon != lexicon->identity || list->generation != lexicon->generation ||
      index >= list->entries.size()) {
    return 0;
  }
  try {
    // The outcome is returned as its integer, which the checks above tie to the TUMARLY_CONFIRM
    // values.
    return static_cast<int>(lexicon->learning.Confirm(list->entries[index], list->script,
                                                      Threshold(threshold), across_scripts != 0,
                                                      lexicon->engine, lexicon->clock.Today()));
  } catch (...) {
    return 0;
  }
}

int tumarly_record_typed_word(TumarlyLexicon* lexicon, const char* code, const char* spelling,
                              int script, int threshold, int across_scripts) {
  const auto scriptValue = text_core::ScriptFromRaw(script);
  if (lexicon == nullptr || code == nullptr || spelling == nullptr || !scriptValue) return 0;
  try {
    const auto codeText = flat_text::Decode(code);
    const auto spellingText = flat_text::Decode(spelling);
    if (!codeText || !spellingText) return 0;
    // 1 when the typed word was recorded, 0 otherwise.
    return lexicon->learning.RecordTypedWord(*codeText, *spellingText, *scriptValue,
                                             Threshold(threshold), across_scripts != 0,
                                             lexicon->engine)
               ? 1
               : 0;
  } catch (...) {
    return 0;
  }
}

int tumarly_load_typed_words(TumarlyLexicon* lexicon, const char* text) {
  if (lexicon == nullptr || text == nullptr) return 0;
  try {
    const auto words = flat_text::Decode(text);
    if (!words) return 0;
    // Loading typed words leaves the generation unchanged, so existing lists stay confirmable.
    return lexicon->learning.Learning().Typed().Load(*words) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

const char* tumarly_typed_words(TumarlyLexicon* lexicon) {
  if (lexicon == nullptr) return nullptr;
  try {
    // The serialized text is held in the handle until the next call replaces it.
    lexicon->typedWordText = flat_text::Encode(lexicon->learning.Learning().Typed().Serialize());
    return lexicon->typedWordText.c_str();
  } catch (...) {
    return nullptr;
  }
}

void tumarly_reset_learning(TumarlyLexicon* lexicon) {
  if (lexicon == nullptr) return;
  // Resetting learning bumps the generation, so lists made before it can no longer be confirmed.
  lexicon->learning.Reset();
  ++lexicon->generation;
}

size_t tumarly_history_size(const TumarlyLexicon* lexicon) {
  return lexicon == nullptr ? 0 : lexicon->learning.HistorySize();
}

int tumarly_history_read(const TumarlyLexicon* lexicon, unsigned char* buffer, size_t length) {
  if (lexicon == nullptr || buffer == nullptr) return 0;
  // Returns 1 when ReadHistory fills the caller's buffer of the given length.
  return lexicon->learning.ReadHistory(std::span<unsigned char>(buffer, length)) ? 1 : 0;
}

int tumarly_history_load(TumarlyLexicon* lexicon, const unsigned char* bytes, size_t length) {
  if (lexicon == nullptr || bytes == nullptr) return 0;
  try {
    // The generation is bumped only after a successful load, so a failed load leaves existing
    // lists confirmable.
    if (!lexicon->learning.LoadHistory(std::span<const unsigned char>(bytes, length))) return 0;
    ++lexicon->generation;
    return 1;
  } catch (...) {
    return 0;
  }
}

}  // extern "C"
