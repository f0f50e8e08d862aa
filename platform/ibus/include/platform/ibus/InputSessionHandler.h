#pragma once

#include <cstddef>
#include <string>

#include "platform/ibus/InputMenu.h"
#include "platform/input/KeyEvent.h"

namespace platform {

// The input method's side of one client session (one IBus input context): what the server
// hands it. Made by the server's factory when a context first gets focus, with the context's
// client, and kept while the server lives, whichever engine object serves the context.
class InputSessionHandler {
 public:
  virtual ~InputSessionHandler() = default;

  // A key-down event; true when the input method consumed it.
  virtual bool handle(const KeyEvent& event) = 0;
  // The session got focus.
  virtual void activate() = 0;
  // The client asks for the composition to be committed (IBus reset).
  virtual void commitComposition() = 0;
  // The session lost focus.
  virtual void deactivate() = 0;
  // A candidate of IBus's lookup table was clicked (the page's index).
  virtual void selectCandidate(std::size_t index) = 0;
  // The input menu, built afresh from the stored preferences.
  virtual InputMenu menu() = 0;
  // A menu item was chosen, by its key.
  virtual void menuItemChosen(const std::string& key) = 0;
};

}  // namespace platform
