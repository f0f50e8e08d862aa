/*
 * tumarly.h: the flat C interface of TumarlyDesktopCore, the Kazakh language core.
 *
 * Usage sketch:
 *   TumarlyLexicon *lexicon = tumarly_lexicon_create(review, source, frequency, xinjiang);
 *   tumarly_mapping_load(lexicon, phonetic_table);
 *   TumarlySuggestions *list = tumarly_suggest(lexicon, "qazaq", TUMARLY_SCRIPT_CYRILLIC, 1);
 *   for (size_t i = 0; i < tumarly_suggestions_count(list); ++i)
 *     puts(tumarly_suggestion_text(list, i));
 *   tumarly_suggestions_destroy(list);
 *   tumarly_lexicon_destroy(lexicon);
 *
 * Text is NUL-terminated UTF-8. Scripts, thresholds, results, languages and events are the
 * named values below; a negative script, event or language counts as out of range, like one
 * above the top. Failure is reported only as 0 or NULL; nothing here calls back or throws.
 * Every handle returned belongs to the caller and is freed by its destroy function, which
 * accepts NULL. Texts read from a handle live as long as that handle.
 *
 * Threads: use each handle from one thread at a time (one thread per handle is simplest);
 * the functions without a handle keep no state and may be called from any thread.
 */
#ifndef TUMARLY_H
#define TUMARLY_H

#include <stddef.h>
#include <stdint.h>

#if defined(TUMARLY_BUILDING_CORE)
#define TUMARLY_API __attribute__((visibility("default")))
#else
#define TUMARLY_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Scripts, the `script`, `source` and `target` arguments. */
enum TumarlyScript {
  TUMARLY_SCRIPT_ARABIC = 0, /* Arabic-based (Tote), written right to left */
  TUMARLY_SCRIPT_CYRILLIC = 1,
  TUMARLY_SCRIPT_LATIN = 2, /* the 2021 Latin draft */
  TUMARLY_SCRIPT_COUNT = 3
};

/* Uses after which a typed word is learned, the `threshold` arguments: the user's setting. */
enum TumarlyThreshold { TUMARLY_THRESHOLD_FEW_USES = 3, TUMARLY_THRESHOLD_MANY_USES = 5 };

/* What tumarly_confirm learned, and so which history the caller saves. */
enum TumarlyConfirmResult {
  TUMARLY_CONFIRM_NOTHING = 0,
  TUMARLY_CONFIRM_USAGE = 1, /* save the usage history (tumarly_history_read) */
  TUMARLY_CONFIRM_TYPED = 2  /* save the typed words (tumarly_typed_words) */
};

/* Languages of the layouts' names, the `language` argument; any other value is English. */
enum TumarlyLanguage {
  TUMARLY_LANGUAGE_ENGLISH = 0,
  TUMARLY_LANGUAGE_CHINESE = 1,
  TUMARLY_LANGUAGE_KAZAKH = 2
};

/* Events of the metrics counters, the `event` argument. Events up to TUMARLY_EVENT_MOUSE are
 * counted per script; the last four are how long an inserted dictation took after the
 * recording stopped. */
enum TumarlyEvent {
  TUMARLY_EVENT_CANDIDATE_PRESENT = 0,
  TUMARLY_EVENT_CANDIDATE_MISSING = 1,
  TUMARLY_EVENT_FIRST_SELECTED = 2,
  TUMARLY_EVENT_OTHER_SELECTED = 3,
  TUMARLY_EVENT_NUMBER_KEY = 4,
  TUMARLY_EVENT_CONFIRM_KEY = 5,
  TUMARLY_EVENT_MOUSE = 6,
  TUMARLY_EVENT_DICTATION_INSERTED = 7,
  TUMARLY_EVENT_DICTATION_CANCELLED = 8,
  TUMARLY_EVENT_MODEL_MISSING = 9,
  TUMARLY_EVENT_MICROPHONE_UNAVAILABLE = 10,
  TUMARLY_EVENT_TARGET_CHANGED = 11,
  TUMARLY_EVENT_NO_SPEECH = 12,
  TUMARLY_EVENT_RECOGNITION_FAILED = 13,
  TUMARLY_EVENT_UNDER_SECOND = 14,
  TUMARLY_EVENT_UNDER_THREE_SECONDS = 15,
  TUMARLY_EVENT_UNDER_TEN_SECONDS = 16,
  TUMARLY_EVENT_TEN_SECONDS_OR_MORE = 17,
  TUMARLY_EVENT_COUNT = 18
};

