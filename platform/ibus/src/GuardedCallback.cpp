#include "platform/ibus/GuardedCallback.h"

#include <string>

#include "platform/journal/Journal.h"

namespace platform {

void journalEscapedException(const char* callback, const std::exception_ptr& exception) noexcept {
  try {
    std::string message = std::string("An exception reached ") + callback;
    try {
      std::rethrow_exception(exception);
    } catch (const std::exception& e) {
      message += std::string(": ") + e.what();
    } catch (...) {
    }
    static const Journal journal(TUMARLY_BUNDLE_IDENTIFIER, "ibus");
    journal.error(message);
  } catch (...) {
    // Not even the line could be made: the callback still returns to GLib.
  }
}

}  // namespace platform
