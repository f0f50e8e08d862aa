/*
 * Maps Journal levels to syslog priorities and sends each message to the systemd journal, with the
 * subsystem and category as extra fields.
 */
#include "platform/journal/Journal.h"

#include <syslog.h>
#include <systemd/sd-journal.h>

#include <utility>

namespace platform {
namespace {

int Priority(Journal::Level level) {
  switch (level) {
    case Journal::Level::error:
      return LOG_ERR;
    case Journal::Level::notice:
      return LOG_NOTICE;
    case Journal::Level::info:
      return LOG_INFO;
    case Journal::Level::debug:
      return LOG_DEBUG;
  }
  // Reached only by a level outside the enumerators.
  return LOG_INFO;
}

}  // namespace

Journal::Journal(std::string subsystem, std::string category)
    : subsystem_(std::move(subsystem)), category_(std::move(category)) {}

void Journal::log(Level level, std::string_view message) const {
  // Copied because a string_view need not end in a NUL, which %s requires.
  const std::string text(message);
  sd_journal_send("MESSAGE=%s", text.c_str(), "PRIORITY=%i", Priority(level), "SUBSYSTEM=%s",
                  subsystem_.c_str(), "CATEGORY=%s", category_.c_str(), nullptr);
}

}  // namespace platform
