#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

class serialQueue;
class tarvoHostAdapter;

// The adapter in use as the worker sees it: replaced by the GUI thread, read by the worker, which
// keeps its own reference for the length of a pass.
class adapterInUse {
 public:
  std::shared_ptr<tarvoHostAdapter> get() const;
  void set(std::shared_ptr<tarvoHostAdapter> adapter);

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<tarvoHostAdapter> adapter_;
};

// The worker that writes queued commands to the adapter's port, one at a time: idle looks every
// 100 ms, and while a written command awaits its reply, waits in steps of at most 20 ms that the
// retirement of the head ends at once. It never touches a window.
class serialThread {
 public:
  static constexpr int idleSleepMs = 100;
  static constexpr int waitSleepMs = 20;
  static constexpr int writeTimeoutMs = 500;
  // Ends every command line the worker writes; the port probe uses it too.
  static constexpr char lineEnding = '\n';

  // isExit is the program's exit flag; it must outlive this object.
  serialThread(std::shared_ptr<serialQueue> queue, std::shared_ptr<const adapterInUse> tarvo,
               const std::atomic<bool>& isExit);
  ~serialThread();  // stops and joins
  serialThread(const serialThread&) = delete;
  serialThread& operator=(const serialThread&) = delete;

  void start();  // once; later calls do nothing
  // Ends the loop at its next look even when the exit flag is not set, and waits for it. Idempotent.
  void stop();
  // Waits for the loop to end by itself (after the exit flag is set). Idempotent.
  void join();
  bool isRunning() const;

 private:
  void run();
  bool exiting() const;
  // Steps 2 to 5 of a pass under the queue's lock; returns the sleep before the wait step (0: none).
  int lookAndWrite();

  std::shared_ptr<serialQueue> queue_;
  std::shared_ptr<const adapterInUse> tarvo_;
  const std::atomic<bool>& isExit_;
  std::atomic<bool> stopRequested_{false};
  std::atomic<bool> running_{false};
  std::mutex threadMutex_;
  bool started_ = false;
  std::thread thread_;
};
