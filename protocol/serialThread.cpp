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
    const passEnd end = lookAndWrite();
    if (end.waitWritable != nullptr) {
      end.waitWritable->waitWritable(writableWaitMs);
    } else if (end.sleepMs > 0) {
      std::this_thread::sleep_for(milliseconds(end.sleepMs));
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

void serialThread::endWriting() {
  if (writing_) writing_->writing = false;
  writing_.reset();
  out_.clear();
  written_ = 0;
}

serialThread::passEnd serialThread::lookAndWrite() {
  using Clock = std::chrono::steady_clock;
  // Declared before the lock: if this is the last reference to an adapter the GUI thread has
  // replaced, it is released after the queue's lock.
  std::shared_ptr<tarvoHostAdapter> adapter;
  std::lock_guard lock(queue_->mutex_);
  auto& entries = queue_->commandArray_;

  // Emptied meanwhile (the connection ends): the rest of a command line still goes out, so the
  // adapter never holds half a line; the rest of bridge text is dropped.
  const bool orphan = writing_ && (entries.empty() || entries.front() != writing_);
  if (orphan && !awaited_) endWriting();

  if (!writing_) {
    if (entries.empty()) return {idleSleepMs};
    const std::shared_ptr<serialCommand>& c = entries.front();
    if (c->sent.load()) {
      // Written in an earlier pass: wait for its reply. A written head whose flag was cleared
      // without removing it would otherwise make every pass return at once and spin.
      return {queue_->waitForResponse_ ? 0 : waitSleepMs};
    }
  }

  adapter = tarvo_->get();
  SerialPort* port = adapter ? adapter->usb.load() : nullptr;
  if (port == nullptr) {
    endWriting();  // written again from its start once a port is in use
    return {idleSleepMs};  // stays queued and unsent until a port is in use
  }

  const Clock::time_point now = Clock::now();
  if (!writing_) {
    writing_ = entries.front();
    writing_->writing = true;
    awaited_ = writing_->cmdEnum != tarvoHostAdapter::uartBridgeData;
    out_ = awaited_ ? (writing_->cmd + QLatin1Char(lineEnding)).toUtf8() : writing_->cmd.toUtf8();
    written_ = 0;
    writeStarted_ = lastProgress_ = now;
  } else if (now - (awaited_ ? writeStarted_ : lastProgress_) > std::chrono::milliseconds(writeBoundMs)) {
    endWriting();
    port->abandonWrite();
    return {idleSleepMs};
  }

  const qint64 n = port->writeAvailable(out_.constData() + written_, out_.size() - written_);
  if (n < 0) {
    endWriting();
    port->abandonWrite();  // reported once; a port closed on purpose reports nothing
    return {idleSleepMs};
  }
  if (n > 0) {
    written_ += n;
    lastProgress_ = now;
  }
  if (written_ < out_.size()) return {0, port};

  const std::shared_ptr<serialCommand> c = writing_;
  endWriting();
  if (orphan) return {waitSleepMs};
  // Marked and flagged in the step that writes its last byte, so the reply handler never sees a
  // written head unmarked, nor a head marked before its text is out.
  c->sent = true;
  if (!awaited_) {
    queue_->waitForResponse_ = false;
    entries.pop_front();
  } else {
    queue_->waitForResponse_ = true;
    adapter->writeTimeoutCall().schedule(writeTimeoutMs);  // replaces a pending one
  }
  return {0};
}
