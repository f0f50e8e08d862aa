/*
 * Records where dictation began as an empty range at a bare caret, plus the text just before and
 * after it or, when the client reports no text, the caret's line rectangle. matches() retakes the
 * anchor and compares, so a caret move or an edit next to it counts as a change.
 */
#include "DictationControl/DictationAnchor.h"

#include <algorithm>

namespace tumarly {

std::optional<DictationAnchor> DictationAnchor::take(const platform::InputClient& client) {
  const platform::TextRange selected = client.selectedRange();
  const platform::TextRange marked = client.markedRange();
  // Only a bare caret anchors: no caret, a selection or visible marked text gives no anchor.
  if (!selected.found() || selected.length != 0 || marked.showsText()) return std::nullopt;
  DictationAnchor anchor;
  anchor.range = {selected.location, 0};
  if (!client.reportsText()) {
    anchor.caret = client.lineRect(selected.location);
    if (!anchor.caret) return std::nullopt;
    return anchor;
  }
  // At most kPrefixUnits before the caret: at location 3 only 3 units are asked for, so the range
  // never starts below zero.
  const std::size_t before = std::min(selected.location, kPrefixUnits);
  if (before > 0) anchor.prefix = client.text({selected.location - before, before});
  anchor.suffix = client.text({selected.location, kSuffixUnits});
  // A client answers with what it has: at the end of the text there is no unit after.
  if (anchor.suffix && anchor.suffix->empty()) anchor.suffix.reset();
  return anchor;
}

bool DictationAnchor::matches(const platform::InputClient& client) const {
  const std::optional<DictationAnchor> now = take(client);
  return now && *now == *this;
}

}  // namespace tumarly
