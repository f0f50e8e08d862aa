#pragma once

#include <optional>
#include <string>

// GNOME's desktop settings read through GSettings, kept apart from Qt's headers (GLib's and Qt's
// keywords clash). Each function answers nothing when the schema or key is not installed.
namespace platform::gnome {

std::optional<std::string> interfaceString(const char* key);
std::optional<bool> interfaceBoolean(const char* key);
std::optional<bool> accessibilityBoolean(const char* key);

// Calls `changed(data)` on the main context when any key of the interface or accessibility
// settings changes; returns the handler ids (0 when a schema is missing) for unwatch.
struct Watch {
  unsigned long interfaceHandler = 0;
  unsigned long accessibilityHandler = 0;
};
Watch watch(void (*changed)(void* data), void* data);
void unwatch(const Watch& watch);

}  // namespace platform::gnome
