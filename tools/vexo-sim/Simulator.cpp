/*
 * Runs a simulated serial adapter on a pseudo-terminal. One worker thread owns the master end and
 * polls it together with a self-pipe that test threads write to after they change shared settings.
 * Received bytes are logged and then either framed into commands at CR, LF or CR LF, or, in bridge
 * mode, split into payload and the escape line. Commands are answered by overrides first and then
 * by the command table. Replies pass the gate into a queue of timed chunks that flushDue writes as
 * each falls due; shared state is guarded by one mutex, and waiting calls sleep on one condition
 * variable.
 */
#include "tools/vexo-sim/Simulator.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <stdexcept>

namespace sim {

namespace {

// Raw mode stops the terminal from translating, echoing or line-buffering any byte; a descriptor
// whose attributes cannot be read is left as it is.
void makeRaw(int fd) {
  termios tio{};
  if (tcgetattr(fd, &tio) == 0) {
    cfmakeraw(&tio);
    tcsetattr(fd, TCSANOW, &tio);
  }
}

// Bytes crossing between the simulator's thread and a test's thread are copied rather than shared,
// so that the two never hold the same implicitly shared buffer.
QByteArray own(const QByteArray& bytes) { return QByteArray(bytes.constData(), bytes.size()); }

// Rounds up so a wait never ends early, and clamps to 0..INT_MAX for poll; e.g. 2.3 ms left gives
// 3, and a time already past gives 0.
int msUntil(Clock::time_point due) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(std::min<long long>(left, INT_MAX));
}

}  // namespace

Simulator::Simulator(CommandTable table) : table_(std::move(table)) {
  if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
  char name[128] = {};
  int pipeFds[2] = {-1, -1};
  // Both pty ends are closed before throwing, because a constructor that throws never reaches the
  // destructor.
  if (ptsname_r(master_, name, sizeof name) != 0 || pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0) {
    ::close(master_);
    ::close(slave_);
    throw std::runtime_error("pseudo-terminal set-up failed");
  }
  slavePath_ = QString::fromLocal8Bit(name);
  // Both pipe ends are non-blocking, so wake() never blocks and run() can drain the pipe until it
  // is empty.
  wakeRead_ = pipeFds[0];
  wakeWrite_ = pipeFds[1];
  makeRaw(slave_);
  makeRaw(master_);
  // A non-blocking master lets flushDue get EAGAIN from a full pty instead of stalling the thread.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
  // The thread starts last, once every descriptor it polls exists.
  thread_ = std::thread([this] { run(); });
}

Simulator::~Simulator() {
  {
    std::lock_guard lock(mutex_);
    // stop_ is set under the lock so run() sees it at its next loop check; wake() breaks the poll
    // so the join does not wait out a time-out.
    stop_ = true;
  }
  wake();
  thread_.join();
  // After the join no other thread uses the master; it is already -1 after an unplug.
  if (master_ >= 0) ::close(master_);
  if (slave_ >= 0) ::close(slave_);
  ::close(wakeRead_);
  ::close(wakeWrite_);
}

QString Simulator::slavePath() const { return slavePath_; }

PortEntry Simulator::portEntry(const QString& name) const { return {name, slavePath_}; }

QByteArray Simulator::received() const {
  std::lock_guard lock(mutex_);
  // Copies under the lock, so the caller's array shares no buffer with the one the thread keeps
  // appending to.
  return own(received_);
}

std::vector<Received> Simulator::receivedChunks() const {
  std::lock_guard lock(mutex_);
  std::vector<Received> copy;
  for (const Received& chunk : chunks_) copy.push_back({own(chunk.bytes), chunk.at});
  return copy;
}

QList<ReceivedCommand> Simulator::commands() const {
  std::lock_guard lock(mutex_);
  QList<ReceivedCommand> copy;
  for (const ReceivedCommand& command : commands_) copy.append({own(command.text), command.at});
  return copy;
}

void Simulator::clearReceived() {
  std::lock_guard lock(mutex_);
  received_.clear();
  chunks_.clear();
  commands_.clear();
  // cursor_ indexes commands_, so it must restart together with the emptied list.
  cursor_ = 0;
}

