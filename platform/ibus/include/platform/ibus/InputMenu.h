#pragma once

#include <string>
#include <vector>

namespace platform {

// The menu a desktop shows for the input method; on IBus it becomes the engine's properties.
struct InputMenuItem {
  enum class Kind { radio, action, separator };

  Kind kind = Kind::action;
  // Stable name of the item, handed back when it is chosen.
  std::string key;
  std::string title;
  bool on = false;

  bool operator==(const InputMenuItem&) const = default;
};

struct InputMenu {
  std::string title;
  std::vector<InputMenuItem> items;

  bool operator==(const InputMenu&) const = default;
};

}  // namespace platform
