#include "Controller/TumarlyInputController.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <string>
#include <utility>

#include "Controller/ClientTables.h"
#include "ControllerState.h"
#include "tumarly_text/Utf.h"
#include "ustin/LanguageDataHolder.h"
#include "ustin/Types.h"

namespace tumarly {
namespace {

namespace key = platform::key_code;
namespace flag = platform::modifier_flag;

bool isArrow(std::uint16_t code) {
  return code == key::leftArrow || code == key::rightArrow || code == key::downArrow ||
         code == key::upArrow;
}

std::u32string joined(const std::vector<std::u32string>& units) {
  std::u32string text;
  for (const std::u32string& unit : units) text += unit;
  return text;
}

// The active layout's binding of the key, when there is an active layout and the key has a
// place on it.
std::optional<std::u32string> bindingOf(const Preferences& preferences,
                                        const platform::KeyEvent& event) {
  const DesktopKeyboardLayout* layout = preferences.keyboard.activeLayout(preferences.script);
  if (layout == nullptr) return std::nullopt;
  const auto& positions = DesktopKeyboardLayout::keyPositions();
  const auto position = positions.find(event.keyCode);
  if (position == positions.end()) return std::nullopt;
  const std::optional<std::string_view> binding = layout->binding(
      position->second, event.has(flag::shift), event.has(flag::capsLock), preferences.script);
  if (!binding) return std::nullopt;
  return text_core::Utf8ToScalars(*binding);
}

// The digit typed, when the key types exactly one byte that reads as a decimal number.
std::optional<int> typedDigit(const platform::KeyEvent& event) {
  if (event.characters.size() != 1) return std::nullopt;
  const char16_t unit = event.characters.front();
  if (unit < u'0' || unit > u'9') return std::nullopt;
  return unit - u'0';
}

// The place (1 to 5) of a top-row number key.
std::optional<int> numberKeyPlace(std::uint16_t code) {
  const auto* end = std::end(candidateNumberKeys);
  const auto* found = std::find(std::begin(candidateNumberKeys), end, code);
  if (found == end) return std::nullopt;
  return static_cast<int>(found - std::begin(candidateNumberKeys)) + 1;
}

// The binding "=" followed by the number in decimal.
std::u32string literalBinding(int number) {
  const std::string digits = std::to_string(number);
  return U"=" + std::u32string(digits.begin(), digits.end());
}

bool allPunctuation(std::u32string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char32_t scalar) { return u_ispunct(static_cast<UChar32>(scalar)); });
}

bool isCodeCharacter(char16_t unit) {
  return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') || unit == u'\'' ||
         unit == u'~';
}

}  // namespace

TumarlyInputController::State::State(Environment env)
    : environment(std::move(env)),
      preferences(freshPreferences()),
      dictionary(environment.dictionary) {
  if (environment.makeDictation) dictation = environment.makeDictation(*this);
}

Preferences TumarlyInputController::State::freshPreferences() const {
  // Without a store every reading is the default record.
  if (environment.defaults == nullptr) return Preferences::load(platform::DefaultsSnapshot());
  return Preferences::load(*environment.defaults);
}

const ustin::LanguageDataHolder& TumarlyInputController::State::languageData() const {
  return environment.languageData != nullptr ? *environment.languageData : ustin::languageData();
}

CandidateView* TumarlyInputController::State::panel() {
  if (!candidatePanelAsked) {
    candidatePanelAsked = true;
    if (environment.makeCandidateView) candidatePanel = environment.makeCandidateView();
  }
  return candidatePanel.get();
}

void TumarlyInputController::State::takeClient(platform::InputClient& next) {
  if (client == &next) return;
  client = &next;
  ++activation;
}

platform::InputClient* TumarlyInputController::State::clientFor(const ClientTicket& t) const {
  return t.client == client && t.activation == activation ? client : nullptr;
}

bool TumarlyInputController::State::matches(const Composition& shown,
                                            const platform::InputClient& c,
                                            bool requireText) const {
  return shown.matches(c, requireText, usesChromiumComposition(c.bundleIdentifier()));
}

void TumarlyInputController::State::forgetComposition(platform::InputClient& c) {
  if (!composition) return;
  composition.reset();
  c.forgetMarkedText();
}

void TumarlyInputController::State::insert(platform::InputClient& c, std::u16string_view text) {
  const EditingScope scope(editing);
  c.insertText(text, automaticRange);
}

void TumarlyInputController::State::makeRoom(platform::InputClient& c, std::size_t added) {
  if (composition && composition->codes.size() + added > kMaxCodeLength) finish(c, u"", false);
}

void TumarlyInputController::State::refreshPreferences(platform::InputClient& c) {
  Preferences fresh = freshPreferences();
  if (fresh == preferences) return;
  finish(c, u"", false);
  preferences = std::move(fresh);
}

