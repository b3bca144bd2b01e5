#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <vector>

#include "protocol/serialQueue.h"
#include "protocol/tarvoHostAdapter.h"

// An exchange of several commands driven reply by reply: one command of the sequence is queued,
// its reply is handled, then the next is queued. The reply handler hands it the replies of
// commands flagged `sequence`. Runs on the GUI thread.
class commandSequence : public std::enable_shared_from_this<commandSequence> {
 public:
  explicit commandSequence(const QString& name);
  virtual ~commandSequence();
  commandSequence(const commandSequence&) = delete;
  commandSequence& operator=(const commandSequence&) = delete;

  // The state of the command queued last; idle before the start and after the end.
  tarvoHostAdapter::tarvoSerialCommManagerState state = tarvoHostAdapter::idle;

  // Marks the command as a sequence command and appends it. Commands are added before the start.
  void addCommand(std::shared_ptr<serialCommand> cmd);
  virtual void beginSequence();
  // Drops every command and flag and goes back to idle; the sent index stays where it is.
  void endSequence();
  virtual void handleResponse(const QString& response);
  // The first refusal the queue would make of a command's text alone (none when all would go).
  serialQueue::refusal textRefusal() const;
  // True when idle: a sequence built but not begun is complete too.
  bool isComplete() const;
  // Queues the next command straight onto the main window's queue and returns its index, or ends
  // the sequence and returns -1 when none is left. A step the queue refuses ends the sequence
  // too (-1): it is no longer the adapter's activeSequence and stepRefused tells the user.
  qint64 sendNextCommand();

  int getFlagProcessed(qint64 index) const;
  int getFlagSent(qint64 index) const;
  void setFlagProcessed(qint64 index);
  void setFlagSent(qint64 index);

 protected:
  // Called once the sequence has ended because the queue refused one of its commands (the reason
  // in the queue's message). The base shows that message.
  virtual void stepRefused(const QString& message);
  // True once a refused step has ended the sequence: it has no result to show.
  bool endedByRefusal() const { return endedByRefusal_; }

 private:
  static constexpr quint8 kSent = 1;
  static constexpr quint8 kProcessed = 2;
  void endWithRefusal(const QString& message);
  int flag(qint64 index, quint8 bit) const;
  void setFlag(qint64 index, quint8 bit);

  QList<quint8> commandFlags;
  std::vector<std::shared_ptr<serialCommand>> commands;
  QString name;
  qint64 sentIndex = 0;
  bool endedByRefusal_ = false;
};
