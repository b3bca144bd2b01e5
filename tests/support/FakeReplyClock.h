#pragma once

#include <QByteArray>
#include <functional>
#include <utility>
#include <vector>

#include "ui/main/ReplyAssembler.h"

// The reply assembly's port, timers and clock, driven by the test.

// Time stands still until advanced; timers fire in due order as it passes them.
class FakeClock {
 public:
  class Timer : public ReplyAssembler::Timer {
   public:
    Timer(FakeClock& clock, std::function<void()> fire) : clock_(clock), fire_(std::move(fire)) {}
    void start(int ms) override {
      active_ = true;
      due_ = clock_.now + ms;
    }
    void stop() override { active_ = false; }
    bool isActive() const override { return active_; }

   private:
    friend class FakeClock;
    FakeClock& clock_;
    std::function<void()> fire_;
    bool active_ = false;
    qint64 due_ = 0;
  };

  void advanceTo(qint64 target) {
    for (;;) {
      Timer* next = nullptr;
      for (Timer* t : timers) {
        if (t->active_ && t->due_ <= target && (!next || t->due_ < next->due_)) next = t;
      }
      if (!next) break;
      now = next->due_;
      next->active_ = false;
      next->fire_();
    }
    now = target;
  }

  qint64 now = 0;
  std::vector<Timer*> timers;
};

class FakePort : public ReplyAssembler::Source {
 public:
  qint64 pendingBytes() const override { return pending.size(); }
  QByteArray readAll() override { return std::exchange(pending, {}); }
  QByteArray pending;
};

// The reply assembly on that clock and port.
struct FakeReplyPath {
  FakeReplyPath() { clock.timers = {&look, &quiet}; }
  FakeReplyPath(const FakeReplyPath&) = delete;
  FakeReplyPath& operator=(const FakeReplyPath&) = delete;

  // Bytes arriving at a time, as the port reports them.
  void arrive(qint64 at, const QByteArray& bytes) {
    clock.advanceTo(at);
    port.pending += bytes;
    assembler.dataAvailable();
  }

  FakeClock clock;
  FakePort port;
  FakeClock::Timer look{clock, [this] { assembler.lookTimeUp(); }};
  FakeClock::Timer quiet{clock, [this] { assembler.quietTimeUp(); }};
  ReplyAssembler assembler{port, look, quiet, [this] { return clock.now; }};
};