bool TumarlyInputController::State::handle(const platform::KeyEvent& event,
                                           platform::InputClient& c) {
  // 2. A separator may follow only the commit of the key just before.
  const bool commitBeforeSeparator = didCommitBeforeSeparator;
  didCommitBeforeSeparator = false;
  // 3. Nothing typed into a secure field is kept: not the composition, not its candidates.
  if (c.secureInput()) {
    cancelDictation();
    forgetComposition(c);
    hideCandidates();
    return false;
  }
  // 4. Our own windows are typed into plainly.
  if (c.bundleIdentifier() == environment.ownBundleIdentifier) {
    finish(c, u"", false);
    return false;
  }
  // 5. Settings changed elsewhere.
  refreshPreferences(c);
  // 6. The dictation shortcut.
  if (preferences.dictationEnabled) {
    const DictationShortcut& shortcut = preferences.dictationShortcut;
    const std::uint32_t held =
        event.modifierFlags & (flag::shift | flag::control | flag::option | flag::command);
    const bool plain = held == 0;
    const bool withOption = held == flag::option;
    // The worker is looked for on disk only for the shortcut itself, not on every key.
    if (event.keyCode == shortcut.keyCode() && (shortcut.option ? withOption : plain) &&
        dictationWorkerPresent()) {
      if (!event.isARepeat) toggleDictation(c);
      return true;
    }
  }
  // 7. A key while dictating: Escape cancels it, any other key ends it.
  if (dictationRunning()) {
    if (event.keyCode == key::escape) {
      dictation->cancelByEscape();
      return true;
    }
    cancelDictation();
  }
  // 8. Literal typing passes every key on.
  if (preferences.literal) return false;
  // 9. A composition the client no longer shows is dropped.
  if (composition && !matches(*composition, c, false)) {
    forgetComposition(c);
    hideCandidates();
    droppedWordThisKey = true;
  }
  // 10. The key binding of the typed key.
  const std::optional<std::u32string> binding = bindingOf(preferences, event);
  // 11. Shortcuts with modifiers are the application's.
  if (event.has(flag::control) || event.has(flag::option) || event.has(flag::command) ||
      (event.has(flag::function) && !isArrow(event.keyCode))) {
    finish(c, u"", false);
    return false;
  }
  // 12. The personal words changed since the list was made.
  if (dictionary != nullptr && dictionary->dictionaryRevision() != suggestionRevision) {
    refreshCandidates(c);
  }
  // 13. Keys that choose among the candidates.
  if (suggestions) {
    if (const std::optional<bool> answer = candidateKey(event, binding, c)) return *answer;
  }
  // 14. Return, Escape and Delete edit the composition.
  switch (event.keyCode) {
    case key::returnKey:
    case key::keypadEnter:
      finish(c, u"", true);
      return false;
    case key::escape:
      if (composition) return update(U"", std::nullopt, c);
      break;
    case key::deleteKey:
      if (composition) {
        if (composition->directUnits) {
          std::vector<std::u32string> units = *composition->directUnits;
          if (!units.empty()) units.pop_back();
          std::u32string codes = joined(units);
          return update(std::move(codes), std::move(units), c);
        }
        std::u32string codes = composition->codes;
        if (!codes.empty()) codes.pop_back();
        return update(std::move(codes), std::nullopt, c);
      }
      break;
    default:
      break;
  }
  // 15. A binding of several letters.
  if (binding && binding->size() > 1) {
    if (const std::optional<bool> answer = bindingKey(*binding, c)) return *answer;
  }
  // 16. Anything else is typed.
  return characterKey(event, commitBeforeSeparator, c);
}

