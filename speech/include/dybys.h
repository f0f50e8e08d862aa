/*
 * dybys.h: the flat C interface of libdybys, offline recognition of one bounded Kazakh
 * utterance at a time.
 *
 * Usage sketch:
 *   DybysConfig config = {1, DYBYS_ENGINE_SHERPA_ONNX, encoder, decoder, tokens, id,
 *                         encoder_sha256, decoder_sha256, tokens_sha256, "Apache-2.0", 2, 30};
 *   Dybys *session = NULL;
 *   if (dybys_create(&config, &session) == DYBYS_OK) {
 *     dybys_begin(session);
 *     dybys_push(session, samples, count, 16000, 1);
 *     DybysResult *result = NULL;
 *     int32_t status = dybys_finish(session, &result);
 *     if (status == DYBYS_OK) puts(result->text);
 *     dybys_result_free(result);
 *     dybys_destroy(session);
 *   }
 *
 * Text is NUL-terminated UTF-8. Audio is 16 kHz mono 32-bit float, each sample finite with
 * |x| <= 1. Every function answers with a status or a plain value; nothing throws or calls
 * back. Records passed in stay the caller's and are copied; every handle and result returned
 * belongs to the caller and is freed by its free or destroy function, which accepts NULL.
 * dybys_cancel and the getters may be called from any thread while the handle exists; the
 * other calls on one session answer DYBYS_BUSY rather than wait for each other.
 * Audio and texts are wiped before the library releases their memory.
 * The speech runtime (sherpa-onnx, onnxruntime) prints to standard error with no way to turn
 * it off: while the library is inside it, file descriptor 2 of the process points at
 * /dev/null, so nothing of it reaches the caller's stream (nor does anything else written
 * there meanwhile).
 */
#ifndef DYBYS_H
#define DYBYS_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#if defined(DYBYS_BUILDING_LIBRARY)
#define DYBYS_API __attribute__((visibility("default")))
#else
#define DYBYS_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Values ---------------------------------------------------------------------------- */

/* Status of every call (DybysStatus); the dictation worker reuses the numbers as exit codes. */
typedef int32_t DybysStatus;
enum {
  DYBYS_OK = 0,                 /* success */
  DYBYS_INVALID_ARGUMENT = 1,   /* missing or malformed argument, or a call in the wrong state */
  DYBYS_NOT_VERIFIED = 2,       /* pack, model file, gate policy or digest did not verify */
  DYBYS_ENGINE_UNAVAILABLE = 3, /* no engine exists for the configuration */
  DYBYS_BUSY = 4,               /* another call holds the session, or an utterance is open */
  DYBYS_CANCELLED = 5,          /* the utterance was cancelled */
  DYBYS_NO_SPEECH = 6,          /* the audio holds no speech (or, ungated, no text) */
  DYBYS_INTERNAL_FAILURE = 7,   /* memory ran out or an internal step failed */
  DYBYS_INVALID_TEXT = 8,       /* the recognised text is not valid (ungated sessions) */
  DYBYS_GATE_UNDETERMINED = 9   /* the gate could not decide, or a gated text was not valid */
};

/* Session state (DybysState). */
typedef int32_t DybysState;
enum {
  DYBYS_STATE_IDLE = 0,       /* new session */
  DYBYS_STATE_ACCEPTING = 1,  /* utterance open, samples accepted */
  DYBYS_STATE_PROCESSING = 2, /* inside dybys_finish */
  DYBYS_STATE_COMPLETED = 3,
  DYBYS_STATE_CLOSED = 4
};

/* Speech presence found by the gate in the last finish (DybysPresence). */
typedef int32_t DybysPresence;
enum {
  DYBYS_PRESENCE_NOT_ASSESSED = -1, /* always, for an ungated session */
  DYBYS_PRESENCE_ABSENT = 0,
  DYBYS_PRESENCE_PRESENT = 1,
  DYBYS_PRESENCE_UNDETERMINED = 2
};

/* Engine kinds of DybysConfig.engine. */
enum { DYBYS_ENGINE_WHISPER_CPP = 1, DYBYS_ENGINE_SHERPA_ONNX = 2 };

/* ---- Records --------------------------------------------------------------------------- */

/* A session's model pack. Caller-owned; dybys_create copies what it keeps. */
typedef struct DybysConfig {
  int32_t version;           /* must be 1 */
  int32_t engine;            /* 1 whisper.cpp, 2 sherpa-onnx */
  const char* model_path;    /* whisper.cpp: the ggml model; sherpa-onnx: the encoder */
  const char* second_path;   /* sherpa-onnx: the decoder; ignored for whisper.cpp */
  const char* third_path;    /* sherpa-onnx: tokens.txt; ignored for whisper.cpp */
  const char* model_id;      /* the approved pack's id: strict UTF-8, 1 to 200 bytes */
  const char* model_sha256;  /* SHA-256 of the first file, 64 lower-case hex digits */
  const char* second_sha256; /* sherpa-onnx: SHA-256 of the second file */
  const char* third_sha256;  /* sherpa-onnx: SHA-256 of the third file */
  const char* license;       /* "MIT" or "Apache-2.0" */
  int32_t threads;           /* 1 to 32 */
  int32_t max_seconds;       /* 1 to 30: the longest utterance, in seconds of 16 kHz audio */
} DybysConfig;

