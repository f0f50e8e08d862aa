// The part of sherpa-onnx's C interface (1.13.8, x86-64) that the library calls, declared
// here and bound at run time from the bundle's library folder.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Export.h"

namespace dybys::sherpa {

inline constexpr const char* kLibrary = "libsherpa-onnx-c-api.so";

// SherpaOnnxOfflineRecognizerConfig, as far as it is written; the rest stays zero. The tail
// is generous so the library never reads past what we allocated.
struct RecognizerConfig {
  std::byte beforeWhisper[48];
  const char* whisperEncoder;
  const char* whisperDecoder;
  const char* whisperLanguage;
  const char* whisperTask;
  int32_t whisperTailPaddings;
  int32_t enableTokenTimestamps;    // must stay 0
  int32_t enableSegmentTimestamps;  // must stay 0
  std::byte beforeTokens[12];
  const char* tokens;
  int32_t numThreads;
  int32_t debug;
  const char* provider;
  std::byte beforeDecoding[400];
  const char* decodingMethod;
  int32_t maxActivePaths;
  std::byte tail[2048];
};
static_assert(offsetof(RecognizerConfig, whisperEncoder) == 48);
static_assert(offsetof(RecognizerConfig, whisperDecoder) == 56);
static_assert(offsetof(RecognizerConfig, whisperLanguage) == 64);
static_assert(offsetof(RecognizerConfig, whisperTask) == 72);
static_assert(offsetof(RecognizerConfig, whisperTailPaddings) == 80);
static_assert(offsetof(RecognizerConfig, enableTokenTimestamps) == 84);
static_assert(offsetof(RecognizerConfig, enableSegmentTimestamps) == 88);
static_assert(offsetof(RecognizerConfig, tokens) == 104);
static_assert(offsetof(RecognizerConfig, numThreads) == 112);
static_assert(offsetof(RecognizerConfig, debug) == 116);
static_assert(offsetof(RecognizerConfig, provider) == 120);
static_assert(offsetof(RecognizerConfig, decodingMethod) == 528);
static_assert(offsetof(RecognizerConfig, maxActivePaths) == 536);

// SherpaOnnxOfflineRecognizerResult: only the text and the JSON are read.
struct RecognizerResult {
  const char* text;
  std::byte beforeJson[32];
  const char* json;
};
static_assert(offsetof(RecognizerResult, json) == 40);

// SherpaOnnxVadModelConfig with its Silero sub-record first.
struct VadConfig {
  const char* sileroModel;
  float sileroThreshold;
  float sileroMinSilenceDuration;
  float sileroMinSpeechDuration;
  int32_t sileroWindowSize;
  float sileroMaxSpeechDuration;
  int32_t sileroEnd;  // the sub-record's padding to pointer alignment
  int32_t sampleRate;
  int32_t numThreads;
  const char* provider;
  int32_t debug;
  std::byte tail[512];
};
static_assert(offsetof(VadConfig, sileroMaxSpeechDuration) == 24);
static_assert(offsetof(VadConfig, sampleRate) == 32);
static_assert(offsetof(VadConfig, provider) == 40);
static_assert(offsetof(VadConfig, debug) == 48);

struct Recognizer;
struct Stream;
struct Detector;

// The functions, or every pointer null when the library cannot be loaded.
struct Api {
  const char* (*GetVersionStr)();
  const Recognizer* (*CreateOfflineRecognizer)(const RecognizerConfig*);
  void (*DestroyOfflineRecognizer)(const Recognizer*);
  const Stream* (*CreateOfflineStream)(const Recognizer*);
  void (*DestroyOfflineStream)(const Stream*);
  void (*AcceptWaveformOffline)(const Stream*, int32_t, const float*, int32_t);
  void (*DecodeOfflineStream)(const Recognizer*, const Stream*);
  const RecognizerResult* (*GetOfflineStreamResult)(const Stream*);
  void (*DestroyOfflineRecognizerResult)(const RecognizerResult*);
  const Detector* (*CreateVoiceActivityDetector)(const VadConfig*, float);
  void (*DestroyVoiceActivityDetector)(const Detector*);
  void (*VoiceActivityDetectorAcceptWaveform)(const Detector*, const float*, int32_t);
  int32_t (*VoiceActivityDetectorDetected)(const Detector*);
  void (*VoiceActivityDetectorReset)(const Detector*);
  void (*VoiceActivityDetectorFlush)(const Detector*);

  bool Loaded() const { return GetVersionStr != nullptr; }
};

// Loaded once per process; later calls answer the same table.
DYBYS_EXPORT const Api& Load();

// While one lives anywhere in the process, standard error goes to /dev/null: sherpa-onnx and
// onnxruntime print there with no way to turn it off, and callers must not see it.
class DYBYS_EXPORT QuietStderr {
 public:
  QuietStderr();
  ~QuietStderr();
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;
};

}  // namespace dybys::sherpa
