#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/input/InputClient.h"

namespace platform {

// An input client that keeps its document in memory: text, marked range and selection, kept
// the way a desktop text view keeps them. For tests of the controller; also records what
// the controller did to it.
class MemoryInputClient final : public InputClient {
 public:
  MemoryInputClient() = default;
  explicit MemoryInputClient(std::string bundleIdentifier);

  TextRange markedRange() const override { return marked_; }
  TextRange selectedRange() const override { return selected_; }
  std::optional<std::u16string> text(TextRange range) const override;
  void insertText(std::u16string_view text, TextRange replacementRange) override;
  void setMarkedText(std::u16string_view text, TextRange selection,
                     TextRange replacementRange) override;
  void forgetMarkedText() override { ++forgetCount_; }
  std::optional<Rect> lineRect(std::size_t characterIndex) const override;
  std::optional<std::string> bundleIdentifier() const override { return bundleIdentifier_; }
  bool offersTextInput() const override { return offersTextInput_; }
  bool secureInput() const override { return secureInput_; }
  bool privateInput() const override { return privateInput_; }
  bool freeFormInput() const override { return freeFormInput_; }
  bool reportsText() const override { return reportsText_; }
  void refreshText(std::function<void(bool current)> done) override;
  bool textKnownCurrent() const override { return !defersRefresh_; }

  // The whole document.
  const std::u16string& document() const { return text_; }
  // The marked text, empty when nothing is marked.
  std::u16string markedText() const;
  // Replaces the document, unmarks and puts the caret at the end, as a user's edit would.
  void setDocument(std::u16string text);
  void setSelection(TextRange range) { selected_ = range; }
  void setMarkedRange(TextRange range) { marked_ = range; }
  void setBundleIdentifier(std::optional<std::string> id) { bundleIdentifier_ = std::move(id); }
  void setSecureInput(bool on) { secureInput_ = on; }
  void setPrivateInput(bool on) { privateInput_ = on; }
  void setFreeFormInput(bool on) { freeFormInput_ = on; }
  void setOffersTextInput(bool on) { offersTextInput_ = on; }
  // Nothing makes lineRect() answer nothing.
  void setLineRect(std::optional<Rect> rect) { lineRect_ = rect; }
  // Like a client of a web view: text() answers nothing.
  void setHidesText(bool on) { hidesText_ = on; }
  // Like a terminal: the client tells no text at all, only its caret rectangle.
  void setReportsText(bool on) { reportsText_ = on; }
  // Requests for fresh text wait until answerRefreshes() (as a client over a bus would).
  void setDefersRefresh(bool on) { defersRefresh_ = on; }
  // Answers every waiting request; false: the answer did not come in time.
  void answerRefreshes(bool current);
  std::size_t waitingRefreshes() const { return waitingRefreshes_.size(); }
  // Called after every insertion, for clients that rewrite what they were given.
  void setAfterInsert(std::function<void(MemoryInputClient&)> hook) {
    afterInsert_ = std::move(hook);
  }

  // What the controller did: insertions, marked-text updates and forgotten compositions.
  std::size_t insertCount() const { return insertCount_; }
  std::size_t markCount() const { return markCount_; }
  std::size_t forgetCount() const { return forgetCount_; }

 private:
  // The range a replacement range stands for: itself, the marked text, or the selection.
  TextRange target(TextRange replacementRange) const;

  std::u16string text_;
  TextRange marked_;
  TextRange selected_{0, 0};
  std::optional<std::string> bundleIdentifier_;
  bool secureInput_ = false;
  bool privateInput_ = false;
  bool freeFormInput_ = true;
  bool offersTextInput_ = true;
  bool hidesText_ = false;
  bool reportsText_ = true;
  bool defersRefresh_ = false;
  std::vector<std::function<void(bool)>> waitingRefreshes_;
  std::optional<Rect> lineRect_ = Rect{100, 200, 1, 20};
  std::function<void(MemoryInputClient&)> afterInsert_;
  std::size_t insertCount_ = 0;
  std::size_t markCount_ = 0;
  std::size_t forgetCount_ = 0;
};

}  // namespace platform
