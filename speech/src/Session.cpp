/*
 * Runs one utterance per Begin, Push and Finish cycle on a session. Begin resets the flags and
 * timings, and Push appends range-checked samples into a buffer reserved for the whole utterance.
 * Finish runs the gate or silence check, the engine and the text check, then builds the caller's
 * record. Each of these calls tries the session mutex and answers DYBYS_BUSY rather than waiting.
 * Cancel sets the atomic flag first and closes the session only when the lock is free.
 */
#include "Session.h"

#include <chrono>
#include <cmath>
#include <new>
#include <stdexcept>

#include "Text.h"
#include "Wipe.h"

Dybys::~Dybys() { dybys::Clear(audio); }

namespace dybys {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Rejects NaN and infinities as well as magnitudes above 1; exactly ±1.0 passes.
bool InRange(float sample) { return std::isfinite(sample) && std::fabs(sample) <= 1.0f; }

// Ends the utterance without a record.
void Close(Dybys& session) {
  Clear(session.audio);
  session.state.store(DYBYS_STATE_CLOSED);
}

DybysResult* Record(const Dybys& session, std::unique_ptr<ResultStorage> storage,
                    DybysStatus status, Clock::time_point start) {
  // The session's id, digest and licence are copied into the storage, so the record's pointers
  // outlive the session.
  storage->runtime = session.engine ? session.engine->Runtime() : "";
  storage->modelId = session.config.modelId;
  storage->modelSha256 = session.config.modelSha256;
  storage->license = session.config.license;
  storage->views.reserve(storage->segments.size());
  for (const Segment& segment : storage->segments) {
    storage->views.push_back(
        {segment.text.c_str(), segment.t0, segment.t1, segment.noSpeechProbability});
  }
  // Every pointer in the record points into `storage`, which the record owns through its storage
  // field until dybys_result_free.
  auto* result = new DybysResult{};
  result->version = kRecordVersion;
  result->status = status;
  result->raw_text = storage->rawText.c_str();
  result->text = storage->text.c_str();
  result->language = "kk";
  result->runtime = storage->runtime.c_str();
  result->model_id = storage->modelId.c_str();
  result->model_sha256 = storage->modelSha256.c_str();
  result->license = storage->license.c_str();
  result->segments = storage->views.empty() ? nullptr : storage->views.data();
  result->segment_count = storage->views.size();
  result->seconds = SecondsSince(start);
  result->no_speech = status == DYBYS_NO_SPEECH ? 1 : 0;
  result->reserved = 1;
  result->storage = storage.release();
  return result;
}

// The gate, the engine and the text check of a finish: the status, with the texts moved into
// `storage`. Answers DYBYS_CANCELLED when a cancel arrived while the gate or the engine ran.
DybysStatus Recognise(Dybys& session, std::unique_ptr<ResultStorage>& storage) {
  if (session.gated) {
    const Clock::time_point gateStart = Clock::now();
    GateVerdict verdict;
    try {
      // A missing gate, or one that throws, leaves a default GateVerdict. Any code other than
      // speech or no-speech ends the finish as undetermined.
      if (session.gate) verdict = session.gate->Assess(session.audio, session.cancel);
    } catch (...) {
      verdict = GateVerdict{};
    }
    session.gateSeconds.store(SecondsSince(gateStart));
    session.presence.store(verdict.code == kGateSpeech     ? DYBYS_PRESENCE_PRESENT
                           : verdict.code == kGateNoSpeech ? DYBYS_PRESENCE_ABSENT
                                                           : DYBYS_PRESENCE_UNDETERMINED);
    // Cancel is checked only after presence is stored, so dybys_speech_presence still reports what
    // the gate saw.
    if (session.cancel.load()) return DYBYS_CANCELLED;
    if (verdict.code == kGateNoSpeech) return DYBYS_NO_SPEECH;
    if (verdict.code != kGateSpeech) return DYBYS_GATE_UNDETERMINED;
  } else if (session.silence.IsProvenSilence(session.audio)) {
    return DYBYS_NO_SPEECH;
  }

  // Only a handle made through the namespace can lack an engine.
  if (!session.engine) throw std::runtime_error("Model unavailable");
  session.engineInvoked.store(true);
  const Clock::time_point engineStart = Clock::now();
  Transcript transcript = session.engine->Transcribe(session.audio, session.cancel);
  // These diagnostics are stored before the cancel check, so they show the engine run even when
  // the finish is then cancelled.
  session.engineProducedText.store(!transcript.text.empty());
  session.engineSeconds.store(SecondsSince(engineStart));
  storage->rawText = std::move(transcript.text);
  storage->segments = std::move(transcript.segments);
  // The moved-from strings are wiped as well, since a moved-from string can still hold its
  // characters.
  Wipe(transcript.text);
  for (Segment& segment : transcript.segments) Wipe(segment.text);
  if (session.cancel.load()) return DYBYS_CANCELLED;

  // In a gated session every text failure, including an empty text after a speech verdict, becomes
  // undetermined.
  if (!Canonical(storage->rawText, storage->text)) {
    return session.gated ? DYBYS_GATE_UNDETERMINED : DYBYS_INVALID_TEXT;
  }
  if (storage->text.empty()) return session.gated ? DYBYS_GATE_UNDETERMINED : DYBYS_NO_SPEECH;
  return DYBYS_OK;
}

}  // namespace

ResultStorage::~ResultStorage() {
  Wipe(rawText);
  Wipe(text);
  for (Segment& segment : segments) Wipe(segment.text);
}

