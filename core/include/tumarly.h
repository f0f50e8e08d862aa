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

/* ---- Release manifest, metrics and word suggestions ------------------------------------ */

#ifdef __cplusplus
}
#endif

#endif /* TUMARLY_H */
