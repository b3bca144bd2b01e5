/*
 * Guards a single FIFO of shared commands with one mutex, each operation holding it for one short
 * step. Commands enter through add, addGroup or replaceOrAdd, whose text checks run before the
 * lock is taken. They leave through remove, retireHead or removeLeading. The `sent` and `writing`
 * marks decide what may be dropped or rewritten, so a head that is written or partly written stays
 * put. Within this file, waitForResponse is cleared only through clearWaitLocked, which also wakes
 * a worker blocked in awaitReply.
 */
#include "protocol/serialQueue.h"

#include <algorithm>

namespace {

// True when CR, LF or NUL appears anywhere in the text; an empty text gives false.
bool holdsLineBreak(const QString& text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) {
    return c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(u'\0');
  });
}

}  // namespace

QString serialQueue::refusalText(refusal why) {
  switch (why) {
    case refusal::full:
      return QStringLiteral("Too many commands are waiting for the adapter. Please try again.");
    case refusal::lineBreak:
      return QStringLiteral("The command holds a line break or a NUL character and was not sent.");
    case refusal::tooLong:
      // The placeholder is filled with maxCommandBytes, so the message reads 16384 bytes.
      return QStringLiteral("The command is longer than %1 bytes and was not sent.").arg(maxCommandBytes);
    case refusal::none:
      break;
  }
  // Reached only for refusal::none, whose message is empty.
  return QString();
}

serialQueue::refusal serialQueue::textRefusal(const serialCommand& cmd) {
  // Bridge text skips both checks: the worker writes it in portions, without a line ending.
  if (cmd.cmdEnum == tarvoHostAdapter::uartBridgeData) return refusal::none;
  if (holdsLineBreak(cmd.cmd)) return refusal::lineBreak;
  // A UTF-8 byte takes at most one character, so only a long text needs encoding to be sure.
  if (cmd.cmd.size() > maxCommandBytes / 3 && cmd.cmd.toUtf8().size() > maxCommandBytes) {
    // With a cap of 16384, a text of at most 5461 characters (5461 × 3 = 16383 bytes) cannot
    // exceed it, so only longer texts are encoded and measured.
    return refusal::tooLong;
  }
  return refusal::none;
}

// Any refusal gives false, and its reason is not passed on.
bool serialQueue::add(std::shared_ptr<serialCommand> cmd) { return addGroup({std::move(cmd)}) == refusal::none; }

serialQueue::refusal serialQueue::addGroup(const std::vector<std::shared_ptr<serialCommand>>& group) {
  for (const auto& cmd : group) {
    // A null command is reported as lineBreak.
    if (!cmd) return refusal::lineBreak;
    if (const refusal why = textRefusal(*cmd); why != refusal::none) return why;
  }
  std::lock_guard lock(mutex_);
  // Room is counted for the whole group: with 62 queued, a group of 3 makes 65, which is over 64,
  // so nothing is added.
  if (static_cast<qsizetype>(commandArray_.size() + group.size()) > maxSize) return refusal::full;
  commandArray_.insert(commandArray_.end(), group.begin(), group.end());
  return refusal::none;
}

serialQueue::refusal serialQueue::replaceOrAdd(std::shared_ptr<serialCommand> cmd) {
  if (!cmd) return refusal::lineBreak;
  if (const refusal why = textRefusal(*cmd); why != refusal::none) return why;
  // Set before the lock is taken, so that a later replaceOrAdd can find this command at the tail.
  cmd->replaceable = true;
  std::lock_guard lock(mutex_);
  // Only the run of unsent slider settings at the tail may be rewritten: the value then still
  // goes out after every command the user queued before it.
  for (auto it = commandArray_.rbegin(); it != commandArray_.rend(); ++it) {
    serialCommand& queued = **it;
    if (!queued.replaceable || queued.sent.load() || queued.writing) break;
    if (queued.cmdEnum == cmd->cmdEnum) {
      // Only the text is taken over; the queued object keeps its place, and cmd is not queued.
      queued.cmd = cmd->cmd;
      return refusal::none;
    }
  }
  // Room is checked only when appending, so a full queue still accepts a new value that replaces
  // one at its tail.
  if (static_cast<qsizetype>(commandArray_.size()) >= maxSize) return refusal::full;
  commandArray_.push_back(std::move(cmd));
  return refusal::none;
}