Dybys* WithEngine(const Config& config, std::unique_ptr<Engine> engine) {
  auto session = std::make_unique<Dybys>();
  session->config = config;
  session->engine = std::move(engine);
  return session.release();
}

Dybys* WithGatedEngine(const Config& config, std::unique_ptr<Engine> engine,
                       std::unique_ptr<SpeechGate> gate) {
  Dybys* session = WithEngine(config, std::move(engine));
  session->gated = true;
  session->gate = std::move(gate);
  return session;
}

DybysStatus Begin(Dybys& session) {
  // With try_to_lock, a second caller gets DYBYS_BUSY at once instead of blocking behind a long
  // finish.
  std::unique_lock<std::mutex> hold(session.lock, std::try_to_lock);
  if (!hold.owns_lock()) return DYBYS_BUSY;
  const int32_t state = session.state.load();
  if (state == DYBYS_STATE_ACCEPTING || state == DYBYS_STATE_PROCESSING) return DYBYS_BUSY;
  // Cleared first: a cancel that lands while the old audio is being wiped is meant for the
  // utterance being opened, and must survive this begin.
  session.cancel.store(false);
  Clear(session.audio);
  session.presence.store(DYBYS_PRESENCE_NOT_ASSESSED);
  session.gateSeconds.store(0.0);
  session.engineSeconds.store(0.0);
  session.engineInvoked.store(false);
  session.engineProducedText.store(false);
  session.state.store(DYBYS_STATE_ACCEPTING);
  return DYBYS_OK;
}

DybysStatus Push(Dybys& session, const float* samples, uint64_t count) {
  std::unique_lock<std::mutex> hold(session.lock, std::try_to_lock);
  if (!hold.owns_lock()) return DYBYS_BUSY;
  if (session.cancel.load()) return DYBYS_CANCELLED;
  if (session.state.load() != DYBYS_STATE_ACCEPTING) return DYBYS_INVALID_ARGUMENT;
  // The check is written as a subtraction so it cannot overflow. Every append passes it, so
  // audio.size() stays within MaxSamples.
  if (count > session.MaxSamples() - session.audio.size()) return DYBYS_INVALID_ARGUMENT;
  if (count == 0) return DYBYS_OK;
  // All samples are checked before any is stored, so a rejected push leaves the buffer unchanged.
  for (uint64_t i = 0; i < count; ++i) {
    if (!InRange(samples[i])) return DYBYS_INVALID_ARGUMENT;
  }
  try {
    // The whole utterance is reserved at once, so no partly wiped copy is left behind by a
    // growing buffer.
    if (session.audio.capacity() < session.MaxSamples()) {
      std::vector<float> grown;
      grown.reserve(session.MaxSamples());
      grown.assign(session.audio.begin(), session.audio.end());
      Clear(session.audio);
      session.audio.swap(grown);
    }
    session.audio.insert(session.audio.end(), samples, samples + count);
  } catch (const std::bad_alloc&) {
    Clear(session.audio);
    // Setting cancel makes a later Finish answer cancelled rather than run on partial audio.
    session.cancel.store(true);
    session.state.store(DYBYS_STATE_CLOSED);
    return DYBYS_INTERNAL_FAILURE;
  }
  return DYBYS_OK;
}

DybysStatus Finish(Dybys& session, DybysResult** out) {
  std::unique_lock<std::mutex> hold(session.lock, std::try_to_lock);
  if (!hold.owns_lock()) return DYBYS_BUSY;
  if (session.cancel.load()) {
    Close(session);
    return DYBYS_CANCELLED;
  }
  if (session.state.load() != DYBYS_STATE_ACCEPTING) return DYBYS_INVALID_ARGUMENT;
  try {
    // PROCESSING is what dybys_state reports while the gate and engine run under the held lock.
    session.state.store(DYBYS_STATE_PROCESSING);
    const Clock::time_point start = Clock::now();
    auto storage = std::make_unique<ResultStorage>();
    const DybysStatus status = Recognise(session, storage);
    if (status == DYBYS_CANCELLED) {
      Close(session);
      return DYBYS_CANCELLED;
    }
    // A gated failure swaps in a fresh, empty storage, so texts from a rejected run never reach
    // the caller; the old storage is wiped as it is destroyed.
    if (session.gated && status != DYBYS_OK) storage = std::make_unique<ResultStorage>();
    Clear(session.audio);
    DybysResult* result = Record(session, std::move(storage), status, start);
    // A gated failure closes the session. An ungated one completes even with NO_SPEECH or
    // INVALID_TEXT.
    session.state.store(session.gated && status != DYBYS_OK ? DYBYS_STATE_CLOSED
                                                            : DYBYS_STATE_COMPLETED);
    // Cancel could not take the lock during the finish, so only this flag carries it. The finished
    // record is freed and the call answers cancelled.
    if (session.cancel.load()) {
      dybys_result_free(result);
      session.state.store(DYBYS_STATE_CLOSED);
      return DYBYS_CANCELLED;
    }
    *out = result;
    return status;
  } catch (...) {
    // Any exception, including a session without an engine, closes the utterance. The cancel flag
    // then decides whether the call reads as cancelled or as a failure.
    Close(session);
    return session.cancel.load() ? DYBYS_CANCELLED : DYBYS_INTERNAL_FAILURE;
  }
}

void Cancel(Dybys& session) {
  // The flag is set before the lock attempt, so a Finish that holds the lock still sees it.
  session.cancel.store(true);
  std::unique_lock<std::mutex> hold(session.lock, std::try_to_lock);
  if (!hold.owns_lock()) return;
  Close(session);
}

}  // namespace dybys
