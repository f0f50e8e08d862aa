#pragma once

#include <optional>
#include <string>

// GNOME's desktop settings read through GSettings, kept apart from Qt's headers (GLib's and Qt's
// keywords clash). Each function answers nothing when the schema or key is not installed.
namespace platform::gnome {

std::optional<std::string> interfaceString(const char* key);
std::optional<bool> interfaceBoolean(const char* key);
std::optional<bool> accessibilityBoolean(const char* key);

}  // namespace platform::gnome
