/*
 * Runs posted tasks on a simulated clock that moves only through advance or runAll, stamping each
 * task with a due time and a posting sequence so that ties run in posting order.
 */
#include "platform/input/ManualScheduler.h"

#include <algorithm>
#include <utility>

namespace platform {

void ManualScheduler::post(std::chrono::milliseconds delay, Task task) {
  // Negative delays clamp to zero, so no task falls due before now.
  tasks_.push_back(
      {now_ + std::max(delay, std::chrono::milliseconds(0)), posted_++, std::move(task)});
}

bool ManualScheduler::runNextDueBy(std::chrono::milliseconds limit) {
  const auto next =
      std::min_element(tasks_.begin(), tasks_.end(), [](const auto& a, const auto& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
      });
  if (next == tasks_.end() || next->due > limit) return false;
  Pending pending = std::move(*next);
  tasks_.erase(next);
  now_ = std::max(now_, pending.due);
  pending.task();
  return true;
}

void ManualScheduler::advance(std::chrono::milliseconds span) {
  const auto end = now_ + span;
  // Tasks posted by running tasks are found too, if they fall due by end.
  while (runNextDueBy(end)) {
  }
  now_ = end;
}

void ManualScheduler::runAll() {
  while (runNextDueBy(std::chrono::milliseconds::max())) {
  }
}

}  // namespace platform