QByteArray Simulator::nextCommand(int timeoutMs) {
  std::unique_lock lock(mutex_);
  // On time-out the cursor stays put, so a later call can still return that command.
  if (!changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return commands_.size() > cursor_; }))
    return {};
  return own(commands_[cursor_++].text);
}

bool Simulator::waitForReceived(const QByteArray& bytes, int timeoutMs) {
  std::unique_lock lock(mutex_);
  // Compares the whole log, so this succeeds only when nothing beyond `bytes` has arrived since
  // the last clearReceived.
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return received_ == bytes; });
}

bool Simulator::waitForReceivedContaining(const QByteArray& bytes, int timeoutMs) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [&] { return received_.contains(bytes); });
}

bool Simulator::expectSilence(int ms) {
  std::unique_lock lock(mutex_);
  // totalReceived_ is never reset by clearReceived, so only newly arriving bytes end the silence.
  const qint64 before = totalReceived_;
  return !changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return totalReceived_ != before; });
}

void Simulator::withState(const std::function<void(DeviceState&)>& fn) {
  std::lock_guard lock(mutex_);
  // fn runs with the lock held, so it must not call other Simulator methods, which take the same
  // non-recursive mutex.
  fn(state_);
}

DeviceState Simulator::state() const {
  std::lock_guard lock(mutex_);
  return state_;
}

void Simulator::overrideCommand(const QByteArray& command, const Reply& reply, int times) {
  overrideMatching([command](const QByteArray& c) { return sameText(c, command); },
                   [reply](const QByteArray&, DeviceState&) { return reply; }, times);
}

void Simulator::overrideMatching(Matcher matcher, Handler handler, int times) {
  std::lock_guard lock(mutex_);
  // Appended at the back; handleCommand scans from the back, so the newest matching override wins.
  overrides_.push_back({std::move(matcher), std::move(handler), times});
}

void Simulator::clearOverrides() {
  std::lock_guard lock(mutex_);
  overrides_.clear();
}

void Simulator::setGate(bool on) {
  std::lock_guard lock(mutex_);
  gate_ = on;
}

void Simulator::releaseReplies(int count) {
  {
    std::lock_guard lock(mutex_);
    // Moves up to `count` held replies, oldest first, onto the send queue; wake() then makes the
    // thread recompute its poll time-out.
    for (; count > 0 && !held_.empty(); --count) {
      schedule(std::move(held_.front()));
      held_.pop_front();
    }
    changed_.notify_all();
  }
  wake();
}

int Simulator::heldReplies() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(held_.size());
}

bool Simulator::waitForHeld(int count, int timeoutMs) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [&] { return static_cast<int>(held_.size()) >= count; });
}

void Simulator::sendUnsolicited(const QByteArray& bytes, int delayMs) { sendUnsolicited(Reply::raw(bytes, delayMs)); }

void Simulator::sendUnsolicited(const Reply& reply) {
  {
    std::lock_guard lock(mutex_);
    schedule(reply);
  }
  // wake() runs after the lock is released, so the thread can take the lock as soon as its poll
  // returns.
  wake();
}

void Simulator::setBridgeHook(BridgeHook hook) {
  std::lock_guard lock(mutex_);
  bridgeHook_ = std::move(hook);
}

void Simulator::unplug() {
  std::unique_lock lock(mutex_);
  // Only the thread closes the master, since it alone uses it; the lock is dropped around wake()
  // and the wait has no time-out, ending once closeMaster sets unplugged_.
  unplugRequested_ = true;
  lock.unlock();
  wake();
  lock.lock();
  changed_.wait(lock, [&] { return unplugged_; });
}

bool Simulator::isUnplugged() const {
  std::lock_guard lock(mutex_);
  return unplugged_;
}

bool Simulator::waitForUnplugged(int timeoutMs) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return unplugged_; });
}

std::vector<Received> Simulator::sentChunks() const {
  std::lock_guard lock(mutex_);
  std::vector<Received> out;
  for (const Received& r : sent_) out.push_back({own(r.bytes), r.at});
  return out;
}

void Simulator::setRecordingSent(bool on) {
  std::lock_guard lock(mutex_);
  recordingSent_ = on;
}

