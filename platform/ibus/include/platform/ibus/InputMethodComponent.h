#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// What the server tells IBus about itself: the component and its one engine.
struct InputMethodComponent {
  // The connection name: the component's name and the bus name the program requests.
  std::string connectionName;
  std::string engineName;
  std::string longName;
  // The engine's description, shown beside its long name.
  std::string description;
  std::string language;
  std::string icon;
  std::string exec;
  std::string setup;
  std::string version;
  std::string componentDescription = {};
  std::string author = {};
  std::string license = {};
  std::string homepage = {};
  std::string textdomain = {};
  std::string layout = "us";
  unsigned rank = 0;

  // The component file the build writes (share/ibus/component/tumarly.xml), as the daemon reads
  // it; nothing when it is missing, is not a component, or does not hold exactly one engine.
  static std::optional<InputMethodComponent> read(const std::filesystem::path& file);
};

// The path as one word of a command line: the daemon and the desktop's settings split the
// component's command lines as a shell does. Plain paths stay as they are.
std::string commandWord(const std::string& path);

}  // namespace platform
