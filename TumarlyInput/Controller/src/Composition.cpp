#include "Controller/Composition.h"

namespace tumarly {

bool Composition::matches(const platform::InputClient& client, bool requireText,
                          bool chromium) const {
  // 1-2. The client's marked range, absent when not found or empty, must be ours.
  const platform::TextRange marked = client.markedRange();
  const bool present = marked.showsText();
  if (present ? markedRange != marked : markedRange.has_value()) return false;
  // 3. Nothing drawn: only the caret can tell.
  if (text.empty()) return client.selectedRange() == selection;
  // 4-5. Drawn text must fill the marked range.
  if (!present || marked.length != text.size()) return false;
  // 6. The caret stays where the composition left it (Chromium moves it on its own).
  if (!chromium && client.selectedRange() != selection) return false;
  if (chromium && !requireText) return true;
  // 7. The client shows the drawn text.
  const std::optional<std::u16string> shown = client.text(marked);
  if (!shown || shown->empty()) return !requireText;
  return *shown == text;
}

}  // namespace tumarly
