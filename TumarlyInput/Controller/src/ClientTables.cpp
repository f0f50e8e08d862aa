#include "Controller/ClientTables.h"

namespace tumarly {
namespace {

constexpr std::string_view kGtk3 = "gtk3-im:";
constexpr std::string_view kGtk4 = "gtk4-im:";

// Programs whose text is the user's own writing, by program name. Both GTK generations:
// a program may be built against either.
constexpr std::string_view kLearningPrograms[] = {
    // Text editors and notes.
    "gedit",
    "gnome-text-editor",
    "org.gnome.TextEditor",
    "mousepad",
    "pluma",
    "xed",
    "geany",
    "gnote",
    "abiword",
    // Office suites (LibreOffice's GTK front end names itself after the module in use).
    "soffice",
    "soffice.bin",
    "libreoffice",
    "libreoffice-writer",
    "libreoffice-calc",
    "libreoffice-impress",
    "gnumeric",
    // Browsers that use the GTK input method; Chromium-based ones are in the other table.
    "firefox",
    "firefox-esr",
    "epiphany",
    "org.gnome.Epiphany",
};

// Chromium-based browsers and Electron programs, by program name.
constexpr std::string_view kChromiumPrograms[] = {
    "chromium",       "chromium-browser", "google-chrome",
    "microsoft-edge", "brave-browser",    "vivaldi-bin",
    "code",           "codium",           "electron",
};

// The name IBus gives every client on GNOME under Wayland: the desktop's own text-input
// bridge, behind which any program may stand.
constexpr std::string_view kDesktopBridge = "gnome-shell";

std::string named(std::string_view toolkit, std::string_view program) {
  return std::string(toolkit) + std::string(program);
}

}  // namespace

const std::set<std::string, std::less<>>& learningClients() {
  static const std::set<std::string, std::less<>> clients = [] {
    std::set<std::string, std::less<>> names;
    for (std::string_view program : kLearningPrograms) {
      names.insert(named(kGtk3, program));
      names.insert(named(kGtk4, program));
    }
    return names;
  }();
  return clients;
}

const std::map<std::string, std::string, std::less<>>& chromiumInputClients() {
  // Focus is per input context on IBus, so the client that must have focus is the client.
  static const std::map<std::string, std::string, std::less<>> clients = [] {
    std::map<std::string, std::string, std::less<>> names;
    for (std::string_view program : kChromiumPrograms) {
      for (std::string_view toolkit : {kGtk3, kGtk4}) {
        names.emplace(named(toolkit, program), named(toolkit, program));
      }
    }
    return names;
  }();
  return clients;
}

bool isDesktopTextInputBridge(const std::optional<std::string>& bundleIdentifier) {
  return bundleIdentifier == kDesktopBridge;
}

bool usesChromiumComposition(const std::optional<std::string>& bundleIdentifier) {
  return bundleIdentifier && chromiumInputClients().contains(*bundleIdentifier);
}

}  // namespace tumarly
