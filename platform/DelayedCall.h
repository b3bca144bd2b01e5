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

 signals:
  // Emitted by schedule() on any thread; delivered queued to the owner thread.
  void scheduled();

 private:
  void startTimer();

  std::function<void()> fn_;
  mutable std::mutex mutex_;  // the fields below change together
  quint64 generation_ = 0;
  quint64 startedGeneration_ = 0;
  int delayMs_ = 0;
  bool pending_ = false;
};
