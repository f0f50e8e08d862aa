#pragma once

#include <optional>
#include <string_view>

#include "ustin/DocumentContext.h"
#include "ustin/DocumentID.h"

namespace ustin {

// The client document behind the caret, as the guarded editor reaches it.
class TextDocumentPort {
 public:
  virtual ~TextDocumentPort() = default;

  virtual std::optional<DocumentID> documentID() const = 0;
  virtual std::optional<DocumentContext> context() const = 0;
  virtual void insert(std::u32string_view text) = 0;
  virtual void deleteBackward() = 0;
};

}  // namespace ustin
