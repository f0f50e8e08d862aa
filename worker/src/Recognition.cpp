/*
 * Runs one utterance through the gated session and decides whether its result holds speech; Decode
 * returns the first nonzero status of begin, push and finish.
 */
#include "Recognition.h"

#include "Limits.h"

int Decode(Dybys* session, const float* samples, std::uint64_t count, ResultHolder& holder) {
  if (const int status = dybys_begin(session); status != 0) return status;
  if (const int status =
          dybys_push(session, samples, count, dictation::kSampleRate, dictation::kChannels);
      status != 0) {
    return status;
  }
  DybysResult* result = nullptr;
  const int status = dybys_finish(session, &result);
  // Reset runs whatever finish returned, so a failed finish still drops the previous result rather
  // than leaving it in the holder.
  holder.reset(result);
  return status;
}

bool HasUsableSpeech(Dybys* session, const ResultHolder& holder) {
  return holder && holder->text != nullptr && holder->text[0] != '\0' &&
         dybys_speech_presence(session) == 1 && dybys_asr_invoked(session);
}
