#include "protocol/serialQueue.h"

#include <algorithm>

namespace {

bool holdsLineBreak(const QString& text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) {
    return c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(u'\0');
  });
}

}  // namespace

bool serialQueue::add(std::shared_ptr<serialCommand> cmd) {
  if (!cmd) return false;
  if (cmd->cmdEnum != tarvoHostAdapter::uartBridgeData && holdsLineBreak(cmd->cmd)) return false;
  std::lock_guard lock(mutex_);
  if (static_cast<qsizetype>(commandArray_.size()) >= maxSize) return false;
  commandArray_.push_back(std::move(cmd));
  return true;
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
    std::erase_if(commandArray_, [](const auto& c) { return !c->sent.load(); });
  }
  waitForResponse_ = false;
}

qsizetype serialQueue::size() const {
  std::lock_guard lock(mutex_);
  return static_cast<qsizetype>(commandArray_.size());
}

bool serialQueue::waitForResponse() const {
  std::lock_guard lock(mutex_);
  return waitForResponse_;
}

void serialQueue::setWaitForResponse(bool wait) {
  std::lock_guard lock(mutex_);
  waitForResponse_ = wait;
}

serialQueue::headTake serialQueue::retireHead(
    const std::function<bool(const serialCommand&)>& shouldRetire) {
  std::lock_guard lock(mutex_);
  headTake take;
  if (commandArray_.empty()) return take;
  take.inFlight = commandArray_.front();
  if (take.inFlight->sent.load() && shouldRetire(*take.inFlight)) {
    commandArray_.pop_front();
    waitForResponse_ = false;
    take.retired = true;
  }
  return take;
}
