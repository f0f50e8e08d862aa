/*
 * Runs one dictation: it reads samples from standard input, creates a gated speech session from
 * the model folder, decodes each planned part and writes the joined transcript to the output
 * descriptor. Every result is a speech library status, and that status becomes the exit status.
 * The recording, the transcript and the louder retry copy are held under WipeOnExit guards. Each
 * part rearms the watchdog before it is decoded. A part whose text holds a repeated-word run gets
 * one louder retry, and the retry's outcome decides that part.
 */
#include "DictationWorker.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "DictationLog.h"
#include "PartPlanner.h"
#include "SessionConfiguration.h"
#include "StandardStreams.h"
#include "Transcript.h"
#include "Watchdog.h"
#include "Wipe.h"

namespace dictation {
namespace {

// The worker's exit statuses are the speech library's status numbers.
constexpr int kOk = DYBYS_OK;
constexpr int kInvalidArgument = DYBYS_INVALID_ARGUMENT;
constexpr int kEngineUnavailable = DYBYS_ENGINE_UNAVAILABLE;
constexpr int kNoSpeech = DYBYS_NO_SPEECH;
constexpr int kInternalFailure = DYBYS_INTERNAL_FAILURE;
constexpr int kGateUndetermined = DYBYS_GATE_UNDETERMINED;

// A retry amplifies the part towards this peak, by at most kMaxRetryGain.
constexpr float kRetryPeak = 0.95f;
constexpr float kMaxRetryGain = 2.0f;

// Recognises the part again, louder, after its text held a repeated-word run; 0 with a usable
// text without such a run in `holder`.
int Retry(Dybys* session, std::span<const float> part, ResultHolder& holder) {
  float peak = 0.0f;
  for (const float x : part) peak = std::max(peak, std::fabs(x));
  // Silence cannot be amplified, and a part already at the target peak would gain nothing, so both
  // give undetermined without a retry.
  if (peak == 0.0f || peak >= kRetryPeak) return kGateUndetermined;

  // For example, a peak of 0.3 gives 0.95 / 0.3 ≈ 3.17, which is capped to 2.0; a peak of 0.6
  // gives about 1.58.
  const float gain = std::min(kRetryPeak / peak, kMaxRetryGain);
  std::vector<float> louder(part.begin(), part.end());
  const WipeOnExit wipeLouder(louder);
  for (float& x : louder) x *= gain;

  LogRetry();
  // The retry is a second recognition of up to 30 s: it gets a full watchdog period of its own.
  ArmWatchdog();
  // The retry's result replaces the one in holder. Any failure, including another repeated run,
  // ends as undetermined, so a part is never retried twice.
  if (Decode(session, louder.data(), louder.size(), holder) != kOk ||
      !HasUsableSpeech(session, holder) || HasRepeatedWordRun(holder->text)) {
    return kGateUndetermined;
  }
  return kOk;
}

}  // namespace

int TranscribeParts(Dybys* session, std::span<const float> samples, const std::vector<Part>& parts,
                    std::string& transcript) {
  bool continuing = false;
  for (const Part& part : parts) {
    ArmWatchdog();
    const std::span<const float> view = samples.subspan(
        static_cast<std::size_t>(part.start), static_cast<std::size_t>(part.end - part.start));
    ResultHolder result;
    const int status = Decode(session, view.data(), view.size(), result);
    // A silent part clears continuing, so the next part is not joined onto text from before the
    // gap.
    if (status == kNoSpeech) {
      continuing = false;
      continue;
    }
    if (status != kOk) return status;
    if (!HasUsableSpeech(session, result)) return kGateUndetermined;
    if (HasRepeatedWordRun(result->text)) {
      if (const int retried = Retry(session, view, result); retried != kOk) return retried;
    }
    // A part is joined only when the planner marked it and the part before it produced text.
    if (!AppendTranscript(transcript, result->text, part.joined && continuing)) {
      return kGateUndetermined;
    }
    continuing = true;
  }
  return kOk;
}

int RunWorker(std::string_view modelFolder, int output) {
  Recording recording = ReadRecording(STDIN_FILENO);
  const WipeOnExit wipeRecording(recording.samples);
  if (recording.outcome != ReadOutcome::recording) return kInvalidArgument;
  if (recording.samples.empty()) return kNoSpeech;

  const SessionFiles files = FilesIn(modelFolder);
  const DybysConfig config = SessionConfig(files);
  const DybysGateConfig gate = GateConfig(files);
  Dybys* created = nullptr;
  const int status = dybys_create_gated(&config, &gate, &created);
  const SessionHolder session(created);
  if (status != kOk) return status;
  // A success status that still leaves no session is reported as engine unavailable.
  if (!session) return kEngineUnavailable;

  std::string transcript;
  const WipeOnExit wipeTranscript(transcript);
  if (const int stopped = TranscribeParts(session.get(), recording.samples,
                                          PlanParts(recording.samples), transcript);
      stopped != kOk) {
    return stopped;
  }
  // When every part was silent the transcript stays empty, and that is reported as no speech.
  if (transcript.empty()) return kNoSpeech;
  return WriteAll(output, transcript) ? kOk : kInternalFailure;
}

}  // namespace dictation
