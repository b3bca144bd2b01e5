#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

#include "platform/SerialPort.h"
#include "protocol/serialQueue.h"
#include "protocol/serialThread.h"
#include "protocol/tarvoHostAdapter.h"
#include "support/EventWait.h"
#include "support/RecordingServices.h"
#include "tools/vexo-sim/Simulator.h"
#include "ui/common/enhanceTextField.h"
#include "ui/i2c/I2CScanResultsWindow.h"
#include "ui/main/MainWindow.h"

// The real main window with the adapter in use and the command queue supplied by the test.
class I2CTestWindow : public MainWindow {
 public:
  std::shared_ptr<serialQueue> queue = std::make_shared<serialQueue>();
  std::shared_ptr<tarvoHostAdapter> adapter;

  serialQueue& commandQueue() override { return *queue; }
  std::shared_ptr<tarvoHostAdapter> tarvo() const override { return adapter; }
};

// The I2C tab over a pseudo-terminal: the simulated adapter, the serial port, the worker and a
// reply pump on a timer (so that replies keep coming in while a scan window runs its own modal
// loop). Replies reach the adapter's reply handler in the form the window's reply assembly gives
// them: held until the line has been quiet, every line ending made CR LF, the first one removed.
// An unplug reaches the window as its disconnect would.
class I2CWindowFixture {
 public:
  static constexpr int quietMs = 30;

  RecordingServices services{0.0};
  sim::Simulator sim;
  SerialPort port;
  std::unique_ptr<I2CTestWindow> window;
  std::shared_ptr<tarvoHostAdapter> adapter;
  std::atomic<bool> isExit{false};
  std::shared_ptr<adapterInUse> inUse = std::make_shared<adapterInUse>();
  std::unique_ptr<serialThread> worker;
  QTimer pump;

  explicit I2CWindowFixture(const QString& cmdVersion = QStringLiteral(" 1.0")) {
    window = std::make_unique<I2CTestWindow>();
    adapter = std::make_shared<tarvoHostAdapter>(
        QStringLiteral("ttyACM90"), QStringLiteral("1.0"),
        std::make_shared<sim::FixedPortLister>(QList<PortEntry>{sim.portEntry()}));
    connected = adapter->connect(&port);
    adapter->setCMDVersion(cmdVersion);
    window->adapter = adapter;
    inUse->set(adapter);
    worker = std::make_unique<serialThread>(window->queue, inUse, isExit);
    worker->start();
    port.setLineStateNotification(true);
    QObject::connect(&port, &SerialPort::lineStateChanged, window.get(), [this] {
      window->queue->removeAll(true);
      window->endI2CScanOnDisconnect();
      window->adapter.reset();
    });
    QObject::connect(&pump, &QTimer::timeout, window.get(), [this] { pumpOnce(); });
    pump.start(2);
    window->show();
  }

  ~I2CWindowFixture() {
    pump.stop();
    isExit = true;
    worker->join();
    window.reset();
  }

  bool connected = false;

  // Runs events until the queue is empty and the line has been quiet for a while, so that every
  // reply to what was sent has been handled.
  void settle(int quietForMs = 120) {
    waitWhileRunningEvents([this] { return window->queue->size() == 0 && held_.isEmpty(); }, 10000);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(quietForMs);
    waitWhileRunningEvents([&] {
      if (window->queue->size() != 0 || !held_.isEmpty()) return false;
      return std::chrono::steady_clock::now() >= until;
    }, 10000);
  }

  QStringList commands() const {
    QStringList out;
    for (const sim::ReceivedCommand& c : sim.commands()) out << QString::fromUtf8(c.text);
    return out;
  }

  // Every scan window that was shown modally, as its rows when it was first seen.
  struct Shown {
    QStringList rows;
    bool closable;
  };
  QList<Shown> shownWindows;
  // Called for each newly shown scan window, inside its modal loop.
  std::function<void(I2CScanResultsWindow&)> onWindow;

  // Watches for modal scan windows while the test runs events. A window left up for longer than
  // a test can take is closed, so that a failing test cannot hang in its modal loop.
  void watchWindows() {
    watcher_.setInterval(5);
    QObject::connect(&watcher_, &QTimer::timeout, window.get(), [this] {
      auto* shown = qobject_cast<I2CScanResultsWindow*>(QApplication::activeModalWidget());
      if (shown && shown == lastSeen_ && std::chrono::steady_clock::now() - seenAt_ > std::chrono::seconds(15)) {
        ADD_FAILURE() << "a scan window stayed up";
        shown->closeWindow();
      }
      if (!shown || shown == lastSeen_) return;
      lastSeen_ = shown;
      seenAt_ = std::chrono::steady_clock::now();
      QStringList rows;
      for (int i = 0; i < shown->lstDevices->count(); ++i) rows << shown->lstDevices->item(i)->text();
      shownWindows << Shown{rows, shown->btnClose->isEnabled()};
      if (onWindow) onWindow(*shown);
    });
    watcher_.start();
  }

 private:
  void pumpOnce() {
    if (port.isOpen() && port.bytesAvailable() > 0) {
      held_ += port.readAll();
      lastArrival_ = std::chrono::steady_clock::now();
    }
    if (held_.isEmpty() || std::chrono::steady_clock::now() - lastArrival_ < std::chrono::milliseconds(quietMs)) return;
    QString batch = QString::fromUtf8(held_);
    held_.clear();
    batch.replace(QRegularExpression(QStringLiteral("\r\n|\r|\n")), QStringLiteral("\r\n"));
    const qsizetype first = batch.indexOf(QStringLiteral("\r\n"));
    if (first >= 0) batch.remove(first, 2);
    if (batch.isEmpty()) return;
    // Handed on as an event of its own: the handling may run a modal loop, and a timer does not
    // fire again while its own timeout is still being handled.
    QMetaObject::invokeMethod(window.get(), [this, batch] {
      // The adapter may be gone (unplugged) by the time the text is handled.
      if (const std::shared_ptr<tarvoHostAdapter> inUseNow = window->adapter) inUseNow->receiveSerial(batch, *window);
    }, Qt::QueuedConnection);
  }

  QByteArray held_;
  std::chrono::steady_clock::time_point lastArrival_;
  QTimer watcher_;
  QPointer<I2CScanResultsWindow> lastSeen_;
  std::chrono::steady_clock::time_point seenAt_;
};
