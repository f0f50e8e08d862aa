/*
 * Checks ManualScheduler's due order and clock, and that QtScheduler runs a task only from the Qt
 * event loop after its delay and never runs the tasks of a destroyed scheduler.
 */
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <string>

#include "platform/input/ManualScheduler.h"
#include "platform/input/QtScheduler.h"

namespace platform {
namespace {

using std::chrono::milliseconds;

TEST(ManualSchedulerTest, RunsTasksInDueOrderOnlyWhenTheClockReachesThem) {
  ManualScheduler scheduler;
  std::string log;
  scheduler.post(milliseconds(50), [&] { log += "b"; });
  scheduler.post(milliseconds(40), [&] { log += "a"; });
  scheduler.post(milliseconds(50), [&] { log += "c"; });
  // At 39 ms nothing is due; 11 more ms reach 50, running a at 40 and then b and c, both due at
  // 50, in posting order.
  scheduler.advance(milliseconds(39));
  EXPECT_EQ(log, "");
  scheduler.advance(milliseconds(11));
  EXPECT_EQ(log, "abc") << "ties run in the order they were posted";
  EXPECT_EQ(scheduler.now(), milliseconds(50));
}

TEST(ManualSchedulerTest, TasksPostedByTasksRunWhenTheyFallDueInTheSameSpan) {
  ManualScheduler scheduler;
  std::string log;
  scheduler.post(milliseconds(50), [&] {
    log += "1";
    scheduler.post(milliseconds(100), [&] { log += "2"; });
  });
  // The inner task is posted at 50 ms with a 100 ms delay, so it falls due at 150, one ms past
  // this span.
  scheduler.advance(milliseconds(149));
  EXPECT_EQ(log, "1");
  scheduler.advance(milliseconds(1));
  EXPECT_EQ(log, "12");
  EXPECT_EQ(scheduler.pending(), 0u);
}

TEST(QtSchedulerTest, RunsOnTheEventLoopAfterTheDelayAndNeverAfterItsEnd) {
  int argc = 1;
  char name[] = "test";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  bool ran = false;
  bool stale = false;
  {
    QtScheduler gone;
    gone.post(milliseconds(1), [&] { stale = true; });
  }
  QtScheduler scheduler;
  QElapsedTimer timer;
  timer.start();
  scheduler.post(milliseconds(20), [&] {
    ran = true;
    app.quit();
  });
  EXPECT_FALSE(ran) << "never inside post()";
  // A fallback quit bounds the event loop if the 20 ms task never runs.
  scheduler.post(milliseconds(2000), [&] { app.quit(); });
  app.exec();
  EXPECT_TRUE(ran);
  EXPECT_GE(timer.elapsed(), 19);
  EXPECT_FALSE(stale);
}

}  // namespace
}  // namespace platform
