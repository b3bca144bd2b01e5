#include "protocol/serialThread.h"

#include <chrono>

#include "platform/DelayedCall.h"
#include "platform/SerialPort.h"
#include "protocol/serialQueue.h"
#include "protocol/tarvoHostAdapter.h"

std::shared_ptr<tarvoHostAdapter> adapterInUse::get() const {
  std::lock_guard lock(mutex_);
  return adapter_;
}

void adapterInUse::set(std::shared_ptr<tarvoHostAdapter> adapter) {
  std::shared_ptr<tarvoHostAdapter> previous;
  {
    std::lock_guard lock(mutex_);
    previous = std::exchange(adapter_, std::move(adapter));
  }
  // `previous` is released here, outside the lock.
}

serialThread::serialThread(std::shared_ptr<serialQueue> queue,
                           std::shared_ptr<const adapterInUse> tarvo,
                           const std::atomic<bool>& isExit)
    : queue_(std::move(queue)), tarvo_(std::move(tarvo)), isExit_(isExit) {}

serialThread::~serialThread() { stop(); }

void serialThread::start() {
  std::lock_guard lock(threadMutex_);
  if (started_) return;
  started_ = true;
  running_ = true;
  thread_ = std::thread([this] {
    run();
    running_ = false;
  });
}

void serialThread::stop() {
  stopRequested_ = true;
  join();
}

void serialThread::join() {
  std::lock_guard lock(threadMutex_);
  if (thread_.joinable()) thread_.join();
}

bool serialThread::isRunning() const { return running_; }

bool serialThread::exiting() const { return isExit_.load() || stopRequested_.load(); }

void serialThread::run() {
  using std::chrono::milliseconds;
  while (!exiting()) {
    if (const int sleepMs = lookAndWrite(); sleepMs > 0) {
      std::this_thread::sleep_for(milliseconds(sleepMs));
    } else {
      // The exit flag is read before the queue, so a worker told to exit touches nothing more.
      // Each wait step ends early when the reply handler retires the head.
      while (!exiting() && queue_->awaitReply(milliseconds(waitSleepMs))) {
        std::this_thread::yield();
      }
    }
    std::this_thread::yield();
  }
}

int serialThread::lookAndWrite() {
  // Declared before the lock: if this is the last reference to an adapter the GUI thread has
  // replaced, it is released after the queue's lock.
  std::shared_ptr<tarvoHostAdapter> adapter;
  std::lock_guard lock(queue_->mutex_);
  auto& entries = queue_->commandArray_;
  if (entries.empty()) return idleSleepMs;
  const std::shared_ptr<serialCommand> c = entries.front();
  if (c->sent.load()) {
    // Written in an earlier pass: wait for its reply. A written head whose flag was cleared without
    // removing it would otherwise make every pass return at once and spin.
    return queue_->waitForResponse_ ? 0 : waitSleepMs;
  }

  adapter = tarvo_->get();
  SerialPort* port = adapter ? adapter->usb.load() : nullptr;
  if (port == nullptr) return idleSleepMs;  // stays queued and unsent until a port is in use

  // Marked and flagged before the write, so the reply handler never sees a written head unmarked.
  c->sent = true;
  if (c->cmdEnum == tarvoHostAdapter::uartBridgeData) {
    queue_->waitForResponse_ = false;
    port->write(c->cmd.toUtf8());
    entries.pop_front();
  } else {
    queue_->waitForResponse_ = true;
    port->write((c->cmd + QLatin1Char(lineEnding)).toUtf8());
    adapter->writeTimeoutCall().schedule(writeTimeoutMs);  // replaces a pending one
  }
  return 0;
}
