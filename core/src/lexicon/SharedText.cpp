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

SharedText SharedTextPool::Share(WideView text) {
  if (const auto found = texts_.find(text); found != texts_.end()) return found->second;
  SharedText shared(text);
  texts_.emplace(shared.text(), shared);
  return shared;
}

}  // namespace desktop_core