void Simulator::setReadingPaused(bool paused) {
  std::unique_lock lock(mutex_);
  readingPaused_ = paused;
  wake();
  // Returns once the thread has seen it: no read that began before is still under way.
  changed_.wait_for(lock, std::chrono::seconds(5), [&] { return readingPausedSeen_ == paused || master_ < 0; });
}

void Simulator::setReadRate(int bytesPerSecond) {
  {
    std::lock_guard lock(mutex_);
    // Negative rates are clamped to 0, which means reading without limit.
    readRate_ = std::max(0, bytesPerSecond);
  }
  wake();
}

void Simulator::wake() {
  const char byte = 1;
  // A full pipe already holds a wake-up.
  [[maybe_unused]] ssize_t n = ::write(wakeWrite_, &byte, 1);
}

// The simulator's thread: reads the master, answers, and sends due reply chunks. The master is
// touched only here (and by the destructor after the join).
void Simulator::run() {
  // The thread holds the lock throughout, except around poll and the two reads.
  std::unique_lock lock(mutex_);
  while (!stop_) {
    // A requested unplug is carried out here, on the thread that uses the master.
    if (unplugRequested_ && !unplugged_) closeMaster();
    // Acknowledges a pause change to setReadingPaused, which waits for readingPausedSeen_ to
    // match.
    if (readingPausedSeen_ != readingPaused_) {
      readingPausedSeen_ = readingPaused_;
      changed_.notify_all();
    }
    // flushDue sends whatever is due and returns -1 or the milliseconds until the next chunk.
    int timeout = flushDue();
    // A slow reader takes a slice every 20 ms; a paused one takes nothing.
    constexpr int kSliceMs = 20;
    const bool readNow = !readingPaused_ && (readRate_ == 0 || Clock::now() >= nextRead_);
    if (!readingPaused_ && !readNow) {
      // Without a flushDue time-out (-1) the read time alone is used, otherwise the earlier of the
      // two; it is at least 1 ms so poll does not return at once in a loop.
      const int untilRead = std::max(1, msUntil(nextRead_));
      timeout = timeout < 0 ? untilRead : std::min(timeout, untilRead);
    }
    // Bytes per 20 ms slice: e.g. 500 bytes/s gives 500*20/1000 = 10 bytes, 20 bytes/s gives 0,
    // which is raised to 1; with no rate set, up to 4096 bytes.
    const size_t readLimit = readRate_ == 0 ? 4096 : static_cast<size_t>(std::max(1, readRate_ * kSliceMs / 1000));
    const short readEvents = readNow ? POLLIN : 0;
    // A paused or throttled reader asks for no input events, so the program's unread data stays in
    // the pty; POLLOUT is asked only while flushDue is waiting on a full pty.
    pollfd fds[2] = {{wakeRead_, POLLIN, 0}, {master_, static_cast<short>(readEvents | (waitWritable_ ? POLLOUT : 0)), 0}};
    // After an unplug only the wake pipe is polled.
    const nfds_t count = master_ >= 0 ? 2 : 1;
    // Unlocked during poll and read so test threads can change settings and call wake() meanwhile.
    lock.unlock();
    ::poll(fds, count, timeout);
    char drain[64];
    // Draining the pipe keeps the next poll from returning at once and leaves room for later
    // wake-ups.
    while (::read(wakeRead_, drain, sizeof drain) > 0) {
    }
    QByteArray bytes;
    if (count == 2 && readNow && (fds[1].revents & POLLIN)) {
      char buffer[4096];
      const ssize_t n = ::read(master_, buffer, std::min(sizeof buffer, readLimit));
      if (n > 0) bytes = QByteArray(buffer, n);
    }
    lock.lock();
    // Throttled reading starts the next slice 20 ms after this read.
    if (!bytes.isEmpty() && readRate_ > 0) nextRead_ = Clock::now() + std::chrono::milliseconds(kSliceMs);
    if (!bytes.isEmpty() && !unplugged_) onBytes(bytes);
  }
}

void Simulator::onBytes(const QByteArray& bytes) {
  received_ += bytes;
  totalReceived_ += bytes.size();
  chunks_.push_back({bytes, Clock::now()});
  QByteArray rest = bytes;
  while (!rest.isEmpty()) rest = state_.bridgeMode ? handleBridgeBytes(rest) : frame(rest);
  changed_.notify_all();
}

