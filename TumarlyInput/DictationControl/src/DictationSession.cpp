/*
 * Holds one dictation's client, worker and model paths, the preferences and caret anchor taken at
 * start, the focused context, and its recording and recognition handles. stop() releases all of
 * them and runs again on destruction.
 */
#include "DictationControl/DictationSession.h"

#include <utility>

namespace tumarly {

DictationSession::DictationSession(platform::InputClient& c, std::filesystem::path w,
                                   std::filesystem::path m, Preferences p, DictationAnchor a,
                                   const platform::InputClient* focused)
    : client(c),
      worker(std::move(w)),
      models(std::move(m)),
      preferences(std::move(p)),
      anchor(std::move(a)),
      context(focused) {}

DictationSession::~DictationSession() { stop(); }

std::unique_ptr<DictationRecording> DictationSession::stopRecording() {
  // Disarming first makes a later limit callback ignore this session.
  limitArmed = false;
  std::unique_ptr<DictationRecording> recording = std::move(audio);
  // A second call finds audio already null and returns null.
  if (recording) recording->stop();
  return recording;
}

bool DictationSession::canInsert(const Preferences& fresh,
                                 const platform::InputClient* focused) const {
  // Secure input, another focused client, dictation turned off, or a changed script each refuse
  // before the anchor is retaken.
  if (client.secureInput()) return false;
  if (focused == nullptr || focused != context) return false;
  if (!fresh.dictationEnabled) return false;
  if (fresh.script != preferences.script) return false;
  return anchor.matches(client);
}

void DictationSession::stop() {
  stopRecording();
  captured.reset();
  // Recognition is only cancelled here; its handle stays in place.
  if (recognition) recognition->cancel();
}

}  // namespace tumarly
