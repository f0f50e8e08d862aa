#pragma once

#include <string>
#include <string_view>

namespace platform {

// Writes events to the systemd journal under a subsystem (the bundle identifier) and a
// category, as the fields SUBSYSTEM and CATEGORY. Messages must never hold typed text.
// A journal that cannot be reached drops the line: logging never fails its caller.
class Journal {
 public:
  enum class Level { error, notice, info, debug };

  Journal(std::string subsystem, std::string category);

  void log(Level level, std::string_view message) const;
  void error(std::string_view message) const { log(Level::error, message); }
  void notice(std::string_view message) const { log(Level::notice, message); }
  void info(std::string_view message) const { log(Level::info, message); }

  const std::string& subsystem() const { return subsystem_; }
  const std::string& category() const { return category_; }

 private:
  std::string subsystem_;
  std::string category_;
};

}  // namespace platform
