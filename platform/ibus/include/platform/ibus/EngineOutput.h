#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

// What an input session sends to IBus through the engine that serves it. The server's
// implementation drops the calls while the engine is not on this session's input context.
class EngineOutput {
 public:
  virtual ~EngineOutput() = default;

  // Shows the preedit (the client's marked text), with the cursor after `cursorCodePoints`
  // code points; the daemon commits a shown preedit itself when the client loses focus.
  virtual void showPreedit(const std::u16string& text, std::size_t cursorCodePoints) = 0;
  virtual void hidePreedit() = 0;
  virtual void commitText(const std::u16string& text) = 0;
  // Asks the client to send its surrounding text; it arrives later, if at all.
  virtual void requestSurroundingText() = 0;

  // The candidates in IBus's lookup table, drawn by the desktop's IBus panel: the typed code
  // as auxiliary text, the highlight as the table's cursor.
  virtual void showLookupTable(const std::u16string& auxiliaryText,
                               const std::vector<std::u16string>& candidates,
                               std::size_t highlighted) = 0;
  virtual void hideLookupTable() = 0;

  // A line of status in IBus's auxiliary text, drawn by the desktop's panel (dictation's
  // state where our own panel cannot be placed).
  virtual void showAuxiliaryText(const std::u16string& text) = 0;
  virtual void hideAuxiliaryText() = 0;
};

}  // namespace platform
