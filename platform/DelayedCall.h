#pragma once

#include <QObject>
#include <functional>
#include <mutex>

// A call that runs on the thread owning this object (the GUI thread) after a delay.
// schedule() and cancel() may be called from any thread; a schedule replaces the pending one.
class DelayedCall : public QObject {
  Q_OBJECT
 public:
  explicit DelayedCall(std::function<void()> fn, QObject* parent = nullptr);

  void schedule(int ms);
  void cancel();
  bool pending() const;

 private:
  std::function<void()> fn_;
  mutable std::mutex mutex_;  // generation_ and pending_ change together
  quint64 generation_ = 0;
  bool pending_ = false;
};
