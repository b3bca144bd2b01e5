#include "platform/DelayedCall.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

void runEventsFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

bool runEventsUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && !timer.hasExpired(timeoutMs)) runEventsFor(10);
  return done();
}

struct Runs {
  int count = 0;
  bool onOwnerThread = true;
};

struct DelayedCase {
  const char* label;
  QList<int> schedules;  // made in this order from another thread
  bool cancelAfter;      // then cancelled from yet another thread
  int expectedRuns;
};

void PrintTo(const DelayedCase& c, std::ostream* os) { *os << c.label; }

class delayedCallTest : public testing::TestWithParam<DelayedCase> {};

// Schedules and cancels all happen on other threads before this (owner) thread runs its events,
// so the outcome does not depend on timing.
TEST_P(delayedCallTest, RunsOnceOnTheOwnerThreadForTheLatestSchedule) {
  Runs runs;
  QThread* owner = QThread::currentThread();
  DelayedCall call([&] {
    ++runs.count;
    runs.onOwnerThread = runs.onOwnerThread && QThread::currentThread() == owner;
  });
  std::thread([&] {
    for (int ms : GetParam().schedules) call.schedule(ms);
  }).join();
  EXPECT_TRUE(call.pending());
  if (GetParam().cancelAfter) {
    std::thread([&] { call.cancel(); }).join();
    EXPECT_FALSE(call.pending());
  }

  EXPECT_TRUE(runEventsUntil([&] { return runs.count >= GetParam().expectedRuns; }, 5000));
  runEventsFor(400);  // a stale timer would fire in this time
  EXPECT_EQ(runs.count, GetParam().expectedRuns);
  EXPECT_TRUE(runs.onOwnerThread);
  EXPECT_FALSE(call.pending());
}

INSTANTIATE_TEST_SUITE_P(Cases, delayedCallTest,
                         testing::Values(DelayedCase{"single", {30}, false, 1},
                                         DelayedCase{"replaced_by_a_later_one", {20, 200}, false, 1},
                                         DelayedCase{"replaced_by_a_sooner_one", {60000, 50}, false, 1},
                                         DelayedCase{"cancelled", {30, 60}, true, 0}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(delayedCallTimingTest, CancelFromAnotherThreadStopsARunningTimer) {
  int runs = 0;
  DelayedCall call([&] { ++runs; });
  call.schedule(300);
  QCoreApplication::processEvents();  // starts the timer
  std::thread([&] { call.cancel(); }).join();
  runEventsFor(600);
  EXPECT_EQ(runs, 0);
}

// The owner thread takes schedules in a busy event loop while the other thread keeps making
// them, with no lock or join between the two: what a schedule hands over must reach the owner
// through synchronisation the thread checker can see (the worker schedules this way).
TEST(delayedCallTimingTest, SchedulesFromARunningThreadAreTakenByABusyOwner) {
  std::atomic<int> runs{0};
  DelayedCall call([&] { runs.fetch_add(1, std::memory_order_relaxed); });
  std::atomic<bool> done{false};
  std::thread other([&] {
    for (int i = 0; i < 300; ++i) {
      call.schedule(0);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    done.store(true, std::memory_order_relaxed);
  });
  QElapsedTimer timer;
  timer.start();
  while (!done.load(std::memory_order_relaxed) && !timer.hasExpired(10000)) QCoreApplication::processEvents();
  other.join();
  EXPECT_TRUE(runEventsUntil([&] { return !call.pending(); }, 5000));
  EXPECT_GE(runs.load(), 1);
}

TEST(delayedCallTimingTest, TheCallMayScheduleItselfAgain) {
  int runs = 0;
  DelayedCall* self = nullptr;
  DelayedCall call([&] {
    if (++runs < 3) self->schedule(10);
  });
  self = &call;
  call.schedule(10);
  EXPECT_TRUE(runEventsUntil([&] { return runs == 3; }, 5000));
  runEventsFor(100);
  EXPECT_EQ(runs, 3);
}

}  // namespace
