#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/input/Scheduler.h"

namespace platform {

// A scheduler on a clock that moves only when told to, so that tests of timed behaviour run
// at once and exactly.
class ManualScheduler final : public Scheduler {
 public:
  void post(std::chrono::milliseconds delay, Task task) override;

  // Moves the clock forward, running every task that falls due on the way, in due order;
  // tasks they post run too when they fall due within the same span.
  void advance(std::chrono::milliseconds span);
  // Runs everything pending, however far ahead, and whatever that posts.
  void runAll();

  std::chrono::milliseconds now() const { return now_; }
  std::size_t pending() const { return tasks_.size(); }

 private:
  struct Pending {
    std::chrono::milliseconds due;
    std::uint64_t order;
    Task task;
  };
  bool runNextDueBy(std::chrono::milliseconds limit);

  std::chrono::milliseconds now_{0};
  std::uint64_t posted_ = 0;
  std::vector<Pending> tasks_;
};

}  // namespace platform