/* Limits of arguments and results, for callers that check before they call. */
enum TumarlyLimit {
  TUMARLY_MAX_SUGGESTIONS = 5,               /* spellings tumarly_suggest gives at most */
  TUMARLY_MAX_PERSONAL_WORDS = 2000,         /* words of tumarly_lexicon_set_personal */
  TUMARLY_MAX_PERSONAL_TEXT_BYTES = 1048576, /* its lexicon text, in bytes of UTF-8 */
  TUMARLY_MAX_HISTORY_BYTES = 20480,         /* stored usage rows */
  TUMARLY_MAX_TRANSCRIPT_BYTES = 65536       /* a transcript of tumarly_voice_preview */
};

typedef struct TumarlyLexicon TumarlyLexicon;
typedef struct TumarlySuggestions TumarlySuggestions;
typedef struct TumarlyConversion TumarlyConversion;
typedef struct TumarlyVoicePreview TumarlyVoicePreview;

/* ---- Lexicon handle -------------------------------------------------------------------- */

/* Built from the four built-in lists (lexicon texts); NULL when any is absent, empty, not
 * UTF-8 or not a valid lexicon text. Owned by the caller: free with tumarly_lexicon_destroy. */
TUMARLY_API TumarlyLexicon* tumarly_lexicon_create(const char* review, const char* source,
                                                   const char* frequency, const char* xinjiang);
/* The same handle as tumarly_lexicon_create, read from a lexicon image when one fits: the
 * first of `built_image` and `cache_image` (file paths; either may be NULL) holding an
 * undamaged image of these four lists made by this version is mapped read-only and read in
 * place of the lists. When none fits, the lists are read and their image is written to
 * `cache_image` (through a temporary file renamed into place) for the next start. A missing,
 * stale or damaged image is passed over and never changes a word. *from_image, when not NULL,
 * is set to 1 when an image was read and 0 otherwise. Owned by the caller as above. */
TUMARLY_API TumarlyLexicon* tumarly_lexicon_create_imaged(const char* review, const char* source,
                                                          const char* frequency,
                                                          const char* xinjiang,
                                                          const char* built_image,
                                                          const char* cache_image, int* from_image);
/* The four built-in lists as UTF-8 bytes and their lengths, as mapped from their files: no
 * NUL ends them, and a list holding a NUL byte is refused. */
typedef struct TumarlyListBytes {
  const char* review;
  size_t review_length;
  const char* source;
  size_t source_length;
  const char* frequency;
  size_t frequency_length;
  const char* xinjiang;
  size_t xinjiang_length;
} TumarlyListBytes;
/* tumarly_lexicon_create_imaged of lists given as bytes; NULL when `lists` is NULL or a list
 * is absent or refused. The lists' bytes need live only for the call. */
TUMARLY_API TumarlyLexicon* tumarly_lexicon_create_imaged_bytes(const TumarlyListBytes* lists,
                                                                const char* built_image,
                                                                const char* cache_image,
                                                                int* from_image);
/* Writes the lexicon image of the four lists to `path` (through a temporary file renamed
 * into place); 1 on success, 0 when a list is refused or the file cannot be written. */
TUMARLY_API int tumarly_lexicon_write_image(const char* review, const char* source,
                                            const char* frequency, const char* xinjiang,
                                            const char* path);
