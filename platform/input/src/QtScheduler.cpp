#include "platform/input/QtScheduler.h"

#include <QObject>
#include <QTimer>

namespace platform {

QtScheduler::QtScheduler() : context_(std::make_unique<QObject>()) {}

QtScheduler::~QtScheduler() = default;

void QtScheduler::post(std::chrono::milliseconds delay, Task task) {
  // The context object ends every pending timer with the scheduler.
  QTimer::singleShot(delay, context_.get(), [task = std::move(task)] { task(); });
}

}  // namespace platform
