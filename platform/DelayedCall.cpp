#include "platform/DelayedCall.h"

#include <QTimer>

DelayedCall::DelayedCall(std::function<void()> fn, QObject* parent) : QObject(parent), fn_(std::move(fn)) {}

// Timers belong to the owner thread, so the timer is started there; each schedule gets a new
// generation and only the timer of the latest one may run the call.
void DelayedCall::schedule(int ms) {
  quint64 generation = 0;
  {
    std::lock_guard lock(mutex_);
    generation = ++generation_;
    pending_ = true;
  }
  QMetaObject::invokeMethod(
      this,
      [this, generation, ms] {
        QTimer::singleShot(ms, this, [this, generation] {
          {
            std::lock_guard lock(mutex_);
            if (generation != generation_ || !pending_) return;
            pending_ = false;
          }
          fn_();
        });
      },
      Qt::QueuedConnection);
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
