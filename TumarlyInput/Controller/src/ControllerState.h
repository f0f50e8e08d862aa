#pragma once
// The controller's state and the steps its two halves share: the key road and drawing
// (TumarlyInputController.cpp), candidates, commit and learning (CandidateFlow.cpp).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Candidates/DesktopCandidates.h"
#include "Controller/Composition.h"
#include "Controller/TumarlyInputController.h"
#include "Settings/Preferences.h"
#include "ustin/LanguageDataHolder.h"

namespace tumarly {

// Replaces the marked text or the selection, as every insertion and marked-text update does.
inline constexpr platform::TextRange automaticRange{};

// No code grows beyond this many characters: a key that would make it longer first commits it.
inline constexpr std::size_t kMaxCodeLength = 128;

// The top-row keys 1 to 5, which pick candidates by their place.
inline constexpr std::uint16_t candidateNumberKeys[] = {
    platform::key_code::digit1, platform::key_code::digit2, platform::key_code::digit3,
    platform::key_code::digit4, platform::key_code::digit5};

// Candidates appear this long after the key that made them; typing on replaces them first.
inline constexpr std::chrono::milliseconds kCandidateDelay{40};
// A committed word is looked for in the client at once, then after these delays in turn.
inline constexpr std::chrono::milliseconds kLearningRechecks[] = {std::chrono::milliseconds(50),
                                                                  std::chrono::milliseconds(100)};

using SharedSuggestions = std::shared_ptr<const DesktopCandidates::Suggestions>;

// What a verified commit teaches: given the service and the scope that applies.
using LearningStep = std::function<void(DesktopCandidates&, LearningScope)>;

struct TumarlyInputController::State : std::enable_shared_from_this<State>, DictationHost {
  explicit State(Environment env);

  // Deferred work holds the state weakly and runs only while its client is still the
  // client of the same activation.
  struct ClientTicket {
    platform::InputClient* client = nullptr;
    std::uint64_t activation = 0;
  };

  Environment environment;
  std::optional<Composition> composition;
  Preferences preferences;
  bool editing = false;
  DesktopCandidates* dictionary = nullptr;
  SharedSuggestions suggestions;
  std::int64_t suggestionRevision = 0;
  std::size_t selectedCandidateIndex = 0;
  bool navigatedCandidates = false;
  bool didCommitBeforeSeparator = false;
  // This key found the composition stale and dropped it: a composition it starts holds
  // only the rest of that word.
  bool droppedWordThisKey = false;
  // The composition on show is such a rest: its code is not a word the user typed whole,
  // so it is never learned.
  bool compositionIsFragment = false;
  std::unique_ptr<CandidateView> candidatePanel;
  bool candidatePanelAsked = false;
  platform::InputClient* client = nullptr;
  std::uint64_t activation = 0;

  // The key road and drawing.
  bool handle(const platform::KeyEvent& event, platform::InputClient& client);
  std::optional<bool> candidateKey(const platform::KeyEvent& event,
                                   const std::optional<std::u32string>& binding,
                                   platform::InputClient& client);
  std::optional<bool> bindingKey(const std::u32string& binding, platform::InputClient& client);
  bool characterKey(const platform::KeyEvent& event, bool commitBeforeSeparator,
                    platform::InputClient& client);
  void refreshPreferences(platform::InputClient& client);
  bool update(std::u32string codes, std::optional<std::vector<std::u32string>> units,
              platform::InputClient& client);
  bool finish(platform::InputClient& client, std::u16string_view suffix, bool learnWord);
  bool matches(const Composition& composition, const platform::InputClient& client,
               bool requireText) const;
  // Drops the composition without touching the client's text; a preedit of ours is hidden.
  void forgetComposition(platform::InputClient& client);
  // Inserts text of the controller's own (no composition was committed).
  void insert(platform::InputClient& client, std::u16string_view text) override;
  // Finishes a composition that would grow beyond kMaxCodeLength by `added` characters.
  void makeRoom(platform::InputClient& client, std::size_t added);

  // Candidates, commit and learning.
  bool allowsLocalMetrics(const platform::InputClient& client) const;
  void refreshCandidates(platform::InputClient& client);
  void presentCandidates(const SharedSuggestions& list, platform::InputClient& client,
                         const std::optional<std::string>& browser);
  void hideCandidates();
  void hidePanel();
  void markRows();
  void moveHighlight(int step);
  bool commitCandidate(std::size_t index, platform::InputClient& client, TypingEvent method);
  void verifyLearningCommit(std::u16string text, std::size_t location,
                            platform::InputClient& client, LearningStep learn);
  void count(const platform::InputClient& client, TypingEvent event) const;

  // One commit waiting to be found in the client before it is learned.
  struct LearningCheck;
  enum class LearningOutcome { learned, notYet, never };
  static LearningOutcome attemptLearning(LearningCheck& check);
  static void recheckLearning(platform::Scheduler& scheduler, std::shared_ptr<LearningCheck> check,
                              std::size_t round);

  // Shared helpers.
  Preferences freshPreferences() const;
  const ustin::LanguageDataHolder& languageData() const;
  CandidateView* existingPanel() const { return candidatePanel.get(); }
  CandidateView* panel();
  ClientTicket ticket(platform::InputClient& client) const { return {&client, activation}; }
  platform::InputClient* clientFor(const ClientTicket& ticket) const;
  void takeClient(platform::InputClient& client);

  // Dictation: nothing without the environment's hooks.
  std::unique_ptr<DictationHooks> dictation;
  bool dictationWorkerPresent() const { return dictation && dictation->workerPresent(); }
  bool dictationRunning() const { return dictation && dictation->running(); }
  void toggleDictation(platform::InputClient& c) {
    if (dictation) dictation->toggleDictation(c);
  }
  void cancelDictation() {
    if (dictation) dictation->cancelDictation();
  }

  // DictationHost (insert() above is its insertion)
  bool changingText() const override { return editing; }
  bool commitComposition(platform::InputClient& c) override { return finish(c, u"", false); }
  DesktopCandidates* candidateService() const override { return dictionary; }
  const platform::InputClient* activeClient() const override { return client; }
};

// RAII for `editing`: set for the span of one change of the client's text.
class EditingScope {
 public:
  explicit EditingScope(bool& editing) : editing_(editing) { editing_ = true; }
  ~EditingScope() { editing_ = false; }
  EditingScope(const EditingScope&) = delete;
  EditingScope& operator=(const EditingScope&) = delete;

 private:
  bool& editing_;
};

}  // namespace tumarly
