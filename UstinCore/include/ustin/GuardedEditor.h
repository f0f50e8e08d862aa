#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ustin/DocumentContext.h"
#include "ustin/DocumentID.h"
#include "ustin/TextDocumentPort.h"

namespace ustin {

// The one door into a client document: every write names the document it is meant for
// and is refused when another one is behind the port. It also paces a held delete key by
// telling whether the client already shows the last tracked deletion.
class GuardedEditor {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  enum class RepeatAvailability { ready, waiting, stopped };

  static constexpr std::chrono::milliseconds kRepeatWindow{450};

  // The port must outlive the editor.
  explicit GuardedEditor(TextDocumentPort& document, Clock clock = std::chrono::steady_clock::now);

  std::optional<DocumentID> documentID() const { return document_.documentID(); }

  bool insert(std::u32string_view text, const DocumentID& id);
  void deleteBackward(const DocumentID& id, bool trackRepeat);
  RepeatAvailability repeatAvailability(const DocumentID& id) const;
  void endRepeat() { repeatedDelete_.reset(); }

 private:
  struct RepeatDelete {
    DocumentContext before;
    std::u16string expectedPrefix;
    std::chrono::steady_clock::time_point deadline;
  };

  bool isBehindPort(const DocumentID& id) const { return document_.documentID() == id; }

  TextDocumentPort& document_;
  Clock clock_;
  std::optional<RepeatDelete> repeatedDelete_;
};

}  // namespace ustin
