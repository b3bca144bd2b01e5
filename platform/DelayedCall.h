#pragma once

#include <QObject>
#include <atomic>
#include <functional>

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
  std::atomic<quint64> generation_{0};
  std::atomic<bool> pending_{false};
};