QByteArray Simulator::frame(const QByteArray& bytes) {
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    // lastWasCr_ outlives the call, so a CR LF split across two reads still counts as one line
    // ending.
    if (c == '\n' && lastWasCr_) {
      lastWasCr_ = false;
      continue;
    }
    if (c != '\r' && c != '\n') {
      lastWasCr_ = false;
      line_ += c;
      continue;
    }
    lastWasCr_ = c == '\r';
    // Empty lines, such as the second of two LFs, frame no command.
    if (line_.isEmpty()) continue;
    const QByteArray command = line_;
    line_.clear();
    handleCommand(command);
    // Once a command has switched bridge mode on, the bytes after its line ending go back to
    // onBytes for the bridge.
    if (state_.bridgeMode) return bytes.mid(i + 1);
  }
  return {};
}

QByteArray Simulator::handleBridgeBytes(const QByteArray& bytes) {
  QByteArray input = bytes;
  // A LF that completes the CR ending the previous command is dropped, but only at the start of an
  // empty buffer.
  if (lastWasCr_ && bridgeBuffer_.isEmpty() && input.startsWith('\n')) input.remove(0, 1);
  lastWasCr_ = false;
  bridgeBuffer_ += input;

  const QByteArray escape = state_.bridgeEscape.toLower();
  const QByteArray lowered = bridgeBuffer_.toLower();
  // Only an escape followed by CR or LF, or standing at the very end, counts; e.g. with escape
  // "+++uart0", "+++uart0x" is passed over and the search resumes one byte later.
  qsizetype at = lowered.indexOf(escape);
  while (at >= 0 && at + escape.size() < lowered.size() && lowered[at + escape.size()] != '\r' &&
         lowered[at + escape.size()] != '\n')
    at = lowered.indexOf(escape, at + 1);

  auto deliver = [this](const QByteArray& payload) {
    // Payload arriving with no hook set is dropped here, although it is already in the received
    // log.
    if (payload.isEmpty() || !bridgeHook_) return;
    enqueue(bridgeHook_(payload, state_));
  };

  if (at < 0) {
    deliver(bridgeBuffer_);
    bridgeBuffer_.clear();
    return {};
  }
  // The escape ends the buffer: the payload before it goes out, and the escape stays buffered
  // until the next read shows whether a line ending follows.
  if (at + escape.size() == bridgeBuffer_.size()) {
    // The escape may still get its line ending.
    deliver(bridgeBuffer_.left(at));
    bridgeBuffer_.remove(0, at);
    return {};
  }
  deliver(bridgeBuffer_.left(at));
  // Taken from the buffer, not the lowered copy, so the command is recorded in the case it was
  // sent in.
  const QByteArray command = bridgeBuffer_.mid(at, escape.size());
  qsizetype end = at + escape.size();
  // Carried over so that a LF arriving in the next read still completes CR LF.
  lastWasCr_ = bridgeBuffer_[end] == '\r';
  ++end;
  if (lastWasCr_ && end < bridgeBuffer_.size() && bridgeBuffer_[end] == '\n') {
    lastWasCr_ = false;
    ++end;
  }
  const QByteArray rest = bridgeBuffer_.mid(end);
  bridgeBuffer_.clear();
  // The buffer is cleared first; if the command turns bridge mode off, onBytes frames the returned
  // rest as commands.
  handleCommand(command);
  return rest;
}

void Simulator::handleCommand(const QByteArray& command) {
  commands_.push_back({command, Clock::now()});
  // The first override that matches answers, and the table is not consulted.
  for (auto it = overrides_.rbegin(); it != overrides_.rend(); ++it) {
    if (!it->matcher(command)) continue;
    const Reply reply = it->handler(command, state_);
    // std::next(it).base() is the forward iterator to this same element; a count of 0 or less
    // never counts down, so such an override stays.
    if (it->remaining > 0 && --it->remaining == 0) overrides_.erase(std::next(it).base());
    enqueue(reply);
    return;
  }
  // With no table match, unknownReply, when set, answers in the device's format; otherwise the
  // command goes unanswered.
  if (std::optional<Reply> reply = table_.dispatch(command, state_)) {
    enqueue(*reply);
  } else if (!state_.unknownReply.isEmpty()) {
    enqueue(answer(state_, state_.unknownReply));
  }
}

