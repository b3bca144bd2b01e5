#pragma once

#include <QString>
#include <atomic>

#include "protocol/tarvoHostAdapter.h"

// One queued command. Shared between the queue, the reply handler and the sequence that built it.
// `sent` is changed only under the queue's lock; it is atomic so a holder may read it at any time.
class serialCommand {
 public:
  serialCommand() = default;
  serialCommand(const QString& cmd, tarvoHostAdapter::tarvoSerialCommManagerState cmdEnum,
                bool sequence);
  serialCommand(const serialCommand&) = delete;
  serialCommand& operator=(const serialCommand&) = delete;

  QString cmd = QStringLiteral("None");  // without line ending
  tarvoHostAdapter::tarvoSerialCommManagerState cmdEnum = tarvoHostAdapter::idle;
  std::atomic<bool> sent{false};
  bool sequence = false;  // set before the command is queued, never after
  // Queued by serialQueue::replaceOrAdd: a setting sent continuously (a slider) whose unsent text
  // a newer value of the same kind may replace. Set before the command is queued, never after.
  bool replaceable = false;
  // True while the worker writes it in portions (guarded by the queue's lock): part of it may be
  // on the wire, so it is neither rewritten nor dropped as unsent, and it is not `sent` until its
  // last byte has gone out.
  bool writing = false;
};
