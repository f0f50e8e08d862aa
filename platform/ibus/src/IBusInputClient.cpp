#include "platform/ibus/IBusInputClient.h"

#include <algorithm>

#include "tumarly_text/Utf.h"

namespace platform {
namespace {

using text_core::IsHighSurrogate;

// UTF-16 units taken by the first `codePoints` code points of `text` (all of it when short).
std::size_t unitsOfCodePoints(const std::u16string& text, std::size_t codePoints) {
  std::size_t units = 0;
  for (std::size_t n = 0; n < codePoints && units < text.size(); ++n)
    units += IsHighSurrogate(text[units]) && units + 1 < text.size() ? 2 : 1;
  return units;
}

std::size_t codePointsOfUnits(std::u16string_view text, std::size_t units) {
  std::size_t codePoints = 0;
  for (std::size_t i = 0; i < units && i < text.size(); ++codePoints)
    i += IsHighSurrogate(text[i]) && i + 1 < text.size() ? 2 : 1;
  return codePoints;
}

}  // namespace

TextRange IBusInputClient::markedRange() const {
  if (preedit_.empty()) return {};
  return {std::min(cursorUnits_, anchorUnits_), preedit_.size()};
}

TextRange IBusInputClient::selectedRange() const {
  const std::size_t start = std::min(cursorUnits_, anchorUnits_);
  if (!preedit_.empty()) return {start + preeditCursor_, 0};
  return {start, std::max(cursorUnits_, anchorUnits_) - start};
}

std::optional<std::u16string> IBusInputClient::text(TextRange range) const {
  if (!range.found()) return std::nullopt;
  const TextRange marked = markedRange();
  if (marked.found() && range.location >= marked.location && range.end() <= marked.end())
    return preedit_.substr(range.location - marked.location, range.length);
  // Anything beyond our own preedit is the client's: ask for it afresh, and answer only from
  // text that arrived after our last insertion.
  output_.requestSurroundingText();
  if (!surroundingCurrent_) return std::nullopt;
  std::u16string document = surrounding_;
  if (marked.found())
    document.replace(marked.location, std::max(cursorUnits_, anchorUnits_) - marked.location,
                     preedit_);
  if (range.location > document.size() || range.length > document.size() - range.location)
    return std::nullopt;
  return document.substr(range.location, range.length);
}

void IBusInputClient::insertText(std::u16string_view text, TextRange) {
  // A commit leaves a preedit on show in some clients: take it down first.
  if (!preedit_.empty()) {
    preedit_.clear();
    preeditCursor_ = 0;
    output_.hidePreedit();
  }
  const std::u16string inserted(text);
  output_.commitText(inserted);
  // Our own guess of the client's text until it sends its own.
  const std::size_t start = std::min(cursorUnits_, anchorUnits_);
  const std::size_t end = std::min(std::max(cursorUnits_, anchorUnits_), surrounding_.size());
  surrounding_.replace(std::min(start, surrounding_.size()), end - std::min(start, end), inserted);
  cursorUnits_ = anchorUnits_ = start + inserted.size();
  surroundingCurrent_ = false;
  output_.requestSurroundingText();
}

void IBusInputClient::setMarkedText(std::u16string_view text, TextRange selection, TextRange) {
  preedit_.assign(text);
  preeditCursor_ =
      selection.found() ? std::min(selection.location, preedit_.size()) : preedit_.size();
  if (preedit_.empty())
    output_.hidePreedit();
  else
    output_.showPreedit(preedit_, codePointsOfUnits(preedit_, preeditCursor_));
}

void IBusInputClient::forgetMarkedText() {
  if (preedit_.empty()) return;
  preedit_.clear();
  preeditCursor_ = 0;
  output_.hidePreedit();
}

std::optional<Rect> IBusInputClient::lineRect(std::size_t) const {
  if (!caret_ || !caretMapping_) return caret_;
  return caretMapping_(*caret_);
}

void IBusInputClient::focusIn(std::optional<std::string> clientName) {
  clientName_ = std::move(clientName);
  // The engine keeps the previous context's surrounding text: it says nothing of this one.
  surrounding_.clear();
  cursorUnits_ = anchorUnits_ = 0;
  surroundingCurrent_ = false;
  preedit_.clear();
  preeditCursor_ = 0;
  output_.requestSurroundingText();
}

void IBusInputClient::focusOut() {
  surrounding_.clear();
  cursorUnits_ = anchorUnits_ = 0;
  surroundingCurrent_ = false;
}

void IBusInputClient::setSecureInput(bool on) {
  secure_ = on;
  if (!secure_) return;
  surrounding_.clear();
  cursorUnits_ = anchorUnits_ = 0;
  surroundingCurrent_ = false;
}

void IBusInputClient::setSurroundingText(std::u16string text, std::size_t cursorCodePoints,
                                         std::size_t anchorCodePoints) {
  if (secure_) return;
  cursorUnits_ = unitsOfCodePoints(text, cursorCodePoints);
  anchorUnits_ = unitsOfCodePoints(text, anchorCodePoints);
  surrounding_ = std::move(text);
  surroundingCurrent_ = true;
}

}  // namespace platform
