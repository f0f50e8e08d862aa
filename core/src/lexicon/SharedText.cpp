/*
 * Implements shared immutable texts and a pool that hands out one copy of each text.
 */
#include "lexicon/SharedText.h"

#include <utility>

namespace desktop_core {

SharedText::SharedText(WideText text)
    : text_(text.empty() ? nullptr : std::make_shared<const WideText>(std::move(text))) {}

SharedText::SharedText(const char16_t* text) : SharedText(WideText(text)) {}

SharedText::SharedText(WideView text) : SharedText(WideText(text)) {}

SharedText& SharedText::operator+=(WideView more) {
  WideText joined = text();
  joined += more;
  return *this = SharedText(std::move(joined));
}

const WideText& SharedText::Empty() {
  static const WideText empty;
  return empty;
}

const SharedText& SharedTextPool::Share(WideView text) {
  if (last_ != nullptr && *last_ == text) return *last_;
  auto found = texts_.find(text);
  if (found == texts_.end()) {
    SharedText shared(text);
    const WideView key = shared.text();
    // The key views the heap text that the shared pointer holds, so moving `shared` into the map
    // leaves the key valid.
    found = texts_.emplace(key, std::move(shared)).first;
  }
  last_ = &found->second;
  return *last_;
}

}  // namespace desktop_core
