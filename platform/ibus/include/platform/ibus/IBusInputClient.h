#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ibus/EngineOutput.h"
#include "platform/input/InputClient.h"
#include "platform/input/Scheduler.h"

namespace platform {

// The client of one IBus input context. IBus clients report no marked or selected range and
// no document: this keeps the preedit it showed and the last surrounding text the client
// sent (a window of the client's text around the caret), and answers as a desktop text view
// would, the window's start being location 0. Surrounding text comes late and the daemon
// does not resend an unchanged one, so text read back after an insertion is only what the
// client sent after it. Toolkits send keys without waiting for the answers, so the
// surrounding text that arrives while a preedit is shown may tell of the client before the
// last commit or keys: only the engine moves its own preedit, and a client that changes its
// text under it says so with a reset or a focus change.
class IBusInputClient final : public InputClient {
 public:
  explicit IBusInputClient(EngineOutput& output) : output_(output) {}

  TextRange markedRange() const override;
  TextRange selectedRange() const override;
  std::optional<std::u16string> text(TextRange range) const override;
  void insertText(std::u16string_view text, TextRange replacementRange) override;
  void setMarkedText(std::u16string_view text, TextRange selection,
                     TextRange replacementRange) override;
  void forgetMarkedText() override;
  std::optional<Rect> lineRect(std::size_t characterIndex) const override;
  std::optional<std::string> bundleIdentifier() const override { return clientName_; }
  bool offersTextInput() const override { return true; }
  bool secureInput() const override { return secure_; }
  bool privateInput() const override { return private_; }
  bool freeFormInput() const override { return freeForm_; }
  // A field that sent no text since it took focus is known, like a terminal, only by its caret:
  // IBus forwards no text equal to what the engine got last, from whichever field.
  bool reportsText() const override { return reportsText_ && textSinceFocus_; }
  // Asks for the surrounding text and answers once it comes, or after kFreshTextWait. IBus
  // forwards surrounding text only when it changed, so silence means the copy still holds,
  // unless something since (a reset, a moved caret, an insertion) made it doubtful.
  void refreshText(std::function<void(bool current)> done) override;
  static constexpr std::chrono::milliseconds kFreshTextWait{200};
  // The copy came after our last insertion and nothing since made it doubtful.
  bool textKnownCurrent() const override;

  // What the engine learns of the context.
  void focusIn(std::optional<std::string> clientName);
  // The context lost focus: nothing of its text is kept.
  void focusOut();
  void setSurroundingText(std::u16string text, std::size_t cursorCodePoints,
                          std::size_t anchorCodePoints);
  void setCursorLocation(std::optional<Rect> caret);
  // The client's capabilities: whether it sends surrounding text at all.
  void setReportsText(bool on) { reportsText_ = on; }
  // The clock that ends a wait for fresh text; without one a wait ends at once.
  void setScheduler(Scheduler* scheduler) { scheduler_ = scheduler; }
  // The client was reset (a click, a focus change inside the window): the caret may have
  // moved without a word.
  void textMayHaveMoved() { copyTrusted_ = false; }
  // Clients report the caret in the root window's device pixels; this maps them to the
  // desktop's logical coordinates (they differ on a scaled screen).
  void setCaretMapping(std::function<Rect(const Rect&)> mapping) {
    caretMapping_ = std::move(mapping);
  }
  // A password or PIN field: its text is never kept.
  void setSecureInput(bool on);
  // What the field's content type says besides: free-form text, and the private hint.
  void setInputKind(bool freeForm, bool privateHint) {
    freeForm_ = freeForm;
    private_ = privateHint;
  }
  // The daemon committed a shown preedit itself (focus-out, reset): nothing is marked, and
  // the client's text is no longer what it last sent.
  void preeditDropped() {
    copyTrusted_ = false;
    if (preedit_.empty()) return;
    preedit_.clear();
    preeditCursor_ = 0;
    surroundingCurrent_ = false;
  }

  const std::u16string& preedit() const { return preedit_; }
  // How many texts were committed into the client so far.
  std::uint64_t commitCount() const { return commits_; }

  // Candidates in IBus's lookup table, for desktops where the IBus panel draws them.
  void showLookupTable(const std::u16string& code, const std::vector<std::u16string>& words,
                       std::size_t highlighted) {
    output_.showLookupTable(code, words, highlighted);
  }
  void hideLookupTable() { output_.hideLookupTable(); }
  void showAuxiliaryText(const std::u16string& text) { output_.showAuxiliaryText(text); }
  void hideAuxiliaryText() { output_.hideAuxiliaryText(); }

 private:
  // Start of the marked text (or the caret) in the surrounding text, in UTF-16 units.
  std::size_t caretUnits() const { return cursorUnits_; }

  EngineOutput& output_;
  std::optional<std::string> clientName_;
  std::u16string surrounding_;
  std::size_t cursorUnits_ = 0;
  std::size_t anchorUnits_ = 0;
  // The surrounding text came after the last insertion, so it may be read back.
  bool surroundingCurrent_ = false;
  std::u16string preedit_;
  std::size_t preeditStart_ = 0;   // UTF-16 units into the surrounding text
  std::size_t preeditCursor_ = 0;  // UTF-16 units into the preedit
  std::uint64_t commits_ = 0;
  std::optional<Rect> caret_;
  std::function<Rect(const Rect&)> caretMapping_;
  bool secure_ = false;
  bool freeForm_ = true;
  bool private_ = false;
  bool reportsText_ = true;
  // No reset or caret move came since the copy of the surrounding text arrived.
  bool copyTrusted_ = false;
  // Some surrounding text came since the focus; we inserted text since the focus.
  bool textSinceFocus_ = false;
  bool insertedSinceFocus_ = false;
  Scheduler* scheduler_ = nullptr;
  std::vector<std::function<void(bool)>> waiting_;
  std::uint64_t waitRound_ = 0;
  // A wait that ends after the client is gone ends nothing.
  std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
  void answerWaiting(bool current);
};

}  // namespace platform
