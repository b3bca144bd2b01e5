#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

class SerialPort;
class serialCommand;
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
//
// The head goes out in portions the port takes without blocking, each written under the queue's
// lock, with the waits for the port in between made without it: the GUI thread never waits long
// on the lock, and a long bridge text drains at the adapter's pace while what follows waits behind
// it. A command line must go out whole within writeBoundMs; bridge text may take as long as it
// needs while the port keeps taking bytes, but not writeBoundMs without taking any. A write that
// fails or misses its bound abandons the port's output and the port is handled as lost.
class serialThread {
 public:
  static constexpr int idleSleepMs = 100;
  static constexpr int waitSleepMs = 20;
  static constexpr int writeTimeoutMs = 500;
  static constexpr int writeBoundMs = 2000;
  static constexpr int writableWaitMs = 50;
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
  // What the rest of a pass does after its look at the queue.
  struct passEnd {
    int sleepMs = 0;                 // sleep this long, then the next pass; 0: wait for the reply
    SerialPort* waitWritable = nullptr;  // or: wait until this port takes bytes again
  };
  // Steps 2 to 5 of a pass under the queue's lock: one portion of the head is written.
  passEnd lookAndWrite();
  // Under the queue's lock: the head being written is written no further.
  void endWriting();

  // The command being written (worker thread only): its bytes and how far they went out.
  std::shared_ptr<serialCommand> writing_;
  QByteArray out_;
  qsizetype written_ = 0;
  bool awaited_ = false;  // a command line, not bridge text
  std::chrono::steady_clock::time_point writeStarted_;
  std::chrono::steady_clock::time_point lastProgress_;

  std::shared_ptr<serialQueue> queue_;
  std::shared_ptr<const adapterInUse> tarvo_;
  const std::atomic<bool>& isExit_;
  std::atomic<bool> stopRequested_{false};
  std::atomic<bool> running_{false};
  std::mutex threadMutex_;
  bool started_ = false;
  std::thread thread_;
};
