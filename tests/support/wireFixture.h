#pragma once

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

#include "platform/SerialPort.h"
#include "protocol/serialQueue.h"
#include "protocol/serialThread.h"
#include "protocol/tarvoHostAdapter.h"
#include "support/RecordingWindow.h"
#include "tools/vexo-sim/Simulator.h"
#include "ui/main/ReplyAssembler.h"

// The protocol objects over a pseudo-terminal: the simulated adapter, the serial port, the
// worker writing the recording window's queue, and a reply pump standing in for the main window's
// reply assembly (text held until the line has been quiet, every line ending made CR LF, then
// handed to receiveSerial without its first one and, as bridge traffic, with every one).
class wireFixture {
 public:
  using State = tarvoHostAdapter::tarvoSerialCommManagerState;
  static constexpr int quietMs = 30;

  sim::Simulator sim;
  SerialPort port;
  RecordingWindow window;
  std::shared_ptr<tarvoHostAdapter> adapter;
  bool connected = false;  // the adapter's connect bound and opened the port
  std::atomic<bool> isExit{false};
  std::shared_ptr<adapterInUse> inUse = std::make_shared<adapterInUse>();
  std::unique_ptr<serialThread> worker;

  wireFixture() {
    adapter = std::make_shared<tarvoHostAdapter>(
        QStringLiteral("ttyACM90"), QStringLiteral("1.0"),
        std::make_shared<sim::FixedPortLister>(QList<PortEntry>{sim.portEntry()}));
    connected = adapter->connect(&port);
    window.adapter = adapter;
    window.port = &port;
    inUse->set(adapter);
    worker = std::make_unique<serialThread>(window.queue, inUse, isExit);
    worker->start();
  }

  ~wireFixture() {
    isExit = true;
    worker->join();
  }

  // The batch form the reply handler is given.
  static QString batchOf(const QByteArray& bytes) { return ReplyAssembler::normalise(QString::fromUtf8(bytes)); }

  // Runs the GUI side (events and the reply pump) until done() holds or timeoutMs pass.
  bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < deadline) {
      pumpOnce();
      if (done()) return true;
      QThread::msleep(2);
    }
    return done();
  }

  // Runs the GUI side for ms milliseconds.
  void pumpFor(int ms) {
    pumpUntil([] { return false; }, ms);
  }

  // Told of every batch just before the reply handler gets it.
  std::function<void(const QString& batch)> onBatch;

  serialQueue& queue() { return *window.queue; }

  // The calls recorded so far, as texts.
  QStringList calls() const { return window.callTexts(); }
  bool called(const QString& text) const { return calls().contains(text); }

  // Every framed command the adapter received, in order.
  QStringList commands() const {
    QStringList out;
    for (const sim::ReceivedCommand& c : sim.commands()) out << QString::fromUtf8(c.text);
    return out;
  }

 private:
  void pumpOnce() {
    QCoreApplication::processEvents();
    if (port.isOpen() && port.bytesAvailable() > 0) {
      held_ += port.readAll();
      lastArrival_ = std::chrono::steady_clock::now();
    }
    if (!held_.isEmpty() &&
        std::chrono::steady_clock::now() - lastArrival_ >= std::chrono::milliseconds(quietMs)) {
      const QString batch = batchOf(held_);
      const QString traffic = ReplyAssembler::withCrLf(QString::fromUtf8(held_));
      held_.clear();
      if (traffic.isEmpty()) return;
      if (onBatch) onBatch(batch);
      adapter->receiveSerial(batch, window, traffic);
    }
  }

  QByteArray held_;
  std::chrono::steady_clock::time_point lastArrival_;
};