std::optional<bool> TumarlyInputController::State::candidateKey(
    const platform::KeyEvent& event, const std::optional<std::u32string>& binding,
    platform::InputClient& c) {
  const std::size_t count = suggestions->words().size();
  // 13.1 Arrows move the highlight; Escape hides the list; confirming keys commit it.
  if (!event.has(flag::shift)) {
    switch (event.keyCode) {
      case key::upArrow:
        moveHighlight(-1);
        return true;
      case key::downArrow:
        moveHighlight(1);
        return true;
      case key::leftArrow:
      case key::rightArrow: {
        const CandidateView* view = existingPanel();
        if (view != nullptr && view->horizontal() && view->isVisible() && view->count() >= 2) {
          // Right to left, the next candidate stands to the left.
          const bool next =
              (event.keyCode == key::rightArrow) != (preferences.script == Script::arabic);
          moveHighlight(next ? 1 : -1);
          return true;
        }
        break;
      }
      case key::escape:
        hideCandidates();
        return true;
      case key::returnKey:
      case key::tab:
      case key::keypadEnter:
        return commitCandidate(selectedCandidateIndex, c, TypingEvent::confirmKey);
      case key::space:
        if (navigatedCandidates) {
          return commitCandidate(selectedCandidateIndex, c, TypingEvent::confirmKey);
        }
        break;
      default:
        break;
    }
  }
  // 13.2 A digit, or a number key's place, commits that candidate.
  const std::optional<int> digit = typedDigit(event);
  std::optional<int> number;
  if (!event.has(flag::shift) && numberKeyPlace(event.keyCode)) {
    number = digit ? digit : numberKeyPlace(event.keyCode);
  } else {
    number = digit;
  }
  if (!number) return std::nullopt;
  if (binding && *binding != literalBinding(*number)) {
    return std::nullopt;
  }
  if (*number >= 1 && static_cast<std::size_t>(*number) <= count) {
    return commitCandidate(static_cast<std::size_t>(*number - 1), c, TypingEvent::numberKey);
  }
  return std::nullopt;
}

std::optional<bool> TumarlyInputController::State::bindingKey(const std::u32string& binding,
                                                              platform::InputClient& c) {
  const std::u32string payload = binding.substr(1);
  if (binding.front() == U'@') {
    makeRoom(c, payload.size());
    if (preferences.keyboard.activeLayout(preferences.script)->direct) {
      std::vector<std::u32string> units;
      if (composition && composition->directUnits) units = *composition->directUnits;
      units.push_back(payload);
      std::u32string codes = joined(units);
      return update(std::move(codes), std::move(units), c);
    }
    std::u32string codes = composition ? composition->codes : std::u32string();
    codes += payload;
    return update(std::move(codes), std::nullopt, c);
  }
  if (binding.front() == U'=') {
    const std::u16string literal = text_core::ScalarsToUtf16(payload);
    if (!finish(c, literal, allPunctuation(payload))) insert(c, literal);
    return true;
  }
  return std::nullopt;
}

bool TumarlyInputController::State::characterKey(const platform::KeyEvent& event,
                                                 bool commitBeforeSeparator,
                                                 platform::InputClient& c) {
  const std::u16string& characters = event.characters;
  if (characters.size() != 1 || text_core::IsSurrogate(characters.front())) {
    finish(c, u"", false);
    return false;
  }
  const char16_t typed = characters.front();
  if (isCodeCharacter(typed)) {
    makeRoom(c, 1);
    std::u32string codes = composition ? composition->codes : std::u32string();
    codes += static_cast<char32_t>(typed);
    return update(std::move(codes), std::nullopt, c);
  }
  switch (typed) {
    case u' ':
      if (finish(c, u" ", true)) return true;
      if (commitBeforeSeparator && !c.markedRange().showsText() &&
          usesChromiumComposition(c.bundleIdentifier())) {
        insert(c, u" ");
        return true;
      }
      return false;
    case u',':
    case u';':
    case u'?':
      if (preferences.script == Script::arabic) {
        const std::u16string form = text_core::ScalarsToUtf16(
            ustin::localizePunctuation(std::u32string(1, typed), preferences.script));
        didCommitBeforeSeparator = finish(c, form, true);
        if (!didCommitBeforeSeparator) insert(c, form);
        return true;
      }
      finish(c, u"", true);
      return false;
    case u'.':
    case u'!':
      finish(c, u"", true);
      return false;
    default:
      finish(c, u"", false);
      return false;
  }
}

bool TumarlyInputController::State::update(std::u32string codes,
                                           std::optional<std::vector<std::u32string>> units,
                                           platform::InputClient& c) {
  // 1. Nothing can be drawn without the language data.
  const ustin::LanguageData* data = languageData().data();
  if (data == nullptr) return false;
  // 2. Marked text that is not ours belongs to something else.
  const platform::TextRange shown = c.markedRange();
  if (shown.showsText() && (!composition || composition->markedRange != shown)) {
    forgetComposition(c);
    hideCandidates();
    return false;
  }
  // 3. The codes drawn in the current script.
  const std::u16string text =
      text_core::ScalarsToUtf16(units ? data->engine.renderUnits(*units, preferences.script, true)
                                      : data->engine.render(codes, preferences.script));
  // 4. The client is edited by us from here on.
  const EditingScope scope(editing);
  if (!composition) compositionIsFragment = droppedWordThisKey;
  if (!text.empty()) {
    // 5. Show the text as marked, and the candidates for it.
    c.setMarkedText(text, {text.size(), 0}, automaticRange);
    const platform::TextRange marked = c.markedRange();
    std::optional<platform::TextRange> kept;
    if (marked.showsText()) kept = marked;
    composition = Composition{std::move(codes), std::move(units), text, kept, c.selectedRange()};
    refreshCandidates(c);
  } else {
    // 6. Nothing to draw: clear what is shown, keep the codes.
    if (shown.showsText()) c.setMarkedText(u"", {0, 0}, automaticRange);
    if (!codes.empty()) {
      composition =
          Composition{std::move(codes), std::move(units), u"", std::nullopt, c.selectedRange()};
    } else {
      composition.reset();
    }
    hideCandidates();
  }
  return true;
}