/* Frees the handle and everything it owns; NULL is ignored. Lists made from it stay valid. */
TUMARLY_API void tumarly_lexicon_destroy(TumarlyLexicon* lexicon);
/* Replaces the personal words (a lexicon text of at most 2,000 words and 1,048,576 bytes);
 * 1 on success, 0 with nothing changed. The text stays the caller's. */
TUMARLY_API int tumarly_lexicon_set_personal(TumarlyLexicon* lexicon, const char* personal);
/* The first `limit` built-in (or personal) words containing `query`, as a lexicon text, and
 * the number of all matches in *total. The text is owned by the handle until the next search. */
TUMARLY_API const char* tumarly_lexicon_search(TumarlyLexicon* lexicon, const char* query,
                                               int personal, size_t limit, size_t* total);
/* Loads the phonetic mapping table (the text of phonetic.tsv); 1 on success, 0 keeps the old
 * table. The text stays the caller's. */
TUMARLY_API int tumarly_mapping_load(TumarlyLexicon* lexicon, const char* mapping);

/* ---- Suggestions and learning ---------------------------------------------------------- */

/* Up to five spellings in `script` for a phonetic code, learned ones first when `learning`
 * is set. Owned by the caller: free with tumarly_suggestions_destroy. */
TUMARLY_API TumarlySuggestions* tumarly_suggest(TumarlyLexicon* lexicon, const char* code,
                                                int script, int learning);
/* As tumarly_suggest, keeping only spellings that begin with the literal units typed
 * (`direct_prefix`, may be NULL). Owned by the caller: free with tumarly_suggestions_destroy. */
TUMARLY_API TumarlySuggestions* tumarly_suggest_direct(TumarlyLexicon* lexicon, const char* code,
                                                       int script, int learning,
                                                       const char* direct_prefix);
/* Number of spellings in the list; 0 for NULL. */
TUMARLY_API size_t tumarly_suggestions_count(const TumarlySuggestions* list);
/* The spelling at `index`, owned by the list; NULL for NULL or an index past the end. */
TUMARLY_API const char* tumarly_suggestion_text(const TumarlySuggestions* list, size_t index);
/* Frees the list and its texts; NULL is ignored. */
TUMARLY_API void tumarly_suggestions_destroy(TumarlySuggestions* list);
/* Learns the choice of entry `index` of a list made with learning by this handle since its
 * last reset, history load or personal words: a TumarlyConfirmResult. `threshold` is a
 * TumarlyThreshold. The list stays the caller's. */
TUMARLY_API int tumarly_confirm(TumarlyLexicon* lexicon, const TumarlySuggestions* list,
                                size_t index, int threshold, int across_scripts);
/* Counts a word typed letter by letter; 1 when the typed words changed (save them).
 * The texts stay the caller's. */
TUMARLY_API int tumarly_record_typed_word(TumarlyLexicon* lexicon, const char* code,
                                          const char* spelling, int script, int threshold,
                                          int across_scripts);
/* Replaces the typed words with a stored typed-word text; 0 with nothing changed when any
 * line is invalid. The text stays the caller's. */
TUMARLY_API int tumarly_load_typed_words(TumarlyLexicon* lexicon, const char* text);
/* The typed words as their stored text, owned by the handle until the next call. */
TUMARLY_API const char* tumarly_typed_words(TumarlyLexicon* lexicon);
/* Forgets all usage rows and typed words; lists made before can no longer be confirmed. */
TUMARLY_API void tumarly_reset_learning(TumarlyLexicon* lexicon);
/* Bytes of the stored usage history (80 a row); 0 for NULL. */
TUMARLY_API size_t tumarly_history_size(const TumarlyLexicon* lexicon);
/* Copies the usage rows into the caller's buffer when `length` equals tumarly_history_size;
 * else 0 and nothing copied. */
TUMARLY_API int tumarly_history_read(const TumarlyLexicon* lexicon, unsigned char* buffer,
                                     size_t length);
/* Replaces the usage rows with stored ones (at most 20,480 bytes) and clears the typed words;
 * 0 with nothing changed for invalid rows. The bytes stay the caller's. */
