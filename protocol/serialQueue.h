#pragma once

#include <QtGlobal>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "protocol/serialCommand.h"

// The FIFO of commands between the GUI thread and the worker. One lock guards the entries,
// waitForResponse and the `sent` mark of every queued command.
class serialQueue {
 public:
  static constexpr qsizetype maxSize = 64;

  // Appends at the tail. A full queue drops the command; so does a command other than bridge text
  // that holds CR, LF or NUL, which would smuggle a second command line onto the wire.
  // True when the command was queued.
  bool add(std::shared_ptr<serialCommand> cmd);
  std::shared_ptr<serialCommand> peek() const;  // head, or null when empty
  std::shared_ptr<serialCommand> remove();      // takes off the head, or null when empty
  // Removes the unsent entries (every entry when `all`), keeping order; clears waitForResponse.
  void removeAll(bool all);
  qsizetype size() const;

  bool waitForResponse() const;
  void setWaitForResponse(bool wait);

  // The reply handler's first step, taken as one step under the lock: looks at the head and, when
  // it has been written and shouldRetire(head) holds, removes it and clears waitForResponse.
  // shouldRetire runs under the lock and must not call back into the queue.
  struct headTake {
    std::shared_ptr<serialCommand> inFlight;  // the head when the step began, or null
    bool retired = false;
  };
  headTake retireHead(const std::function<bool(const serialCommand&)>& shouldRetire);

 private:
  friend class serialThread;  // the worker's look-write-remove step runs under mutex_

  mutable std::mutex mutex_;
  std::deque<std::shared_ptr<serialCommand>> commandArray_;
  bool waitForResponse_ = false;
};
