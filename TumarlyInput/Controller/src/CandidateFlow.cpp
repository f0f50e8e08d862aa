// Candidates, their display, the commit of a chosen one, and learning from verified commits.
#include <utility>

#include "Controller/ClientTables.h"
#include "ControllerState.h"
#include "tumarly_text/CharClass.h"
#include "tumarly_text/Utf.h"

namespace tumarly {
namespace {

// The start of the last user-perceived character of the text (a base and the marks after
// it): where the caret's line is asked for.
std::size_t lastCharacterStart(std::u16string_view text) {
  std::size_t index = text.size();
  while (index > 0) {
    std::size_t start = index - 1;
    char32_t scalar = text[start];
    if (text_core::IsLowSurrogate(scalar) && start > 0 &&
        text_core::IsHighSurrogate(text[start - 1])) {
      --start;
      scalar = text_core::ScalarOfSurrogates(text[start], scalar);
    }
    index = start;
    if (!text_core::IsCombiningMark(scalar)) break;
  }
  return index;
}

}  // namespace

bool TumarlyInputController::State::allowsLocalMetrics(const platform::InputClient& c) const {
  if (c.secureInput() || c.privateInput()) return false;
  const std::optional<std::string> name = c.bundleIdentifier();
  if (isDesktopTextInputBridge(name)) return c.freeFormInput();
  return (name && learningClients().contains(*name)) || usesChromiumComposition(name);
}

void TumarlyInputController::State::count(const platform::InputClient& c, TypingEvent event) const {
  if (environment.countEvent && allowsLocalMetrics(c)) {
    environment.countEvent(event, preferences.script);
  }
}

void TumarlyInputController::State::refreshCandidates(platform::InputClient& c) {
  // 1. Nothing to ask for without a composition or a candidate service.
  if (!composition || dictionary == nullptr) {
    hideCandidates();
    return;
  }
  // 2. Whether the list may learn: on as held and as stored now, and allowed by the client.
  const bool learning =
      preferences.localLearning && allowsLocalMetrics(c) && freshPreferences().localLearning;
  // 3. Ask the service for the composition's code.
  const std::string code = text_core::ScalarsToUtf8(composition->codes);
  std::optional<std::string> prefix;
  if (composition->directUnits) prefix = text_core::Utf16ToUtf8(composition->text);
  std::optional<DesktopCandidates::Suggestions> list =
      dictionary->suggest(code, preferences.script, learning,
                          prefix ? std::optional<std::string_view>(*prefix) : std::nullopt);
  // 4. No list, or an empty one: nothing to show.
  if (!list || list->words().empty()) {
    hideCandidates();
    return;
  }
  // 5. Keep the list; its first word is selected.
  suggestions = std::make_shared<const DesktopCandidates::Suggestions>(std::move(*list));
  suggestionRevision = dictionary->dictionaryRevision();
  selectedCandidateIndex = 0;
  navigatedCandidates = false;
  // 6. A newer list or a hide before the delay ends this display.
  if (panel() == nullptr) return;
  std::optional<std::string> browser;
  if (const auto name = c.bundleIdentifier()) {
    const auto& table = chromiumInputClients();
    if (const auto found = table.find(*name); found != table.end()) browser = found->second;
  }
  std::weak_ptr<State> weakState = weak_from_this();
  std::weak_ptr<const DesktopCandidates::Suggestions> weakList = suggestions;
  environment.scheduler->post(kCandidateDelay, [weakState, weakList, browser, t = ticket(c)] {
    const std::shared_ptr<State> state = weakState.lock();
    const SharedSuggestions list = weakList.lock();
    if (!state || !list) return;
    if (platform::InputClient* client = state->clientFor(t)) {
      state->presentCandidates(list, *client, browser);
    }
  });
}

void TumarlyInputController::State::presentCandidates(const SharedSuggestions& list,
                                                      platform::InputClient& c,
                                                      const std::optional<std::string>& browser) {
  // 1. Only the list on show, for a composition still marked in a field that is not secure.
  CandidateView* view = existingPanel();
  if (list != suggestions || view == nullptr || !composition || !composition->markedRange ||
      c.secureInput()) {
    return;
  }
  // 2. A browser must still be the frontmost application.
  if (browser) {
    const std::optional<std::string> frontmost =
        environment.frontmostApplication ? environment.frontmostApplication() : std::nullopt;
    if (frontmost != browser) return;
  }
  // 3. Chromium clients are not asked for their text.
  if (!matches(*composition, c, !browser)) return;
  // 4. Where the caret is, for a panel that follows it.
  std::optional<platform::Rect> caret;
  if (view->followsCaret()) {
    caret = c.lineRect(composition->markedRange->location + lastCharacterStart(composition->text));
  }
  // X input method clients report the caret as a point (ibus-x11 gives over-the-spot clients
  // a rectangle of height 0): it is the baseline of a line in the panel's font.
  if (caret && !(caret->height > 0)) {
    const double line = view->lineHeight(freshPreferences().candidateTypeface(preferences.script));
    caret->y -= line;
    caret->height = line;
  }
  // 5. What changed while the caret was asked for hides the panel.
  if (list != suggestions) return;
  if (!matches(*composition, c, false) ||
      (view->followsCaret() && (!caret || !(caret->height > 0)))) {
    hidePanel();
    return;
  }
  // 6. The words and their look, from the settings as stored now.
  const Preferences fresh = freshPreferences();
  CandidateLayout request;
  for (const std::string& word : list->words()) {
    request.words.push_back(text_core::Utf8ToUtf16(word).value_or(std::u16string()));
  }
  request.codes = text_core::ScalarsToUtf16(composition->codes);
  request.rtl = preferences.script == Script::arabic;
  request.typeface = fresh.candidateTypeface(preferences.script);
  request.appearance = fresh.appearance;
  // 7. Place the panel by the caret.
  bool placed = true;
  if (view->followsCaret()) {
    placed = false;
    const platform::Rect around = caret->grownBy(1);
    const std::vector<platform::Screen> screens =
        environment.screens ? environment.screens() : std::vector<platform::Screen>();
    for (const platform::Screen& screen : screens) {
      if (screen.frame.intersects(around)) {
        request.anchor = *caret;
        request.visible = screen.visibleFrame;
        placed = true;
        break;
      }
    }
  }
  // 8. A click commits only while this very list is on show.
  if (placed) {
    std::weak_ptr<State> weakState = weak_from_this();
    std::weak_ptr<const DesktopCandidates::Suggestions> weakList = list;
    request.onSelect = [weakState, weakList, t = ticket(c)](std::size_t index) {
      const std::shared_ptr<State> state = weakState.lock();
      const SharedSuggestions shown = weakList.lock();
      if (!state || !shown || shown != state->suggestions) return;
      if (platform::InputClient* client = state->clientFor(t)) {
        state->commitCandidate(index, *client, TypingEvent::mouse);
      }
    };
    view->layout(request);
    // Marked before it is shown: a lookup table then goes to the desktop once, with its mark.
    markRows();
    view->orderFront();
  } else {
    hidePanel();
  }
  // 9. The rows the number keys choose.
  markRows();
}

void TumarlyInputController::State::hidePanel() {
  if (CandidateView* view = existingPanel()) view->orderOut();
}

void TumarlyInputController::State::hideCandidates() {
  if (!suggestions) return;
  suggestions.reset();
  hidePanel();
}

void TumarlyInputController::State::markRows() {
  if (CandidateView* view = existingPanel()) view->markRows(selectedCandidateIndex);
}

void TumarlyInputController::State::moveHighlight(int step) {
  const auto count = static_cast<std::ptrdiff_t>(suggestions->words().size());
  const auto index = static_cast<std::ptrdiff_t>(selectedCandidateIndex);
  selectedCandidateIndex = static_cast<std::size_t>((index + step + count) % count);
  navigatedCandidates = true;
  markRows();
}

bool TumarlyInputController::State::commitCandidate(std::size_t index, platform::InputClient& c,
                                                    TypingEvent method) {
  const auto refuse = [this] {
    hideCandidates();
    return false;
  };
  // 1. Not while we are editing the client, nor into a secure field.
  if (editing || c.secureInput()) return refuse();
  // 2. Settings changed while the candidates were on show.
  const Preferences fresh = freshPreferences();
  if (fresh != preferences) return refuse();
  // 3. The composition must still be the one the client shows.
  if (!composition || !composition->markedRange || !matches(*composition, c, false)) {
    return refuse();
  }
  // 4. Only a word of the list on show.
  if (!suggestions || index >= suggestions->words().size()) return refuse();
  // 5. Where the word goes is taken before the composition is forgotten.
  const SharedSuggestions list = suggestions;
  const std::size_t location = composition->markedRange->location;
  const bool whole = !compositionIsFragment;
  std::u16string inserted = text_core::Utf8ToUtf16(list->words()[index]).value_or(u"");
  inserted += u' ';
  const EditingScope scope(editing);
  composition.reset();
  hideCandidates();
  c.insertText(inserted, automaticRange);
  // 6. Count the choice.
  count(c, TypingEvent::candidatePresent);
  count(c, index == 0 ? TypingEvent::firstSelected : TypingEvent::otherSelected);
  count(c, method);
  // 7. Learn the word once the client shows it.
  if (whole && dictionary != nullptr && preferences.localLearning && fresh.localLearning &&
      allowsLocalMetrics(c)) {
    const NewWordThreshold threshold = preferences.newWordThreshold;
    verifyLearningCommit(std::move(inserted), location, c,
                         [list, index, threshold](DesktopCandidates& service, LearningScope s) {
                           service.confirm(*list, static_cast<std::ptrdiff_t>(index), s, threshold);
                         });
  }
  // 8. Committed.
  return true;
}

struct TumarlyInputController::State::LearningCheck {
  std::weak_ptr<State> state;
  DesktopCandidates* service;
  std::int64_t learningRevision;
  ClientTicket client;
  Script script;
  LearningScope scope;
  platform::TextRange committed;
  std::u16string text;
  LearningStep learn;
};

void TumarlyInputController::State::verifyLearningCommit(std::u16string text, std::size_t location,
                                                         platform::InputClient& c,
                                                         LearningStep learn) {
  auto check = std::make_shared<LearningCheck>(LearningCheck{weak_from_this(),
                                                             dictionary,
                                                             dictionary->learningRevision(),
                                                             ticket(c),
                                                             preferences.script,
                                                             preferences.learningScope,
                                                             {location, text.size()},
                                                             std::move(text),
                                                             std::move(learn)});
  if (attemptLearning(*check) == LearningOutcome::notYet) {
    recheckLearning(*environment.scheduler, std::move(check), 0);
  }
}

void TumarlyInputController::State::recheckLearning(platform::Scheduler& scheduler,
                                                    std::shared_ptr<LearningCheck> check,
                                                    std::size_t round) {
  // After the last failure the commit teaches nothing.
  if (round >= std::size(kLearningRechecks)) return;
  scheduler.post(kLearningRechecks[round], [&scheduler, check, round] {
    if (attemptLearning(*check) == LearningOutcome::notYet) {
      recheckLearning(scheduler, check, round + 1);
    }
  });
}

TumarlyInputController::State::LearningOutcome TumarlyInputController::State::attemptLearning(
    LearningCheck& k) {
  // 1. The service must be the one committed to, with its learning untouched since.
  const std::shared_ptr<State> state = k.state.lock();
  if (!state || state->dictionary != k.service) return LearningOutcome::never;
  platform::InputClient* client = state->clientFor(k.client);
  if (client == nullptr || k.service->learningRevision() != k.learningRevision) {
    return LearningOutcome::never;
  }
  // A field that turned secure drops the typed word at once.
  if (client->secureInput()) return LearningOutcome::never;
  const Preferences fresh = state->freshPreferences();
  if (!fresh.localLearning || !state->allowsLocalMetrics(*client) || fresh.script != k.script ||
      fresh.literal) {
    return LearningOutcome::notYet;
  }
  // 2. Not while marked text covers the committed word.
  const platform::TextRange marked = client->markedRange();
  if (marked.showsText() && marked.intersects(k.committed)) return LearningOutcome::notYet;
  // 3. Not until the client holds the committed word.
  if (client->text(k.committed) != k.text) return LearningOutcome::notYet;
  // 4. Learn it, across scripts only when that was and still is the choice.
  const bool everyScript =
      fresh.learningScope == LearningScope::allScripts && k.scope == LearningScope::allScripts;
  k.learn(*k.service, everyScript ? LearningScope::allScripts : LearningScope::currentScript);
  return LearningOutcome::learned;
}

}  // namespace tumarly
