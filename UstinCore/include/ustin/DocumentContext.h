#pragma once

#include <optional>
#include <string>

#include "ustin/DocumentID.h"

namespace ustin {

// A snapshot of the text around a document's caret, in the UTF-16 units clients report.
// An absent text is one the client did not give, which is not the same as an empty one.
struct DocumentContext {
  DocumentID document;
  std::optional<std::u16string> before;
  std::optional<std::u16string> after;
  std::optional<std::u16string> selection;

  friend bool operator==(const DocumentContext&, const DocumentContext&) = default;
};

}  // namespace ustin
