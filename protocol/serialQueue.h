#pragma once

#include <QString>
#include <QtGlobal>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "protocol/serialCommand.h"

// The FIFO of commands between the GUI thread and the worker. One lock guards the entries,
// waitForResponse, the `sent` mark and the text of every queued command. The lock is only ever
// held for short steps, never across a wait for the port.
class serialQueue {
 public:
  static constexpr qsizetype maxSize = 64;
  // Longest command line, in UTF-8 bytes without its line ending. Bridge text has no such cap:
  // the worker writes it in portions.
  static constexpr qsizetype maxCommandBytes = 16 * 1024;

  // Why a command was not queued.
  enum class refusal {
    none,       // queued
    full,       // no room for it (or for the whole group)
    lineBreak,  // a command other than bridge text holding CR, LF or NUL, which would smuggle a
                // second command line onto the wire
    tooLong,    // a command other than bridge text longer than maxCommandBytes
  };
  // The message that tells the user of a refusal; empty for none.
  static QString refusalText(refusal why);
  // What the text of cmd alone says of it (room is not looked at).
  static refusal textRefusal(const serialCommand& cmd);

  // Appends at the tail. True when the command was queued; see addGroup.
  bool add(std::shared_ptr<serialCommand> cmd);
  // Appends the commands in order, all of them or none: every text and the room for all are
  // checked before any is queued. The first refusal met is returned and nothing changes.
  refusal addGroup(const std::vector<std::shared_ptr<serialCommand>>& group);
  // For a setting sent continuously (a slider): when an unsent command of the same kind
  // (cmdEnum) queued by this operation is found and nothing but such commands follow it, its text
  // becomes cmd's text and nothing is appended; otherwise cmd is appended as by add(), marked
  // replaceable. A written head is never touched, and a command queued by add() (a button press)
  // is never replaced nor overtaken. Only the last value of a drag therefore waits in the queue.
  refusal replaceOrAdd(std::shared_ptr<serialCommand> cmd);

  std::shared_ptr<serialCommand> peek() const;  // head, or null when empty
  std::shared_ptr<serialCommand> remove();      // takes off the head, or null when empty
  // Removes the unsent entries (every entry when `all`), keeping order; clears waitForResponse.
  // A head the worker is writing counts as sent.
  void removeAll(bool all);
  qsizetype size() const;
  // Whether a command of that state is queued, written or not.
  bool holds(tarvoHostAdapter::tarvoSerialCommManagerState cmdEnum) const;
  // The state of the last queued command (written or not) whose state is one of `states`; none
  // when no such command is queued.
  std::optional<tarvoHostAdapter::tarvoSerialCommManagerState> lastOf(
      std::initializer_list<tarvoHostAdapter::tarvoSerialCommManagerState> states) const;
  // Takes off the unsent commands at the head, one after the other, as long as drop(command)
  // holds; the number taken off. Runs under the lock, so drop must not call back into the queue.
  qsizetype removeLeading(const std::function<bool(const serialCommand&)>& drop);

  bool waitForResponse() const;
  void setWaitForResponse(bool wait);
  // The worker's wait for the reply: returns once waitForResponse is false (at once when it
  // already is) or after `most`; the result is waitForResponse then. Clearing the flag wakes it.
  bool awaitReply(std::chrono::milliseconds most);

  // The reply handler's first step, taken as one step under the lock: looks at the head and, when
  // it has been written and shouldRetire(head) holds, removes it and clears waitForResponse.
  // shouldRetire runs under the lock and must not call back into the queue. When keepWaiting is
  // given and holds for the retired head, waitForResponse stays set: the worker writes nothing
  // more until the caller has settled what may follow and clears it (setWaitForResponse(false)).
  struct headTake {
    std::shared_ptr<serialCommand> inFlight;  // the head when the step began, or null
    bool retired = false;
  };
  headTake retireHead(const std::function<bool(const serialCommand&)>& shouldRetire,
                      const std::function<bool(const serialCommand&)>& keepWaiting = nullptr);

 private:
  friend class serialThread;  // the worker's look-write-remove step runs under mutex_

  // Under mutex_: clears waitForResponse and wakes the worker's wait.
  void clearWaitLocked();

  mutable std::mutex mutex_;
  std::condition_variable replyWait_;
  std::deque<std::shared_ptr<serialCommand>> commandArray_;
  bool waitForResponse_ = false;
};
