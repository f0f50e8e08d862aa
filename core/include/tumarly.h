/*
 * tumarly.h: the flat C interface of TumarlyDesktopCore, the Kazakh language core.
 *
 * Usage sketch:
 *   TumarlyLexicon *lexicon = tumarly_lexicon_create(review, source, frequency, xinjiang);
 *   tumarly_mapping_load(lexicon, phonetic_table);
 *   TumarlySuggestions *list = tumarly_suggest(lexicon, "qazaq", 1, 1);
 *   for (size_t i = 0; i < tumarly_suggestions_count(list); ++i)
 *     puts(tumarly_suggestion_text(list, i));
 *   tumarly_suggestions_destroy(list);
 *   tumarly_lexicon_destroy(lexicon);
 *
 * Text is NUL-terminated UTF-8. Scripts: 0 Arabic-based (Tote), 1 Cyrillic, 2 Latin draft;
 * a negative script, event or language counts as out of range, like one above the top.
 * Failure is reported only as 0 or NULL; nothing here calls back or throws.
 * Every handle returned belongs to the caller and is freed by its destroy function, which
 * accepts NULL. Texts read from a handle live as long as that handle.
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

typedef struct TumarlyLexicon TumarlyLexicon;
typedef struct TumarlySuggestions TumarlySuggestions;
typedef struct TumarlyConversion TumarlyConversion;
typedef struct TumarlyVoicePreview TumarlyVoicePreview;

/* ---- Lexicon handle -------------------------------------------------------------------- */

/* ---- Suggestions and learning ---------------------------------------------------------- */

/* ---- Conversion and dictation text ----------------------------------------------------- */

/* ---- Keyboard presets ------------------------------------------------------------------ */

/* The 47 key-position characters, number row then the three letter rows; static text. */
TUMARLY_API const char *tumarly_keyboard_keys(void);

/* macOS virtual key code of a key position, -1 above 46; nothing to free. */
TUMARLY_API int tumarly_keyboard_mac_key(size_t position);

/* A built-in layout's layer (47 space-separated tokens); static text, NULL for a bad script. */
TUMARLY_API const char *tumarly_keyboard_layer(int script, int shifted);

/* A built-in layout's name, language 1 Chinese, 2 Kazakh, else English; static, NULL for a
 * bad script. */
TUMARLY_API const char *tumarly_keyboard_name(int script, int language);

/* ---- Release manifest, metrics and word suggestions ------------------------------------ */

/* Reads a release manifest; writes the version and a NUL into the caller's buffer and
 * returns the build number, or 0 when refused (nothing written). */
TUMARLY_API uint32_t tumarly_parse_release(const unsigned char *manifest, size_t length,
                                           char *version, size_t capacity);

/* Bytes of the caller-owned counter block: 32 uint32_t. */
TUMARLY_API size_t tumarly_metrics_size(void);

/* Counts one event in the caller's block; a damaged block or a bad event changes nothing. */
TUMARLY_API void tumarly_metrics_add(uint32_t *counters, int event, int script);

/* Writes the one-line JSON report and a NUL into the caller's buffer; returns its length, or
 * 0 when nothing was written. Labels may be NULL. */
TUMARLY_API size_t tumarly_metrics_report(const uint32_t *counters, int os_major,
                                          const char *release, const char *dictionary,
                                          const char *voice_model, char *buffer,
                                          size_t capacity);

/* Writes the one-line JSON word suggestion and a NUL into the caller's buffer; returns its
 * length, or 0 when refused (invalid UTF-8 included) or when it does not fit. */
TUMARLY_API size_t tumarly_word_suggestion(const char *word, const char *other_spelling,
                                           const char *public_source, char *buffer,
                                           size_t capacity);

#ifdef __cplusplus
}
#endif

#endif /* TUMARLY_H */