std::shared_ptr<serialCommand> serialQueue::peek() const {
  std::lock_guard lock(mutex_);
  return commandArray_.empty() ? nullptr : commandArray_.front();
}

std::shared_ptr<serialCommand> serialQueue::remove() {
  std::lock_guard lock(mutex_);
  if (commandArray_.empty()) return nullptr;
  auto head = std::move(commandArray_.front());
  commandArray_.pop_front();
  return head;
}

void serialQueue::removeAll(bool all) {
  std::lock_guard lock(mutex_);
  if (all) {
    commandArray_.clear();
  } else {
    // Commands that are written or being written are kept, so a reply still finds its head.
    std::erase_if(commandArray_, [](const auto& c) { return !c->sent.load() && !c->writing; });
  }
  clearWaitLocked();
}

qsizetype serialQueue::size() const {
  std::lock_guard lock(mutex_);
  return static_cast<qsizetype>(commandArray_.size());
}

bool serialQueue::holds(tarvoHostAdapter::tarvoSerialCommManagerState cmdEnum) const {
  std::lock_guard lock(mutex_);
  return std::any_of(commandArray_.begin(), commandArray_.end(), [cmdEnum](const auto& c) { return c->cmdEnum == cmdEnum; });
}

std::optional<tarvoHostAdapter::tarvoSerialCommManagerState> serialQueue::lastOf(
    std::initializer_list<tarvoHostAdapter::tarvoSerialCommManagerState> states) const {
  std::lock_guard lock(mutex_);
  // Scanning from the tail makes the latest match win: with a begin queued and then an exit, the
  // exit is returned.
  for (auto it = commandArray_.rbegin(); it != commandArray_.rend(); ++it) {
    const auto state = (*it)->cmdEnum;
    if (std::find(states.begin(), states.end(), state) != states.end()) return state;
  }
  return std::nullopt;
}

qsizetype serialQueue::removeLeading(const std::function<bool(const serialCommand&)>& drop) {
  std::lock_guard lock(mutex_);
  qsizetype removed = 0;
  while (!commandArray_.empty()) {
    const serialCommand& head = *commandArray_.front();
    // Stops at the first command that is written, being written, or refused by drop; everything
    // behind it stays.
    if (head.sent.load() || head.writing || !drop(head)) break;
    commandArray_.pop_front();
    ++removed;
  }
  return removed;
}

bool serialQueue::waitForResponse() const {
  std::lock_guard lock(mutex_);
  return waitForResponse_;
}

void serialQueue::setWaitForResponse(bool wait) {
  std::lock_guard lock(mutex_);
  // Setting the flag notifies nobody; only clearing it wakes the worker.
  if (wait) {
    waitForResponse_ = true;
  } else {
    clearWaitLocked();
  }
}

bool serialQueue::awaitReply(std::chrono::milliseconds most) {
  std::unique_lock lock(mutex_);
  // The predicate absorbs spurious wakeups; true is returned only when the time ran out with the
  // flag still set.
  replyWait_.wait_for(lock, most, [this] { return !waitForResponse_; });
  return waitForResponse_;
}

void serialQueue::clearWaitLocked() {
  waitForResponse_ = false;
  replyWait_.notify_all();
}

serialQueue::headTake serialQueue::retireHead(const std::function<bool(const serialCommand&)>& shouldRetire,
                                              const std::function<bool(const serialCommand&)>& keepWaiting) {
  std::lock_guard lock(mutex_);
  headTake take;
  if (commandArray_.empty()) return take;
  take.inFlight = commandArray_.front();
  // An unwritten head is never retired, but it is still reported in inFlight.
  if (take.inFlight->sent.load() && shouldRetire(*take.inFlight)) {
    commandArray_.pop_front();
    // Without keepWaiting, or when it is false, the flag is cleared and the worker may write the
    // next head.
    if (!keepWaiting || !keepWaiting(*take.inFlight)) clearWaitLocked();
    take.retired = true;
  }
  return take;
}
