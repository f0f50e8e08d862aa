/*
 * Drives one dictation at a time. toggleDictation checks the worker, the models and the
 * microphone, commits any composition and confirms the frontmost program; then startSession
 * anchors the caret and opens the microphone. A second toggle, or the time limit, calls
 * finishDictation, which rechecks the insertion point and hands the recording to the backend;
 * completeDictation ends the session, checks again, and insertTranscript converts and inserts the
 * text. session_ and pendingStart_ hold the running state, and each deferred callback holds a
 * weak_ptr to lifetime_ so it does nothing once the controller is gone.
 */
#include "DictationControl/DictationControl.h"

#include <time.h>

#include <utility>

#include "Candidates/DesktopCandidates.h"
#include "Controller/ClientTables.h"
#include "DictationControl/DictationTranscript.h"
#include "Settings/DictationCopy.h"
#include "tumarly_text/Utf.h"

namespace tumarly {
namespace {

std::string pressAgainText() {
  return DictationCopy::text<std::string>("Press the shortcut again to record.",
                                          "再次按快捷键开始录音。",
                                          "Жазуды бастау үшін пернені қайта басыңыз.");
}

std::string transcribingText() {
  return DictationCopy::text<std::string>("Transcribing locally…", "正在本机识别…",
                                          "Жергілікті тану жүріп жатыр…");
}

// Used when the environment gives no uptime: seconds from an unspecified start that wall-clock
// changes do not affect, so only the difference between two readings means anything.
double monotonicSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The client's name as the focused program must report it: a Chromium client's own name
// is replaced by the one its browser gives.
std::optional<std::string> expectedFrontmost(const std::optional<std::string>& client) {
  // No identifier means no expected name, which toggleDictation treats as a moved target.
  if (!client) return std::nullopt;
  const auto& chromium = chromiumInputClients();
  if (const auto found = chromium.find(*client); found != chromium.end()) return found->second;
  return client;
}

// Both microphone errors share one event, as do the two speech errors; recognitionFailed falls
// through to the return after the switch.
DictationEvent eventFor(DictationError error) {
  switch (error) {
    case DictationError::modelsMissing:
      return DictationEvent::modelMissing;
    case DictationError::microphoneUnavailable:
    case DictationError::microphoneDenied:
      return DictationEvent::microphoneUnavailable;
    case DictationError::noSpeech:
    case DictationError::incompleteSpeech:
      return DictationEvent::noSpeech;
    case DictationError::caretChanged:
      return DictationEvent::targetChanged;
    case DictationError::recognitionFailed:
      break;
  }
  return DictationEvent::recognitionFailed;
}

}  // namespace

DictationControl::DictationControl(DictationHost& host, Environment environment)
    : host_(host),
      environment_(std::move(environment)),
      log_(environment_.logSubsystem, "Dictation") {}

DictationControl::~DictationControl() {
  // The session stops itself (microphone, worker); the panel goes with its content.
  session_.reset();
  if (panel_) {
    panel_->resetContent();
    panel_->orderOut();
  }
}

// Preferences are loaded afresh on each call; without a defaults source a default-constructed
// snapshot is loaded instead.
Preferences DictationControl::freshPreferences() const {
  if (environment_.defaults == nullptr) return Preferences::load(platform::DefaultsSnapshot());
  return Preferences::load(*environment_.defaults);
}

const platform::InputClient* DictationControl::focusedClient() const {
  return host_.activeClient();
}

// Does nothing when no recorder is configured; stoppedAt carries the recording's stop time for
// events that have one.
void DictationControl::record(DictationEvent event, std::optional<double> stoppedAt) const {
  if (environment_.recordEvent) environment_.recordEvent(event, stoppedAt);
}

// The panel is made once, on first use: if makePanel is missing or gives null, later calls return
// null and never try again.
DictationStatusView* DictationControl::dictationPanel() {
  if (!panelAsked_) {
    panelAsked_ = true;
    if (environment_.makePanel) panel_ = environment_.makePanel();
  }
  return panel_.get();
}

void DictationControl::showBriefly(const std::string& text, std::string_view symbol,
                                   AppearanceMode appearance) {
  DictationStatusView* panel = dictationPanel();
  // With no panel, messages are silently dropped.
  if (panel == nullptr) return;
  panel->setAppearance(appearance);
  panel->showBriefly(text, symbol);
}

bool DictationControl::workerPresent() const {
  return environment_.backend != nullptr && environment_.backend->worker().has_value();
}

// True both while a start waits for the client's text refresh and while a session exists.
bool DictationControl::running() const { return session_ != nullptr || pendingStart_ != nullptr; }

void DictationControl::toggleDictation(platform::InputClient& client) {
  // 1. The shortcut again while recording ends the recording.
  if (session_) {
    // session_ is only ever set with audio open, and stopRecording takes the audio away, so a
    // toggle while checking or recognising is ignored.
    if (session_->audio) finishDictation(*session_);
    return;
  }
  // A start already waiting for its text refresh absorbs repeated toggles.
  if (pendingStart_) return;
  // A configured backend is assumed here; it is dereferenced without a check.
  DictationBackend& backend = *environment_.backend;
  Preferences preferences = freshPreferences();
  // 2. The worker program.
  std::optional<std::filesystem::path> worker = backend.worker();
  // A missing worker and missing models both report modelsMissing.
  if (!worker) return showDictationError(DictationError::modelsMissing);
  // 3. The speech models.
  std::optional<std::filesystem::path> models = backend.modelDirectory(preferences.dictationModels);
  if (!models) return showDictationError(DictationError::modelsMissing);
  // 4. The microphone, asked for once.
  switch (backend.microphoneAccess()) {
    case MicrophoneAccess::notDetermined:
      // The callback only reports the answer and never starts recording, so after granting access
      // the user presses the shortcut again.
      backend.requestMicrophoneAccess([this, alive = std::weak_ptr<int>(lifetime_),
                                       appearance = preferences.appearance](bool granted) {
        if (alive.expired()) return;
        if (granted) {
          showBriefly(pressAgainText(), dictation_symbol::waveform, appearance);
          return;
        }
        record(DictationEvent::microphoneUnavailable);
        showBriefly(message(DictationError::microphoneDenied), dictation_symbol::exclamation,
                    appearance);
      });
      return;
    case MicrophoneAccess::denied:
    case MicrophoneAccess::restricted:
      record(DictationEvent::microphoneUnavailable);
      showBriefly(message(DictationError::microphoneDenied), dictation_symbol::exclamation,
                  preferences.appearance);
      return;
    case MicrophoneAccess::authorized:
      break;
  }
  // 5. What is being typed is committed first.
  const bool committed = host_.commitComposition(client);
  // 6. The identifiers first; the anchor once the client has told its text afresh.
  const std::optional<std::string> expected = expectedFrontmost(client.bundleIdentifier());
  // The environment's frontmost program is preferred; otherwise the host's active client stands in
  // for it.
  const std::optional<std::string> frontmost =
      environment_.frontmostApplication
          ? environment_.frontmostApplication()
          : (focusedClient() ? focusedClient()->bundleIdentifier() : std::nullopt);
  // A missing identifier on either side, or a mismatch such as a browser client whose browser is
  // not frontmost, counts as a moved caret.
  if (!expected || !frontmost || *frontmost != *expected) {
    return showDictationError(DictationError::caretChanged);
  }
  // Right after a commit the client's text must be asked for afresh; otherwise a copy known
  // to be current will do, and the microphone opens at once.
  if (!committed && client.textKnownCurrent()) {
    return startSession(client, std::move(*worker), std::move(*models), std::move(preferences));
  }
  // pendingStart_ is a token: cancelDictation resets it, which expires the weak copy in the
  // callback, so a cancelled start never opens the microphone. The client is captured by reference
  // and must outlive the refresh.
  pendingStart_ = std::make_shared<int>(0);
  client.refreshText([this, &client, alive = std::weak_ptr<int>(lifetime_),
                      start = std::weak_ptr<int>(pendingStart_), worker = std::move(*worker),
                      models = std::move(*models),
                      preferences = std::move(preferences)](bool current) mutable {
    if (alive.expired() || start.expired()) return;
    // Cleared before starting, so running() passes from the pending state to the session.
    pendingStart_.reset();
    // A refresh that could not confirm current text counts as a moved caret.
    if (!current) return showDictationError(DictationError::caretChanged);
    startSession(client, std::move(worker), std::move(models), std::move(preferences));
  });
}

void DictationControl::startSession(platform::InputClient& client, std::filesystem::path worker,
                                    std::filesystem::path models, Preferences preferences) {
  // 6. (the anchor)
  std::optional<DictationAnchor> anchor = DictationAnchor::take(client);
  // The refresh may have taken time, so the client must still be the focused one as well as give
  // an anchor.
  if (!anchor || focusedClient() != &client) {
    return showDictationError(DictationError::caretChanged);
  }
  // 7. The session, at the anchor.
  auto session = std::make_shared<DictationSession>(client, std::move(worker), std::move(models),
                                                    std::move(preferences), std::move(*anchor),
                                                    focusedClient());
  // 8. Open the microphone.
  session->audio = environment_.backend->startRecording();
  // A session whose audio failed to open never becomes session_, so no time limit or recording
  // panel is set up for it.
  if (!session->audio) {
    log_.error("Could not start microphone");
    record(DictationEvent::microphoneUnavailable);
    showBriefly(message(DictationError::microphoneUnavailable), dictation_symbol::exclamation,
                session->preferences.appearance);
    return;
  }
  // 9. (10. The focus watch is the controller's deactivation: focusLost().)
  session_ = session;
  // 11. A recording ends at its time limit.
  session->limitArmed = true;
  // Without a scheduler a recording runs until it is toggled off or cancelled.
  if (environment_.scheduler != nullptr) {
    environment_.scheduler->post(
        std::chrono::duration_cast<std::chrono::milliseconds>(kDictationRecordingLimit),
        [this, alive = std::weak_ptr<int>(lifetime_), weak = std::weak_ptr(session)] {
          const auto s = weak.lock();
          if (alive.expired() || !s || s != session_ || !s->limitArmed) return;
          finishDictation(*s);
        });
  }
  // 12. Show that it is recording.
  if (DictationStatusView* panel = dictationPanel()) {
    panel->setAppearance(session->preferences.appearance);
    panel->showRecording(session->preferences.dictationShortcut.title(),
                         [weak = std::weak_ptr(session)]() -> float {
                           const auto s = weak.lock();
                           return s && s->audio ? s->audio->level() : 0.0f;
                         });
  }
}

void DictationControl::checkInsertion(const std::shared_ptr<DictationSession>& session,
                                      std::function<void(bool)> then) {
  // Reports insertable only if the refresh found the text current and canInsert passes with
  // freshly loaded preferences and the current focus; the continuation is never called once the
  // controller or the session is gone.
  session->client.refreshText([this, alive = std::weak_ptr<int>(lifetime_),
                               weak = std::weak_ptr(session),
                               then = std::move(then)](bool current) {
    const auto s = weak.lock();
    if (alive.expired() || !s) return;
    then(current && s->canInsert(freshPreferences(), focusedClient()));
  });
}

void DictationControl::finishDictation(DictationSession& current) {
  // Ignores calls for a session that is no longer current, such as a limit timer after a toggle.
  if (&current != session_.get()) return;
  const std::shared_ptr<DictationSession> session = session_;
  // 1. Stop the microphone.
  std::unique_ptr<DictationRecording> recording = session->stopRecording();
  // No recording means this session was already stopped, so a second finish ends here.
  if (!recording) return;
  // 2. Check that the text can still go where it was asked for.
  const double stoppedAt = environment_.uptime ? environment_.uptime() : monotonicSeconds();
  session->captured = std::move(recording);
  checkInsertion(session, [this, session, stoppedAt](bool insertable) {
    // Cancelled or replaced while the text refreshed: the recording is dropped.
    if (session != session_) return;
    // 3. The insertion point moved: nothing is recognised.
    if (!insertable) {
      log_.info("Recording stopped after the insertion point changed");
      // Cancelling first hides the recording panel before the error message is shown.
      cancelDictation();
      return showDictationError(DictationError::caretChanged);
    }
    // 4. Recognise the recording.
    if (DictationStatusView* panel = dictationPanel()) {
      panel->setAppearance(session->preferences.appearance);
      panel->showMessage(transcribingText(), dictation_symbol::waveform, true);
    }
    // Punctuation stays unset unless the preference enables it.
    DictationBackend::Request request{session->worker, session->models, std::nullopt};
    if (session->preferences.dictationPunctuation)
      request.punctuation = environment_.backend->punctuationDirectory();
    // The recording is moved into the backend; the handle is kept so stop() can cancel
    // recognition.
    session->recognition = environment_.backend->recognize(
        std::move(session->captured), request,
        [this, alive = std::weak_ptr<int>(lifetime_), weak = std::weak_ptr(session),
         stoppedAt](DictationOutcome outcome) {
          const auto s = weak.lock();
          if (alive.expired() || !s || s != session_) return;
          completeDictation(*s, std::move(outcome), stoppedAt);
        });
  });
}

void DictationControl::completeDictation(DictationSession& current, DictationOutcome outcome,
                                         double stoppedAt) {
  if (&current != session_.get()) return;
  const std::shared_ptr<DictationSession> session = session_;
  // 1. The session is over whatever the outcome.
  cancelDictation();
  checkInsertion(session,
                 [this, session, stoppedAt, outcome = std::move(outcome)](bool insertable) {
                   // 2. The insertion point moved while recognising.
                   if (!insertable || host_.changingText()) {
                     log_.info("Recognition finished after the insertion point changed");
                     return showDictationError(DictationError::caretChanged);
                   }
                   // 3. Recognition failed.
                   if (const auto* error = std::get_if<DictationError>(&outcome.value)) {
                     log_.info("Dictation recognition or audio validation failed");
                     return showDictationError(*error);
                   }
                   if (std::holds_alternative<DictationOutcome::OtherFailure>(outcome.value)) {
                     log_.info("Dictation recognition or audio validation failed");
                     return showDictationError(DictationError::recognitionFailed);
                   }
                   // 4.-5. Insert the transcript.
                   insertTranscript(session, std::get<std::string>(outcome.value), stoppedAt);
                 });
}

void DictationControl::insertTranscript(const std::shared_ptr<DictationSession>& session,
                                        const std::string& transcript, double stoppedAt) {
  // 4. The transcript in the output script.
  const Script output = script(session->preferences.dictationOutput, session->preferences.script);
  DesktopCandidates* service = host_.candidateService();
  std::optional<std::u16string> text;
  // Without a candidate service, a preview, or an entry for the output script, text stays empty
  // and the dictation fails as recognitionFailed.
  if (service != nullptr) {
    if (const auto preview = dictation_transcript::voicePreview(*service, transcript)) {
      if (const auto found = preview->find(output); found != preview->end())
        text = text_core::Utf8ToUtf16(found->second);
    }
  }
  // canInsert is checked once more, since building the preview may have taken time.
  if (!text || text->empty() || !session->canInsert(freshPreferences(), focusedClient())) {
    return showDictationError(DictationError::recognitionFailed);
  }
  // 5. Insert it where dictation began.
  host_.insert(session->client, *text);
  record(DictationEvent::dictationInserted, stoppedAt);
  log_.info("Sent " + std::to_string(text->size()) + " UTF-16 units to the original input client");
}

void DictationControl::cancelDictation() {
  // Resetting the token expires the weak copy held by a waiting refresh callback.
  pendingStart_.reset();
  if (session_) {
    // session_ is moved out before stop(), so running() and the stale-session checks already see
    // no session.
    const std::shared_ptr<DictationSession> session = std::move(session_);
    session->stop();
  }
  if (panel_) {
    panel_->resetContent();
    panel_->orderOut();
  }
}

void DictationControl::cancelByEscape() {
  record(DictationEvent::dictationCancelled);
  cancelDictation();
}

void DictationControl::focusLost() {
  // Only a running or pending dictation records targetChanged; the panel is hidden in every case,
  // which also clears an error still on screen.
  if (running()) record(DictationEvent::targetChanged);
  cancelDictation();
}

void DictationControl::showDictationError(DictationError error) {
  record(eventFor(error));
  // Appearance comes from fresh preferences, since there may be no session to take it from.
  showBriefly(message(error), dictation_symbol::exclamation, freshPreferences().appearance);
}

}  // namespace tumarly