TUMARLY_API int tumarly_history_load(TumarlyLexicon* lexicon, const unsigned char* bytes,
                                     size_t length);

/* ---- Conversion and dictation text ----------------------------------------------------- */

/* Converts a passage between scripts, keeping web and e-mail addresses as written; NULL for a
 * null argument, text that is not UTF-8, a bad script or no mapping table. Caller frees it
 * with tumarly_conversion_destroy. */
TUMARLY_API TumarlyConversion* tumarly_convert(TumarlyLexicon* lexicon, const char* text,
                                               int source, int target);

/* The converted UTF-8 text; lives as long as the conversion. NULL for NULL. */
TUMARLY_API const char* tumarly_conversion_text(const TumarlyConversion* conversion);

/* Number of places the converted text asks the user to check; 0 for NULL. */
TUMARLY_API size_t tumarly_conversion_issue_count(const TumarlyConversion* conversion);

/* Frees a conversion and its text; NULL does nothing. */
TUMARLY_API void tumarly_conversion_destroy(TumarlyConversion* conversion);

/* A dictated Cyrillic transcript (at most 65,536 bytes) drawn in the three scripts; NULL when
 * refused or no mapping table is loaded. Caller frees it with tumarly_voice_preview_destroy. */
TUMARLY_API TumarlyVoicePreview* tumarly_voice_preview(TumarlyLexicon* lexicon,
                                                       const char* cyrillic);

/* The preview's UTF-8 text in a script (1 is the transcript unchanged); lives as long as the
 * preview. NULL for NULL or a bad script. */
TUMARLY_API const char* tumarly_voice_preview_text(const TumarlyVoicePreview* preview, int script);

/* Frees a preview and its texts; NULL does nothing. */
TUMARLY_API void tumarly_voice_preview_destroy(TumarlyVoicePreview* preview);

/* ---- Keyboard presets ------------------------------------------------------------------ */

/* The 47 key-position characters, number row then the three letter rows; static text. */
TUMARLY_API const char* tumarly_keyboard_keys(void);

/* The key code the layouts number a key position by (a fixed table of the layouts, not the
 * desktop's key codes), -1 above 46; nothing to free. */
TUMARLY_API int tumarly_keyboard_mac_key(size_t position);

/* A built-in layout's layer (47 space-separated tokens); static text, NULL for a bad script. */
TUMARLY_API const char* tumarly_keyboard_layer(int script, int shifted);

/* A built-in layout's name in a TumarlyLanguage; static, NULL for a bad script. */
TUMARLY_API const char* tumarly_keyboard_name(int script, int language);

/* ---- Release manifest, metrics and word suggestions ------------------------------------ */

/* Reads a release manifest; writes the version and a NUL into the caller's buffer and
 * returns the build number, or 0 when refused (nothing written). */
TUMARLY_API uint32_t tumarly_parse_release(const unsigned char* manifest, size_t length,
                                           char* version, size_t capacity);

/* Bytes of the caller-owned counter block: 32 uint32_t. */
TUMARLY_API size_t tumarly_metrics_size(void);

/* Counts one TumarlyEvent in the caller's block (per-script events in `script`); a damaged
 * block or a bad event changes nothing. */
TUMARLY_API void tumarly_metrics_add(uint32_t* counters, int event, int script);

/* Writes the one-line JSON report and a NUL into the caller's buffer; returns its length, or
 * 0 when nothing was written. Labels may be NULL. */
TUMARLY_API size_t tumarly_metrics_report(const uint32_t* counters, int os_major,
                                          const char* release, const char* dictionary,
                                          const char* voice_model, char* buffer, size_t capacity);

/* Writes the one-line JSON word suggestion and a NUL into the caller's buffer; returns its
 * length, or 0 when refused (invalid UTF-8 included) or when it does not fit. */
TUMARLY_API size_t tumarly_word_suggestion(const char* word, const char* other_spelling,
                                           const char* public_source, char* buffer,
                                           size_t capacity);

#ifdef __cplusplus
}
#endif

#endif /* TUMARLY_H */
