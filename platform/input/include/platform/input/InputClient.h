#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/input/TextRange.h"

namespace platform {

// The client of one input session: the text field of an application, as the input
// controller sees it. Ranges count UTF-16 code units of the client's document; the calls
// behave as a text-input client of the desktop the controller was first written for:
// marked text replaces itself, insertion replaces the marked text or else the selection.
class InputClient {
 public:
  virtual ~InputClient() = default;

  // The marked text's range; not found when nothing is marked.
  virtual TextRange markedRange() const = 0;
  // The selection, a caret being a selection of length 0; not found when unknown.
  virtual TextRange selectedRange() const = 0;
  // The document's text in the range; nothing when the client cannot say.
  virtual std::optional<std::u16string> text(TextRange range) const = 0;

  // Inserts committed text. A replacement range that is not found means: replace the
  // marked text if there is some, else the selection. Afterwards nothing is marked.
  virtual void insertText(std::u16string_view text, TextRange replacementRange) = 0;
  // Shows marked text, replacing the marked text or the selection as insertText does;
  // `selection` is relative to the marked text. Empty text removes the marked text.
  virtual void setMarkedText(std::u16string_view text, TextRange selection,
                             TextRange replacementRange) = 0;
  // The controller has dropped its composition without touching the client's text. A
  // client whose marked text belongs to the input method (an IBus preedit) hides it here;
  // a client that owns its marked text keeps it.
  virtual void forgetMarkedText() = 0;

  // The line rectangle at the character index (the caret's line beside that character);
  // nothing when the client cannot say.
  virtual std::optional<Rect> lineRect(std::size_t characterIndex) const = 0;

  // The client's application by name: for IBus the client name it reports
  // ("gtk3-im:gedit", "QIBusInputContext", "xim"); nothing when unknown.
  virtual std::optional<std::string> bundleIdentifier() const = 0;
  // The client offers text input at all (marked text, insertion).
  virtual bool offersTextInput() const = 0;
  // Typing goes into a password or PIN field: nothing typed may be kept, learned or counted.
  virtual bool secureInput() const = 0;
  // The field asks that nothing typed be remembered (a private browsing window): nothing is
  // learned or counted, though candidates still show.
  virtual bool privateInput() const { return false; }
  // The field takes free-form text, not a terminal, a number, a phone number, an address,
  // a password or a PIN.
  virtual bool freeFormInput() const { return true; }

  // Whether the client tells its text around the caret at all. One that does not is known
  // only by its caret rectangle (terminals, XIM).
  virtual bool reportsText() const { return true; }
  // Asks the client for its text afresh and calls `done` on the main thread once the answer
  // is in, or could not come in time: true when selectedRange() and text() then describe
  // the client as it is now, false when they cannot be trusted.
  virtual void refreshText(std::function<void(bool current)> done) { done(true); }
  // Whether what selectedRange() and text() answer now is already known to be the client's
  // present text, so that no refresh need be waited for.
  virtual bool textKnownCurrent() const { return true; }
};

}  // namespace platform
