#pragma once

#include <memory>
#include <unordered_map>

#include "text_helpers/WideText.h"

namespace desktop_core {

// A text that its copies share and none changes in place: the lexicon keeps the same thousand
// source notes on tens of thousands of words.
class SharedText {
 public:
  SharedText() = default;
  SharedText(WideText text);         // NOLINT(google-explicit-constructor): stands for a text
  SharedText(const char16_t* text);  // NOLINT(google-explicit-constructor)
  SharedText(WideView text);         // NOLINT(google-explicit-constructor)

  const WideText& text() const { return text_ ? *text_ : Empty(); }
  operator const WideText&() const { return text(); }  // NOLINT(google-explicit-constructor)
  operator WideView() const { return text(); }         // NOLINT(google-explicit-constructor)
  bool empty() const { return text().empty(); }

  // A text of its own with `more` after it; its former copies keep what they held.
  SharedText& operator+=(WideView more);

  friend bool operator==(const SharedText& a, const SharedText& b) {
    return a.text_ == b.text_ || a.text() == b.text();
  }
  friend bool operator==(const SharedText& a, WideView b) { return a.text() == b; }
  friend bool operator==(const SharedText& a, const char16_t* b) { return a.text() == b; }

 private:
  static const WideText& Empty();
  std::shared_ptr<const WideText> text_;
};

// One copy of each text, for the words of a lexicon being read.
class SharedTextPool {
 public:
  // The pool's copy of `text`, valid while the pool is.
  const SharedText& Share(WideView text);

 private:
  // Keyed by views into the shared texts themselves, which never move.
  std::unordered_map<WideView, SharedText> texts_;
  // The words of a list mostly follow each other with the same text: compared before hashed.
  const SharedText* last_ = nullptr;
};

}  // namespace desktop_core
