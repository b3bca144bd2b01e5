#pragma once

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <mutex>

#include "platform/PortLister.h"

// The adapter's serial port. Opening, closing, reading and events belong to the GUI thread;
// write() may be called from any thread (the worker writes while the GUI thread sleeps), so it
// goes straight to the file descriptor under the same lock that open and close take.
class SerialPort : public QObject {
  Q_OBJECT
 public:
  explicit SerialPort(QObject* parent = nullptr);
  ~SerialPort() override;

  // Binds the port to a device; an open port is closed first.
  void bind(const PortEntry& entry);
  QString portName() const;
  QString location() const;

  // Opening an already open port succeeds and leaves it open. 115200 8N1, no flow control.
  bool open();
  bool isOpen() const;
  // Closing on purpose (and binding) ends a loss: the port may be opened again.
  void close();
  // The device went away while the port was open: true from the moment the loss is noticed,
  // before its report has been handled, until the port is closed on purpose or bound again.
  bool isLost() const;

  // Any thread. Writes every byte or gives up after a bounded time; false when not all were written.
  // The port's lock is held only for single steps, never across the whole wait.
  bool write(const QByteArray& bytes);
  // Any thread, never blocking: writes what the device takes now. The number of bytes written
  // (0 when it takes nothing now), or -1 when the port is not open or the write failed.
  qint64 writeAvailable(const char* data, qint64 size);
  // Any thread: waits at most ms until the device takes bytes again. False when the port is not
  // open or has failed.
  bool waitWritable(int ms);
  // Any thread: a write that failed or could not finish within its bound. The output not yet sent
  // is thrown away, so no half line is left for the next command, and the port is handled as lost:
  // closed, and reported once through lineStateChanged() when notifying.
  void abandonWrite();

  qint64 bytesAvailable() const;
  QByteArray lookAhead() const;  // the pending input, left unread
  QByteArray readAll();

  // With notification on, the loss of an open port is reported once through lineStateChanged().
  void setLineStateNotification(bool on);
  bool lineStateNotification() const;

 signals:
  void dataAvailable();
  void lineStateChanged();
  // Internal: a loss noticed on any thread; delivered queued to closeLost() on the port's thread.
  void lossNoticed();

 private:
  void onError(QSerialPort::SerialPortError error);
  // Under fdMutex_: stops every further write; false when the port was not open or already lost.
  bool markLostLocked();
  // Closes the lost port on its own thread and reports it once.
  void closeLost();

  mutable QSerialPort port_;  // mutable for peek(), which leaves the input where it is
  PortEntry entry_;
  mutable std::mutex fdMutex_;
  int fd_ = -1;
  bool lost_ = false;  // under fdMutex_
  bool notify_ = false;
  bool inOpenOrClose_ = false;  // GUI thread: errors raised by our own open/close are not a loss
};