bool TumarlyInputController::State::finish(platform::InputClient& c, std::u16string_view suffix,
                                           bool learnWord) {
  // 1. Not while we are editing the client ourselves.
  if (editing) return false;
  // 2. The list goes, and so does the composition.
  const SharedSuggestions shown = suggestions;
  hideCandidates();
  if (!composition) return false;
  Composition finished = std::move(*composition);
  composition.reset();
  const bool whole = !compositionIsFragment;
  // 3. The client no longer shows it: it is dropped, and so is a preedit of ours.
  if (!finished.markedRange || !matches(finished, c, false)) {
    c.forgetMarkedText();
    return false;
  }
  // 4. Insert the text with its suffix.
  const EditingScope scope(editing);
  std::u16string inserted = finished.text;
  inserted += suffix;
  c.insertText(inserted, automaticRange);
  // 5. Count the commit and learn the word once the client shows it.
  if (learnWord && dictionary != nullptr) {
    count(c, shown ? TypingEvent::candidatePresent : TypingEvent::candidateMissing);
    if (whole && preferences.localLearning && freshPreferences().localLearning &&
        allowsLocalMetrics(c)) {
      const Script script = preferences.script;
      const NewWordThreshold threshold = preferences.newWordThreshold;
      const std::string text = text_core::Utf16ToUtf8(finished.text).value_or(std::string());
      const std::string code = text_core::ScalarsToUtf8(finished.codes);
      verifyLearningCommit(
          std::move(inserted), finished.markedRange->location, c,
          [text, code, script, threshold, shown](DesktopCandidates& service, LearningScope scope) {
            service.learnCommittedWord(text, code, script, shown.get(), scope, threshold);
          });
    }
  }
  return true;
}

// Entry points.

TumarlyInputController::TumarlyInputController(Environment environment)
    : state_(std::make_shared<State>(std::move(environment))) {}

TumarlyInputController::~TumarlyInputController() {
  // The dictation goes first: it may still hold the host.
  state_->dictation.reset();
  state_->hideCandidates();
}

bool TumarlyInputController::handle(const platform::KeyEvent* event,
                                    platform::InputClient& client) {
  State& s = *state_;
  // 1. Only a key press in a field that takes text, while we are not editing it.
  if (s.editing || event == nullptr || event->type != platform::KeyEvent::Type::keyDown ||
      !client.offersTextInput()) {
    return false;
  }
  s.takeClient(client);
  const bool consumed = s.handle(*event, client);
  s.droppedWordThisKey = false;
  return consumed;
}

void TumarlyInputController::commitComposition(platform::InputClient& client) {
  state_->takeClient(client);
  state_->finish(client, u"", false);
}

void TumarlyInputController::activateServer(platform::InputClient& client) {
  state_->takeClient(client);
}

void TumarlyInputController::deactivateServer(platform::InputClient& client) {
  State& s = *state_;
  // On IBus a focus change is the only sign that another program or field became active.
  if (s.dictation) s.dictation->focusLost();
  s.finish(client, u"", false);
  s.forgetComposition(client);
  s.didCommitBeforeSeparator = false;
  s.hideCandidates();
  if (s.client == &client) {
    s.client = nullptr;
    ++s.activation;
  }
}

bool TumarlyInputController::candidateClicked(std::size_t index, platform::InputClient& client) {
  state_->takeClient(client);
  return state_->commitCandidate(index, client, TypingEvent::mouse);
}

bool TumarlyInputController::hasComposition() const { return state_->composition.has_value(); }

std::u16string TumarlyInputController::compositionCode() const {
  return state_->composition ? text_core::ScalarsToUtf16(state_->composition->codes)
                             : std::u16string();
}

std::u16string TumarlyInputController::compositionText() const {
  return state_->composition ? state_->composition->text : std::u16string();
}

std::vector<std::u16string> TumarlyInputController::candidates() const {
  std::vector<std::u16string> words;
  if (state_->suggestions) {
    for (const std::string& word : state_->suggestions->words()) {
      words.push_back(text_core::Utf8ToUtf16(word).value_or(std::u16string()));
    }
  }
  return words;
}

std::size_t TumarlyInputController::selectedCandidateIndex() const {
  return state_->selectedCandidateIndex;
}

}  // namespace tumarly
