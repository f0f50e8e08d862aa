// The dybys_ functions: check arguments, copy the records, call the session, catch all.
#include <chrono>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "BuildConstants.h"
#include "ModelFile.h"
#include "ModelPack.h"
#include "Session.h"
#include "SpeechGate.h"
#include "Text.h"
#include "Wipe.h"
#include "dybys.h"

namespace {

constexpr const char* kBanner = "Dybys Core 0.2.6 / ABI 1 (physical evaluation diagnostics)";
// These are inclusive bounds for threads and max_seconds. For example, 0 or 33 threads, or 31
// seconds, are refused.
constexpr int kMinThreads = 1;
constexpr int kMaxThreads = 32;
constexpr int kMinSeconds = 1;
constexpr int kMaxSeconds = 30;
constexpr std::size_t kModelIdMaxBytes = 200;

// The library's copy of a configuration whose own form is sound: every field present and in
// range, before any pack or file is looked at.
std::optional<dybys::Config> Checked(const DybysConfig* config) {
  // Every rejection here becomes DYBYS_INVALID_ARGUMENT in Create. That keeps it apart from
  // DYBYS_NOT_VERIFIED, which means a well-formed configuration named no approved pack or wrong
  // files.
  if (config == nullptr || config->version != dybys::kRecordVersion) return std::nullopt;
  if (config->model_path == nullptr || config->model_id == nullptr ||
      config->model_sha256 == nullptr || config->license == nullptr) {
    return std::nullopt;
  }
  if (config->threads < kMinThreads || config->threads > kMaxThreads) return std::nullopt;
  if (config->max_seconds < kMinSeconds || config->max_seconds > kMaxSeconds) return std::nullopt;
  if (config->engine != dybys::kEngineWhisper && config->engine != dybys::kEngineSherpa) {
    return std::nullopt;
  }
  const std::string_view id = config->model_id;
  // An id of 201 bytes, or one that is not valid UTF-8, is refused before it is compared with any
  // pack id.
  if (id.empty() || id.size() > kModelIdMaxBytes || !dybys::ValidUtf8(id)) return std::nullopt;
  const std::string_view license = config->license;
  if (license != "MIT" && license != "Apache-2.0") return std::nullopt;

  dybys::Config copy;
  copy.engine = config->engine;
  copy.modelPath = config->model_path;
  copy.modelId = config->model_id;
  copy.modelSha256 = config->model_sha256;
  copy.license = config->license;
  copy.threads = config->threads;
  copy.maxSeconds = config->max_seconds;
  // Whisper configurations ignore the three extra fields. Their copy keeps empty second and third
  // digests, which is what ApprovedPack compares against a whisper row.
  if (config->engine == dybys::kEngineSherpa) {
    if (config->second_path == nullptr || config->third_path == nullptr ||
        config->second_sha256 == nullptr || config->third_sha256 == nullptr) {
      return std::nullopt;
    }
    copy.secondPath = config->second_path;
    copy.thirdPath = config->third_path;
    copy.secondSha256 = config->second_sha256;
    copy.thirdSha256 = config->third_sha256;
  }
  return copy;
}

// The order is form check, then pack lookup by strings, then opening and hashing the files, and
// only then the engine. Looking up a pack first would dereference fields that Checked has not yet
// proven non-null.
DybysStatus Create(const DybysConfig* config, Dybys** out) {
  const std::optional<dybys::Config> checked = Checked(config);
  if (!checked) return DYBYS_INVALID_ARGUMENT;
  const dybys::ModelPack* pack = dybys::ApprovedPack(*checked);
  if (pack == nullptr) return DYBYS_NOT_VERIFIED;
  const std::optional<std::vector<dybys::ModelFile>> files = dybys::OpenVerified(*checked, *pack);
  if (!files) return DYBYS_NOT_VERIFIED;

  // The engine loads the descriptors that were checked, not the paths again.
  dybys::Config loading = *checked;
  // LoadPath names the open descriptor under /proc/self/fd. `files` therefore has to stay alive
  // through MakeEngine, and it closes those descriptors when Create returns.
  loading.modelPath = (*files)[0].LoadPath();
  if (checked->engine == dybys::kEngineSherpa) {
    loading.secondPath = (*files)[1].LoadPath();
    loading.thirdPath = (*files)[2].LoadPath();
  }
  std::unique_ptr<dybys::Engine> engine = dybys::MakeEngine(loading);
  if (!engine) return DYBYS_ENGINE_UNAVAILABLE;
  *out = dybys::WithEngine(*checked, std::move(engine));
  return DYBYS_OK;
}

// This checks only presence and the record version. GateBound then decides whether the values are
// the approved ones.
bool GateArgumentsPresent(const DybysGateConfig* gate) {
  return gate != nullptr && gate->version == dybys::kRecordVersion &&
         gate->vad_model_path != nullptr && gate->policy_id != nullptr &&
         gate->expected_sha256 != nullptr;
}

// The caller cannot choose other gate thresholds, because FlatGate always supplies the build's
// lower and upper bounds.
bool GateBound(const DybysGateConfig& gate) {
  return std::strcmp(gate.policy_id, dybys::kFlatGatePolicy) == 0 &&
         std::strcmp(gate.expected_sha256, dybys::kGateDigest) == 0;
}

dybys::SileroGateConfig FlatGate(const DybysGateConfig& gate) {
  return {gate.vad_model_path, dybys::kFlatGatePolicy, dybys::kGateDigest, dybys::kFlatGateLower,
          dybys::kFlatGateUpper};
}

}  // namespace