void Simulator::enqueue(const Reply& reply) {
  // With the gate on, replies are held in arrival order and waitForHeld callers are woken.
  if (gate_) {
    held_.push_back(reply);
    changed_.notify_all();
  } else {
    schedule(reply);
  }
}

void Simulator::setReplySplit(int gapMs) {
  std::lock_guard lock(mutex_);
  splitGapMs_ = gapMs;
}

void Simulator::schedule(Reply reply) {
  // Replies after an unplug are dropped.
  if (unplugged_) return;
  // e.g. a 9-byte chunk with delay 5 and a 30 ms gap becomes 4 bytes after 5 ms, then 5 bytes 30
  // ms later; chunks under 2 bytes stay whole.
  if (splitGapMs_ >= 0) {
    std::vector<Chunk> split;
    for (const Chunk& chunk : reply.chunks) {
      if (chunk.bytes.size() < 2) {
        split.push_back(chunk);
        continue;
      }
      const qsizetype half = chunk.bytes.size() / 2;
      split.push_back({chunk.bytes.left(half), chunk.delayMs});
      split.push_back({chunk.bytes.mid(half), splitGapMs_});
    }
    reply.chunks = std::move(split);
  }
  // Deep copies, so the queued bytes share no buffer with the caller's Reply on another thread.
  for (Chunk& chunk : reply.chunks) chunk.bytes = own(chunk.bytes);
  outgoing_.push_back({std::move(reply), false, 0, {}});
}

// Sends what is due; gives the poll time-out until the next chunk (-1: nothing waits).
int Simulator::flushDue() {
  // Recomputed on each call, so POLLOUT stays asked only while a write is stuck.
  waitWritable_ = false;
  while (!outgoing_.empty() && master_ >= 0) {
    Pending& front = outgoing_.front();
    std::vector<Chunk>& chunks = front.reply.chunks;
    // A reply's first delay counts from when it reaches the front, so replies go out one after
    // another and never interleave.
    if (!front.started) {
      front.started = true;
      front.due = Clock::now() + std::chrono::milliseconds(chunks.empty() ? 0 : chunks[0].delayMs);
    }
    if (front.next < chunks.size()) {
      if (Clock::now() < front.due) return std::max(1, msUntil(front.due));
      QByteArray& bytes = chunks[front.next].bytes;
      if (!bytes.isEmpty()) {
        const ssize_t n = ::write(master_, bytes.constData(), static_cast<size_t>(bytes.size()));
        // A full pty keeps the chunk whole and waits for POLLOUT.
        if (n < 0 && errno == EAGAIN) {
          waitWritable_ = true;
          return -1;
        }
        // Any other write error drops the whole reply.
        if (n < 0) {
          outgoing_.pop_front();
          continue;
        }
        if (recordingSent_) sent_.push_back({QByteArray(bytes.constData(), n), Clock::now()});
        // After a partial write the sent part is removed; the next chunk's delay starts only once
        // this one is fully out.
        bytes.remove(0, n);
        if (!bytes.isEmpty()) {
          waitWritable_ = true;
          return -1;
        }
      }
      if (++front.next < chunks.size())
        front.due = Clock::now() + std::chrono::milliseconds(chunks[front.next].delayMs);
      continue;
    }
    // Read before pop_front destroys the reply; closeMaster clears outgoing_ and sets master_ to
    // -1, which ends the loop.
    const bool unplugAfter = front.reply.unplugAfter;
    outgoing_.pop_front();
    if (unplugAfter) closeMaster();
  }
  return -1;
}

// Gone like a pulled-out adapter: the program's side hangs up and the device node disappears.
// The simulator's own slave descriptor stays open until it is destroyed, so the pty's number is
// not handed to a new pty meanwhile: a program still trying the old path must not reach another
// simulator (tests run side by side).
void Simulator::closeMaster() {
  // Clearing both queues means nothing is sent or released later; the notify wakes unplug() and
  // waitForUnplugged.
  if (master_ >= 0) ::close(master_);
  master_ = -1;
  unplugged_ = true;
  outgoing_.clear();
  held_.clear();
  changed_.notify_all();
}

}  // namespace sim
