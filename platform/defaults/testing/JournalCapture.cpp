#include "JournalCapture.h"

#include <cstdarg>
#include <mutex>
#include <string_view>

namespace platform::testing {
namespace {

std::mutex mutex;
std::vector<std::string> messages;

}  // namespace

std::vector<std::string> journalMessages() {
  const std::lock_guard lock(mutex);
  return messages;
}

void clearJournal() {
  const std::lock_guard lock(mutex);
  messages.clear();
}

std::vector<std::string> journalMessagesWith(const std::string& text) {
  std::vector<std::string> found;
  for (const std::string& message : journalMessages())
    if (message.find(text) != std::string::npos) found.push_back(message);
  return found;
}

}  // namespace platform::testing

extern "C" {

// Stands in for libsystemd's (what sd_journal_send expands to), which writes to the system's
// journal socket. Takes the fields' formats with %s, %d and %i only, as the journal logger
// writes them.
int sd_journal_send_with_location(const char*, const char*, const char*, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string message;
  for (const char* field = format; field != nullptr; field = va_arg(args, const char*)) {
    std::string text;
    for (const char* at = field; *at != '\0'; ++at) {
      if (at[0] == '%' && at[1] == 's') {
        text += va_arg(args, const char*);
        ++at;
      } else if (at[0] == '%' && (at[1] == 'd' || at[1] == 'i')) {
        text += std::to_string(va_arg(args, int));
        ++at;
      } else {
        text += *at;
      }
    }
    if (std::string_view(text).starts_with("MESSAGE=")) message = text.substr(8);
  }
  va_end(args);
  const std::lock_guard lock(platform::testing::mutex);
  platform::testing::messages.push_back(message);
  return 0;
}

}  // extern "C"
