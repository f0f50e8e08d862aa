#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace tumarly {

// Clients by the names IBus reports for them: "gtk3-im:<program>" and "gtk4-im:<program>"
// for GTK programs, "QIBusInputContext" for every Qt program, "xim" for X clients.

// The clients in which the controller learns and counts typing events (exact match): text
// editors, office suites and browsers. Not terminals, and not Qt or X clients, which cannot
// be told apart from a terminal by name.
const std::set<std::string, std::less<>>& learningClients();

// Clients that compose the Chromium way (Chromium-based browsers and Electron programs),
// each with the client that must have focus while candidates are shown.
const std::map<std::string, std::string, std::less<>>& chromiumInputClients();

// The client is GNOME's text-input bridge ("gnome-shell"), which IBus names every program by
// under Wayland: it learns only in free-form fields.
bool isDesktopTextInputBridge(const std::optional<std::string>& bundleIdentifier);

// The client's name is a key of chromiumInputClients().
bool usesChromiumComposition(const std::optional<std::string>& bundleIdentifier);

}  // namespace tumarly
