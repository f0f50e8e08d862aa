#pragma once

#include <string_view>

#include "platform/input/InputClient.h"

namespace tumarly {

class DesktopCandidates;

// What an input controller lends the dictation of its session.
class DictationHost {
 public:
  virtual ~DictationHost() = default;

  // True while the controller itself changes the client's text.
  virtual bool changingText() const = 0;
  // Commits the composition into the client without learning (before recording starts);
  // whether there was one.
  virtual bool commitComposition(platform::InputClient& client) = 0;
  // Inserts text of the controller's own at the automatic range, with `editing` set.
  virtual void insert(platform::InputClient& client, std::u16string_view text) = 0;
  // The shared candidate service; none: nothing can be converted.
  virtual DesktopCandidates* candidateService() const = 0;
  // The client the session is focused on now; none after deactivation.
  virtual const platform::InputClient* activeClient() const = 0;
};

// The controller's dictation methods, as its key road and its focus changes call them. Made
// by the controller's environment; a controller without them never dictates.
class DictationHooks {
 public:
  virtual ~DictationHooks() = default;

  // The dictation worker program is there: the hot key means something.
  virtual bool workerPresent() const = 0;
  // A dictation exists (starting, recording or being recognised).
  virtual bool running() const = 0;
  // The hot key, pressed once (not a repeat).
  virtual void toggleDictation(platform::InputClient& client) = 0;
  // Stops everything and hides the panel (another key, secure input).
  virtual void cancelDictation() = 0;
  // Escape ended the dictation: counted, then cancelled.
  virtual void cancelByEscape() = 0;
  // The session lost focus: another field or program is active now.
  virtual void focusLost() = 0;
};

}  // namespace tumarly
