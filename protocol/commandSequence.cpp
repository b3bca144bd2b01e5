/*
 * Holds the commands and, at the same index, a byte of flag bits for each. sendNextCommand queues
 * the command at sentIndex onto the main window's queue, marks it sent and sets state to its
 * command's value. Past the last command it ends the sequence. A refused step ends the sequence,
 * detaches it from the adapter's activeSequence and calls stepRefused.
 */
#include "protocol/commandSequence.h"

#include "platform/Services.h"
#include "protocol/adapterWindow.h"
#include "protocol/serialCommand.h"
#include "protocol/serialQueue.h"

commandSequence::commandSequence(const QString& name) : name(name) {}

commandSequence::~commandSequence() = default;

void commandSequence::addCommand(std::shared_ptr<serialCommand> cmd) {
  // A null command is ignored, so commands and commandFlags stay the same length.
  if (!cmd) return;
  cmd->sequence = true;
  commands.push_back(std::move(cmd));
  commandFlags.append(0);
}

void commandSequence::beginSequence() {}

void commandSequence::endSequence() {
  // sentIndex is not reset.
  commands.clear();
  commandFlags.clear();
  state = tarvoHostAdapter::idle;
}

void commandSequence::handleResponse(const QString&) {}

serialQueue::refusal commandSequence::textRefusal() const {
  // Stops at the first command the queue would refuse.
  for (const auto& cmd : commands) {
    if (const serialQueue::refusal why = serialQueue::textRefusal(*cmd); why != serialQueue::refusal::none) return why;
  }
  return serialQueue::refusal::none;
}

bool commandSequence::isComplete() const { return state == tarvoHostAdapter::idle; }

// With two commands, calls return 0, then 1, then -1, which ends the sequence.
qint64 commandSequence::sendNextCommand() {
  qint64 result = -1;
  if (sentIndex >= 0 && sentIndex < static_cast<qint64>(commands.size())) {
    const std::shared_ptr<serialCommand> cmd = commands[static_cast<size_t>(sentIndex)];
    // A command already sent is reported, yet its index is still returned and the index moves on.
    if (getFlagSent(sentIndex) != 0) {
      Services::instance().messageBox(QStringLiteral("command already sent: ") + cmd->cmd);
    } else {
      // Straight onto the queue: no port open, no message.
      adapterWindow* main = adapterWindow::instance();
      // With no main window the step counts as refused, as if the queue were full.
      const serialQueue::refusal why = main != nullptr
                                           ? main->commandQueue().addGroup({cmd})
                                           : serialQueue::refusal::full;
      if (why != serialQueue::refusal::none) {
        // No reply will ever come for it: end here rather than stall with the sequence active.
        ++sentIndex;
        endWithRefusal(serialQueue::refusalText(why));
        return -1;
      }
      // state changes only once the queue has taken the command.
      state = cmd->cmdEnum;
      setFlagSent(sentIndex);
    }
    result = sentIndex;
  } else {
    endSequence();
  }
  ++sentIndex;
  return result;
}

void commandSequence::endWithRefusal(const QString& message) {
  // Clearing activeSequence may drop the last other reference to this sequence.
  const std::shared_ptr<commandSequence> self = weak_from_this().lock();
  endSequence();
  // Set after endSequence, which does not touch it.
  endedByRefusal_ = true;
  if (adapterWindow* main = adapterWindow::instance()) {
    const std::shared_ptr<tarvoHostAdapter> tarvo = main->tarvo();
    // Cleared only when this sequence is the adapter's active one.
    if (tarvo && tarvo->activeSequence.get() == this) tarvo->activeSequence = nullptr;
  }
  stepRefused(message);
}

void commandSequence::stepRefused(const QString& message) { Services::instance().messageBox(message); }

// An index out of range reads as 0, and setFlag ignores it.
int commandSequence::flag(qint64 index, quint8 bit) const {
  if (index < 0 || index >= commandFlags.size()) return 0;
  return (commandFlags.at(index) & bit) != 0 ? 1 : 0;
}

void commandSequence::setFlag(qint64 index, quint8 bit) {
  if (index < 0 || index >= commandFlags.size()) return;
  commandFlags[index] = static_cast<quint8>(commandFlags.at(index) | bit);
}

// These give 1 when the bit is set, else 0.
int commandSequence::getFlagProcessed(qint64 index) const { return flag(index, kProcessed); }
int commandSequence::getFlagSent(qint64 index) const { return flag(index, kSent); }
void commandSequence::setFlagProcessed(qint64 index) { setFlag(index, kProcessed); }
void commandSequence::setFlagSent(qint64 index) { setFlag(index, kSent); }
