/*
 * Captures journal entries in memory for tests. The C-linkage sd_journal_send_with_location
 * expands each field's format with its arguments and appends the resulting field list, as one
 * entry, to a vector guarded by a mutex. journalEntries copies that vector under the same lock, so
 * journalMessages and journalMessagesWith scan a copy without holding the lock. clearJournal
 * empties the store between tests.
 */
#include "tumarly_testing/JournalCapture.h"

#include <cstdarg>
#include <mutex>
#include <string_view>

namespace tumarly::testing {
namespace {

std::mutex mutex;
std::vector<JournalEntry> entries;

}  // namespace

std::vector<JournalEntry> journalEntries() {
  const std::lock_guard lock(mutex);
  return entries;
}

std::vector<std::string> journalMessages() {
  std::vector<std::string> messages;
  for (const JournalEntry& entry : journalEntries()) {
    // An entry with no MESSAGE= field yields an empty string, so the result keeps one message per
    // entry; if several fields match, the last one wins.
    std::string message;
    for (const std::string& field : entry)
      if (std::string_view(field).starts_with("MESSAGE=")) message = field.substr(8);
    messages.push_back(message);
  }
  return messages;
}

void clearJournal() {
  const std::lock_guard lock(mutex);
  entries.clear();
}

std::vector<std::string> journalMessagesWith(const std::string& text) {
  std::vector<std::string> found;
  for (const std::string& message : journalMessages())
    if (message.find(text) != std::string::npos) found.push_back(message);
  return found;
}

}  // namespace tumarly::testing

extern "C" {

// Stands in for libsystemd's (what sd_journal_send expands to), which writes to the system's
// journal socket. Takes the fields' formats with %s, %d and %i only, as the journal logger
// writes them.
int sd_journal_send_with_location(const char*, const char*, const char*, const char* format, ...) {
  va_list args;
  va_start(args, format);
  tumarly::testing::JournalEntry entry;
  // The format is the first field. Each later field comes as a const char* argument after the
  // previous field's values, and a null pointer ends the list.
  for (const char* field = format; field != nullptr; field = va_arg(args, const char*)) {
    std::string text;
    for (const char* at = field; *at != '\0'; ++at) {
      if (at[0] == '%' && at[1] == 's') {
        text += va_arg(args, const char*);
        // Steps past the conversion letter. A % followed by any other character is copied as it
        // is.
        ++at;
      } else if (at[0] == '%' && (at[1] == 'd' || at[1] == 'i')) {
        text += std::to_string(va_arg(args, int));
        ++at;
      } else {
        text += *at;
      }
    }
    entry.push_back(text);
  }
  va_end(args);
  const std::lock_guard lock(tumarly::testing::mutex);
  tumarly::testing::entries.push_back(entry);
  return 0;
}

}  // extern "C"
