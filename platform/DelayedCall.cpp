#include "platform/DelayedCall.h"

#include <QTimer>

DelayedCall::DelayedCall(std::function<void()> fn, QObject* parent) : QObject(parent), fn_(std::move(fn)) {
  // The connection is made here, on the owner thread, and a schedule hands its delay over in the
  // locked fields only: nothing built on the scheduling thread is read on the owner thread without
  // the lock, so the hand-over is one a thread checker can follow.
  connect(this, &DelayedCall::scheduled, this, &DelayedCall::startTimer, Qt::QueuedConnection);
}

// Timers belong to the owner thread, so the timer is started there; each schedule gets a new
// generation and only the timer of the latest one may run the call.
void DelayedCall::schedule(int ms) {
  {
    std::lock_guard lock(mutex_);
    ++generation_;
    delayMs_ = ms;
    pending_ = true;
  }
  emit scheduled();
}

void DelayedCall::startTimer() {
  quint64 generation = 0;
  int ms = 0;
  {
    std::lock_guard lock(mutex_);
    if (!pending_ || startedGeneration_ == generation_) return;  // cancelled, or already started
    generation = startedGeneration_ = generation_;
    ms = delayMs_;
  }
  QTimer::singleShot(ms, this, [this, generation] {
    {
      std::lock_guard lock(mutex_);
      if (generation != generation_ || !pending_) return;
      pending_ = false;
    }
    fn_();
  });
}

void DelayedCall::cancel() {
  std::lock_guard lock(mutex_);
  ++generation_;
  pending_ = false;
}

bool DelayedCall::pending() const {
  std::lock_guard lock(mutex_);
  return pending_;
}