/* A session's speech gate. Caller-owned; copied. */
typedef struct DybysGateConfig {
  int32_t version;             /* must be 1 */
  const char* vad_model_path;  /* the Silero voice-activity model */
  const char* policy_id;       /* must be "silero-v6.2-lo0.70-hi0.90" */
  const char* expected_sha256; /* must equal the library's built-in gate digest */
} DybysGateConfig;

/* One segment of the engine's output. Owned by the DybysResult it belongs to. */
typedef struct DybysSegment {
  const char* text;
  int64_t t0; /* always -1: timestamps are not computed */
  int64_t t1; /* always -1 */
  float no_speech_probability;
} DybysSegment;

/* The outcome of dybys_finish. Made by the library, freed by dybys_result_free; every text
 * and the segment array live as long as the record. */
typedef struct DybysResult {
  int32_t version;          /* always 1 */
  int32_t status;           /* the status dybys_finish returned */
  const char* raw_text;     /* the engine's text as produced; never NULL */
  const char* text;         /* the canonical text; empty unless status is DYBYS_OK */
  const char* language;     /* always "kk" */
  const char* runtime;      /* the engine's runtime label */
  const char* model_id;     /* the session's model id */
  const char* model_sha256; /* the session's first expected digest */
  const char* license;      /* the session's licence label */
  const DybysSegment* segments;
  uint64_t segment_count;
  double seconds;    /* monotonic seconds from the start of processing to the filled record */
  int32_t no_speech; /* 1 when status is DYBYS_NO_SPEECH, else 0 */
  int32_t reserved;  /* always 1; do not read */
  void* storage;     /* the library's owner of the texts and the array above */
} DybysResult;

/* Opaque session handle. Made by dybys_create or dybys_create_gated, freed by dybys_destroy. */
typedef struct Dybys Dybys;

/* Opaque handle of the stand-alone speech gate. Freed by dybys_gate_probe_destroy. */
typedef struct DybysGateProbe DybysGateProbe;

/* ---- Sessions -------------------------------------------------------------------------- */

/* The library's static banner; never freed. */
DYBYS_API const char* dybys_version(void);

/* An ungated session over an approved, verified pack, stored in *out on DYBYS_OK (else *out
 * is NULL). The session belongs to the caller: free with dybys_destroy. */
DYBYS_API DybysStatus dybys_create(const DybysConfig* config, Dybys** out);
/* The same, guarded by the speech gate; a gate that cannot work still gives a session, whose
 * every finish then answers DYBYS_GATE_UNDETERMINED. */
DYBYS_API DybysStatus dybys_create_gated(const DybysConfig* config, const DybysGateConfig* gate,
                                         Dybys** out);

/* Opens an utterance and clears the previous finish's values and any earlier cancellation. */
DYBYS_API DybysStatus dybys_begin(Dybys* session);
/* Appends `count` samples (16,000 Hz, one channel); the samples stay the caller's. A sample
 * out of range, or more than the session's maximum in all, appends nothing. */
DYBYS_API DybysStatus dybys_push(Dybys* session, const float* samples, uint64_t count,
                                 int32_t sample_rate, int32_t channels);
/* Closes the utterance and recognises it. *out receives a record (also for a non-zero status,
 * but never for a cancelled utterance), owned by the caller: free with dybys_result_free. */
DYBYS_API DybysStatus dybys_finish(Dybys* session, DybysResult** out);
/* Wipes and frees a record from dybys_finish; NULL is ignored. */
DYBYS_API void dybys_result_free(DybysResult* result);
/* Cancels the open or running utterance from any thread, without waiting. */
DYBYS_API void dybys_cancel(Dybys* session);
/* Frees the session. No other call on it may be running; NULL is ignored. */
DYBYS_API void dybys_destroy(Dybys* session);

/* ---- Values of the last finish (any thread; each answers for a NULL handle too) ----------- */

DYBYS_API DybysState dybys_state(const Dybys* session);              /* 4 for NULL */
DYBYS_API DybysPresence dybys_speech_presence(const Dybys* session); /* -1 for NULL */
DYBYS_API double dybys_gate_elapsed_seconds(const Dybys* session);   /* 0 for NULL */
DYBYS_API double dybys_asr_elapsed_seconds(const Dybys* session);    /* 0 for NULL */
DYBYS_API bool dybys_asr_invoked(const Dybys* session);              /* false for NULL */
DYBYS_API bool dybys_asr_text_produced(const Dybys* session);        /* false for NULL */

/* ---- The speech gate on its own -------------------------------------------------------- */

/* A gate under the frozen policy in *out on DYBYS_OK (else NULL), owned by the caller: free
 * with dybys_gate_probe_destroy. */
DYBYS_API DybysStatus dybys_gate_probe_create(const DybysGateConfig* config, DybysGateProbe** out);
/* Assesses `count` samples (at most 480,000; copied and wiped). *presence gets the verdict
 * (2 until decided) and *seconds the time taken; status 0 speech, 6 no speech, 9 undecided. */
DYBYS_API DybysStatus dybys_gate_probe_assess(DybysGateProbe* probe, const float* samples,
                                              uint64_t count, int32_t* presence, double* seconds);
/* Frees the probe and its gate; NULL is ignored. */
DYBYS_API void dybys_gate_probe_destroy(DybysGateProbe* probe);

#ifdef __cplusplus
}
#endif

#endif /* DYBYS_H */
