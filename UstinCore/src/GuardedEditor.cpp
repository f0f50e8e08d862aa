#include "ustin/GuardedEditor.h"

#include <unicode/ubrk.h>
#include <unicode/utf16.h>
#include <unicode/utypes.h>

#include <utility>

#include "ustin/Types.h"

namespace ustin {
namespace {

// A user deletes what they see as one character, which may span several code points
// (a base with marks, an emoji with a skin-tone modifier).
std::u16string WithoutLastGrapheme(const std::u16string& text) {
  if (text.empty()) return text;
  UErrorCode status = U_ZERO_ERROR;
  icu::LocalUBreakIteratorPointer breaks(ubrk_open(UBRK_CHARACTER, invariantLocale, text.data(),
                                                   static_cast<int32_t>(text.size()), &status));
  if (U_FAILURE(status)) {
    // Without break data, at least never split a surrogate pair.
    std::size_t end = text.size();
    U16_BACK_1(text.data(), 0, end);
    return text.substr(0, end);
  }
  ubrk_last(breaks.getAlias());
  const int32_t start = ubrk_previous(breaks.getAlias());
  if (start == UBRK_DONE) return std::u16string();
  return text.substr(0, static_cast<std::size_t>(start));
}

bool HasText(const std::optional<std::u16string>& text) { return text && !text->empty(); }

}  // namespace

GuardedEditor::GuardedEditor(TextDocumentPort& document, Clock clock)
    : document_(document), clock_(std::move(clock)) {}

bool GuardedEditor::insert(std::u32string_view text, const DocumentID& id) {
  repeatedDelete_.reset();
  if (!isBehindPort(id)) return false;
  if (!text.empty()) document_.insert(text);
  return true;
}

void GuardedEditor::deleteBackward(const DocumentID& id, bool trackRepeat) {
  repeatedDelete_.reset();
  if (!isBehindPort(id)) return;
  if (!trackRepeat) {
    document_.deleteBackward();
    return;
  }
  std::optional<DocumentContext> context = document_.context();
  if (!context || context->document != id) return;

  std::u16string expected;
  if (HasText(context->selection)) {
    // Deleting a selection leaves the text before it alone.
    if (context->before) expected = *context->before;
  } else if (context->before) {
    expected = WithoutLastGrapheme(*context->before);
  } else {
    document_.deleteBackward();
    return;
  }
  repeatedDelete_ =
      RepeatDelete{std::move(*context), std::move(expected), clock_() + kRepeatWindow};
  document_.deleteBackward();
}

GuardedEditor::RepeatAvailability GuardedEditor::repeatAvailability(const DocumentID& id) const {
  if (!repeatedDelete_ || repeatedDelete_->before.document != id)
    return RepeatAvailability::stopped;
  const std::optional<DocumentContext> now = document_.context();
  if (!now || now->document != id) return RepeatAvailability::stopped;
  if (clock_() >= repeatedDelete_->deadline) return RepeatAvailability::stopped;

  const RepeatDelete& pending = *repeatedDelete_;
  if (*now == pending.before) return RepeatAvailability::waiting;
  const bool caughtUp = now->after == pending.before.after && !HasText(now->selection) &&
                        now->before.value_or(std::u16string()) == pending.expectedPrefix;
  // An empty expected prefix means nothing is left to delete.
  if (caughtUp && !pending.expectedPrefix.empty()) return RepeatAvailability::ready;
  return RepeatAvailability::stopped;
}

}  // namespace ustin
