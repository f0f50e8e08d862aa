/*
 * Keeps a UTF-16 document in memory with a marked range and a selection, and edits it the way an
 * input method edits a text client. setMarkedText and insertText both replace the range chosen by
 * target, then reset the marked range and the selection. Counters record each insert and mark.
 * refreshText either answers at once or queues its callback until answerRefreshes.
 */
#include "platform/input/MemoryInputClient.h"

#include <algorithm>

namespace platform {

MemoryInputClient::MemoryInputClient(std::string bundleIdentifier)
    : bundleIdentifier_(std::move(bundleIdentifier)) {}

std::optional<std::u16string> MemoryInputClient::text(TextRange range) const {
  // A range that is not found or starts past the end answers nothing; the length is clamped, so
  // {1,10} on "abc" gives "bc".
  if (hidesText_ || !range.found() || range.location > text_.size()) return std::nullopt;
  return text_.substr(range.location, std::min(range.length, text_.size() - range.location));
}

TextRange MemoryInputClient::target(TextRange replacementRange) const {
  TextRange range = replacementRange;
  // An explicit range wins, then the marked text, then the selection, and otherwise the end of the
  // document.
  if (!range.found()) range = marked_.found() ? marked_ : selected_;
  if (!range.found()) range = {text_.size(), 0};
  range.location = std::min(range.location, text_.size());
  range.length = std::min(range.length, text_.size() - range.location);
  return range;
}

void MemoryInputClient::insertText(std::u16string_view text, TextRange replacementRange) {
  const TextRange range = target(replacementRange);
  text_.replace(range.location, range.length, text);
  marked_ = {};
  selected_ = {range.location + text.size(), 0};
  ++insertCount_;
  if (afterInsert_) afterInsert_(*this);
}

void MemoryInputClient::setMarkedText(std::u16string_view text, TextRange selection,
                                      TextRange replacementRange) {
  const TextRange range = target(replacementRange);
  text_.replace(range.location, range.length, text);
  marked_ = text.empty() ? TextRange{} : TextRange{range.location, text.size()};
  const std::size_t start =
      std::min(selection.found() ? selection.location : text.size(), text.size());
  selected_ = {range.location + start, std::min(selection.length, text.size() - start)};
  ++markCount_;
}

void MemoryInputClient::refreshText(std::function<void(bool current)> done) {
  if (!defersRefresh_) return done(true);
  waitingRefreshes_.push_back(std::move(done));
}

void MemoryInputClient::answerRefreshes(bool current) {
  std::vector<std::function<void(bool)>> waiting;
  // Swapping first lets a callback queue a new refresh without it being answered in this same
  // pass.
  waiting.swap(waitingRefreshes_);
  for (auto& done : waiting) done(current);
}

std::optional<Rect> MemoryInputClient::lineRect(std::size_t) const { return lineRect_; }

std::u16string MemoryInputClient::markedText() const {
  return marked_.found() ? text_.substr(marked_.location, marked_.length) : std::u16string();
}

void MemoryInputClient::setDocument(std::u16string text) {
  text_ = std::move(text);
  marked_ = {};
  selected_ = {text_.size(), 0};
}

}  // namespace platform
