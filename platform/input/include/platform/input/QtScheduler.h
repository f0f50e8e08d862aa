#pragma once

#include <memory>

#include "platform/input/Scheduler.h"

class QObject;

namespace platform {

// Deferred work on Qt timers of the thread that made the scheduler (the main thread). Tasks
// still pending when the scheduler goes away never run.
class QtScheduler final : public Scheduler {
 public:
  QtScheduler();
  ~QtScheduler() override;

  void post(std::chrono::milliseconds delay, Task task) override;

 private:
  std::unique_ptr<QObject> context_;
};

}  // namespace platform