// This is a standalone gate with its own cancel flag, which starts false and is passed to every
// Assess call.
struct DybysGateProbe {
  std::unique_ptr<dybys::SpeechGate> gate;
  std::atomic<bool> cancel{false};
};

extern "C" {

const char* dybys_version(void) { return kBanner; }

// *out is cleared first, so any failure, including an exception, leaves the caller holding null
// rather than a stale handle.
DybysStatus dybys_create(const DybysConfig* config, Dybys** out) {
  if (out == nullptr) return DYBYS_INVALID_ARGUMENT;
  *out = nullptr;
  try {
    return Create(config, out);
  } catch (...) {
    *out = nullptr;
    // Any exception becomes DYBYS_NOT_VERIFIED, including the runtime_error MakeEngine raises when
    // an engine refuses its model.
    return DYBYS_NOT_VERIFIED;
  }
}

DybysStatus dybys_create_gated(const DybysConfig* config, const DybysGateConfig* gate,
                               Dybys** out) {
  if (out == nullptr) return DYBYS_INVALID_ARGUMENT;
  *out = nullptr;
  // A null config is rejected here, but the rest of its form is only checked inside dybys_create,
  // after the gate model has been loaded.
  if (config == nullptr || !GateArgumentsPresent(gate)) return DYBYS_INVALID_ARGUMENT;
  if (!GateBound(*gate)) return DYBYS_NOT_VERIFIED;
  try {
    // The gate is built before the session, so a gate that cannot load answers undetermined
    // without any model file being hashed. The unique_ptr frees the gate if dybys_create then
    // fails.
    std::unique_ptr<dybys::SpeechGate> speechGate = dybys::CreateSileroSpeechGate(FlatGate(*gate));
    Dybys* session = nullptr;
    const DybysStatus status = dybys_create(config, &session);
    if (status != DYBYS_OK) return status;
    // Marking the session gated changes Finish in two ways: gate verdicts replace the silence
    // check, and any non-OK status yields an empty record and a closed session.
    session->gated = true;
    session->gate = std::move(speechGate);
    *out = session;
    return DYBYS_OK;
  } catch (...) {
    return DYBYS_GATE_UNDETERMINED;
  }
}

DybysStatus dybys_begin(Dybys* session) {
  if (session == nullptr) return DYBYS_INVALID_ARGUMENT;
  try {
    return dybys::Begin(*session);
  } catch (...) {
    return DYBYS_INTERNAL_FAILURE;
  }
}

DybysStatus dybys_push(Dybys* session, const float* samples, uint64_t count, int32_t sample_rate,
                       int32_t channels) {
  // Only 16 kHz mono is accepted. A count of 0 with null samples passes here, and Push returns OK
  // for it while the session is accepting.
  if (session == nullptr || (count > 0 && samples == nullptr) ||
      sample_rate != dybys::kSampleRate || channels != 1) {
    return DYBYS_INVALID_ARGUMENT;
  }
  try {
    return dybys::Push(*session, samples, count);
  } catch (...) {
    return DYBYS_INTERNAL_FAILURE;
  }
}

DybysStatus dybys_finish(Dybys* session, DybysResult** out) {
  // *out is cleared before the session is checked, so even a null session leaves the caller a null
  // result.
  if (out == nullptr) return DYBYS_INVALID_ARGUMENT;
  *out = nullptr;
  if (session == nullptr) return DYBYS_INVALID_ARGUMENT;
  try {
    return dybys::Finish(*session, out);
  } catch (...) {
    return DYBYS_INTERNAL_FAILURE;
  }
}

void dybys_result_free(DybysResult* result) {
  if (result == nullptr) return;
  // Deleting the storage wipes its texts first; only then are the record's own pointers wiped and
  // the record freed.
  delete static_cast<dybys::ResultStorage*>(result->storage);
  dybys::WipeBytes(result, sizeof *result);
  delete result;
}

void dybys_cancel(Dybys* session) {
  if (session == nullptr) return;
  try {
    dybys::Cancel(*session);
  } catch (...) {
  }
}

// ~Dybys wipes the buffered audio. No other call may still be running on the handle when it is
// deleted.
void dybys_destroy(Dybys* session) { delete session; }

// These accessors read atomics without the session lock, so they can be polled while a finish
// runs. A null handle reads as closed, not assessed, zero or false.
DybysState dybys_state(const Dybys* session) {
  return session ? session->state.load() : DYBYS_STATE_CLOSED;
}

DybysPresence dybys_speech_presence(const Dybys* session) {
  return session ? session->presence.load() : DYBYS_PRESENCE_NOT_ASSESSED;
}

double dybys_gate_elapsed_seconds(const Dybys* session) {
  return session ? session->gateSeconds.load() : 0.0;
}

double dybys_asr_elapsed_seconds(const Dybys* session) {
  return session ? session->engineSeconds.load() : 0.0;
}

bool dybys_asr_invoked(const Dybys* session) {
  return session ? session->engineInvoked.load() : false;
}

bool dybys_asr_text_produced(const Dybys* session) {
  return session ? session->engineProducedText.load() : false;
}

// This uses the same presence and binding checks as dybys_create_gated, but builds only a gate,
// with no engine or model pack.
DybysStatus dybys_gate_probe_create(const DybysGateConfig* config, DybysGateProbe** out) {
  if (out == nullptr) return DYBYS_INVALID_ARGUMENT;
  *out = nullptr;
  if (!GateArgumentsPresent(config)) return DYBYS_INVALID_ARGUMENT;
  if (!GateBound(*config)) return DYBYS_NOT_VERIFIED;
  try {
    auto probe = std::make_unique<DybysGateProbe>();
    probe->gate = dybys::CreateSileroSpeechGate(FlatGate(*config));
    *out = probe.release();
    return DYBYS_OK;
  } catch (...) {
    return DYBYS_GATE_UNDETERMINED;
  }
}

DybysStatus dybys_gate_probe_assess(DybysGateProbe* probe, const float* samples, uint64_t count,
                                    int32_t* presence, double* seconds) {
  // presence is set before any check so that it reads undetermined on every early return. seconds
  // is required because even failures report elapsed time.
  if (presence != nullptr) *presence = DYBYS_PRESENCE_UNDETERMINED;
  if (seconds == nullptr) return DYBYS_INVALID_ARGUMENT;
  *seconds = 0.0;
  // kGateMaxSamples caps one assessment, which takes the whole clip in a single call.
  if (probe == nullptr || presence == nullptr || count > dybys::kGateMaxSamples ||
      (count > 0 && samples == nullptr)) {
    return DYBYS_INVALID_ARGUMENT;
  }
  const auto start = std::chrono::steady_clock::now();
  auto elapsed = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  std::vector<float> copy;
  try {
    // The gate sees a copy of the caller's samples. That copy is wiped on every exit, including
    // the rejection of a non-finite sample or one beyond ±1.
    copy.assign(samples, samples + count);
    for (float x : copy) {
      if (!std::isfinite(x) || std::fabs(x) > 1.0f) {
        dybys::Clear(copy);
        return DYBYS_INVALID_ARGUMENT;
      }
    }
    const dybys::GateVerdict verdict = probe->gate->Assess(copy, probe->cancel);
    dybys::Clear(copy);
    *seconds = elapsed();
    // Presence follows the verdict: speech gives OK, no-speech gives DYBYS_NO_SPEECH, and any
    // other code gives undetermined.
    switch (verdict.code) {
      case dybys::kGateSpeech:
        *presence = DYBYS_PRESENCE_PRESENT;
        return DYBYS_OK;
      case dybys::kGateNoSpeech:
        *presence = DYBYS_PRESENCE_ABSENT;
        return DYBYS_NO_SPEECH;
      default:
        *presence = DYBYS_PRESENCE_UNDETERMINED;
        return DYBYS_GATE_UNDETERMINED;
    }
  } catch (...) {
    // An allocation failure or gate exception still reports elapsed time and an undetermined
    // presence.
    dybys::Clear(copy);
    *presence = DYBYS_PRESENCE_UNDETERMINED;
    *seconds = elapsed();
    return DYBYS_GATE_UNDETERMINED;
  }
}

void dybys_gate_probe_destroy(DybysGateProbe* probe) { delete probe; }

}  // extern "C"
