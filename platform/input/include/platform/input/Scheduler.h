#pragma once

#include <chrono>
#include <functional>

namespace platform {

// Runs deferred work on the main loop: the controller's 40 ms candidate display and its
// 50 ms and 100 ms re-checks before learning. Tasks run in the order of their due times
// (ties in the order they were posted), never inside post().
class Scheduler {
 public:
  using Task = std::function<void()>;

  virtual ~Scheduler() = default;
  virtual void post(std::chrono::milliseconds delay, Task task) = 0;
};

}  // namespace platform
