#include "platform/SerialPort.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <QDebug>
#include <algorithm>
#include <cerrno>
#include <chrono>

namespace {

// A write gives up when the device takes nothing for this long in total.
constexpr auto kWriteLimit = std::chrono::milliseconds(2000);
// The longest single wait for the device made while holding the port's lock.
constexpr int kWaitSliceMs = 50;

}  // namespace

SerialPort::SerialPort(QObject* parent) : QObject(parent) {
  connect(&port_, &QSerialPort::readyRead, this, &SerialPort::dataAvailable);
  connect(&port_, &QSerialPort::errorOccurred, this, &SerialPort::onError);
  // Made on the port's thread, so a worker's report hands nothing over outside the port's lock.
  connect(this, &SerialPort::lossNoticed, this, &SerialPort::closeLost, Qt::QueuedConnection);
}

SerialPort::~SerialPort() { close(); }

void SerialPort::bind(const PortEntry& entry) {
  close();
  entry_ = entry;
  port_.setPortName(entry.location);
}

QString SerialPort::portName() const { return entry_.name; }

QString SerialPort::location() const { return entry_.location; }

namespace {

// Marks the GUI thread as inside open or close while the port's lock is held, so that an error
// the port reports meanwhile does not try to take the lock again.
class Inside {
 public:
  explicit Inside(bool& flag) : flag_(flag) { flag_ = true; }
  ~Inside() { flag_ = false; }

 private:
  bool& flag_;
};

}  // namespace

bool SerialPort::open() {
  std::lock_guard lock(fdMutex_);
  Inside inside(inOpenOrClose_);
  if (port_.isOpen() && fd_ >= 0) return true;
  if (port_.isOpen()) port_.close();  // lost, its close still on the way
  port_.clearError();
  if (entry_.location.isEmpty()) return false;
  if (!port_.open(QIODevice::ReadWrite)) {
    qDebug().noquote() << "serial port" << entry_.location << "did not open:" << port_.errorString();
    port_.clearError();
    return false;
  }
  port_.setBaudRate(QSerialPort::Baud115200);
  port_.setDataBits(QSerialPort::Data8);
  port_.setParity(QSerialPort::NoParity);
  port_.setStopBits(QSerialPort::OneStop);
  port_.setFlowControl(QSerialPort::NoFlowControl);
  // Ports without modem lines (pseudo-terminals) refuse this; that is no reason to fail.
  port_.setDataTerminalReady(false);
  const QSerialPort::SerialPortError error = port_.error();
  if (error == QSerialPort::ReadError || error == QSerialPort::ResourceError) {
    qDebug().noquote() << "serial port" << entry_.location << "failed while opening:" << port_.errorString();
    port_.close();
    port_.clearError();
    return false;
  }
  // Start clean: a real adapter's port holds nothing from before it was opened.
  port_.clear(QSerialPort::Input);
  port_.clearError();
  fd_ = static_cast<int>(port_.handle());
  lost_ = false;
  return true;
}

bool SerialPort::isOpen() const { return port_.isOpen(); }

bool SerialPort::isLost() const {
  std::lock_guard lock(fdMutex_);
  return lost_;
}

void SerialPort::close() {
  std::lock_guard lock(fdMutex_);
  Inside inside(inOpenOrClose_);
  fd_ = -1;
  lost_ = false;
  if (port_.isOpen()) port_.close();
  port_.clearError();
}

bool SerialPort::write(const QByteArray& bytes) {
  const auto deadline = std::chrono::steady_clock::now() + kWriteLimit;
  qint64 done = 0;
  while (done < bytes.size()) {
    const qint64 n = writeAvailable(bytes.constData() + done, bytes.size() - done);
    if (n < 0) return false;
    done += n;
    if (done == bytes.size()) break;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    if (!waitWritable(static_cast<int>(std::min<qint64>(left.count(), kWaitSliceMs)))) return false;
  }
  return true;
}

qint64 SerialPort::writeAvailable(const char* data, qint64 size) {
  std::lock_guard lock(fdMutex_);
  if (fd_ < 0) return -1;
  for (;;) {
    const ssize_t n = ::write(fd_, data, static_cast<size_t>(size));
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    return -1;
  }
}

bool SerialPort::waitWritable(int ms) {
  // Held for one short slice at most, so open and close on the GUI thread never wait long.
  std::lock_guard lock(fdMutex_);
  if (fd_ < 0) return false;
  pollfd pfd{fd_, POLLOUT, 0};
  if (::poll(&pfd, 1, std::clamp(ms, 0, kWaitSliceMs)) < 0 && errno != EINTR) return false;
  return (pfd.revents & (POLLERR | POLLHUP | POLLNVAL)) == 0;
}

void SerialPort::abandonWrite() {
  {
    std::lock_guard lock(fdMutex_);
    if (fd_ >= 0) ::tcflush(fd_, TCOFLUSH);
    if (!markLostLocked()) return;
  }
  qDebug().noquote() << "serial port" << entry_.location << "lost: a write could not be finished";
  emit lossNoticed();
}

bool SerialPort::markLostLocked() {
  if (fd_ < 0) return false;
  fd_ = -1;
  lost_ = true;
  return true;
}

void SerialPort::closeLost() {
  {
    std::lock_guard lock(fdMutex_);
    Inside inside(inOpenOrClose_);
    if (fd_ < 0 && port_.isOpen()) port_.close();
    port_.clearError();
  }
  if (notify_) emit lineStateChanged();
}

qint64 SerialPort::bytesAvailable() const { return port_.bytesAvailable(); }

QByteArray SerialPort::lookAhead() const { return port_.peek(port_.bytesAvailable()); }

QByteArray SerialPort::readAll() { return port_.readAll(); }

void SerialPort::setLineStateNotification(bool on) { notify_ = on; }

bool SerialPort::lineStateNotification() const { return notify_; }

// A hung-up port reports read errors over and over until it is closed. The first one stops the
// writes at once; the close itself waits for the event loop, because QSerialPort is still inside
// its read handler while it reports the error.
void SerialPort::onError(QSerialPort::SerialPortError error) {
  if (inOpenOrClose_ || (error != QSerialPort::ReadError && error != QSerialPort::ResourceError)) return;
  {
    std::lock_guard lock(fdMutex_);
    if (!port_.isOpen() || !markLostLocked()) return;
  }
  qDebug().noquote() << "serial port" << entry_.location << "lost:" << port_.errorString();
  emit lossNoticed();
}
