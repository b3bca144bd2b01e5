#pragma once

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

#include "protocol/serialQueue.h"
#include "protocol/tarvoHostAdapter.h"
#include "support/EventWait.h"
#include "support/ConnectedWindow.h"
#include "support/RecordingServices.h"
#include "tools/vexo-sim/Simulator.h"
#include "ui/common/enhanceTextField.h"
#include "ui/i2c/I2CScanResultsWindow.h"
#include "ui/main/MainWindow.h"

// The real main window with the adapter in use and the command queue supplied by the test, for
// tests that need no adapter on the other end.
class I2CTestWindow : public MainWindow {
 public:
  std::shared_ptr<serialQueue> queue = std::make_shared<serialQueue>();
  std::shared_ptr<tarvoHostAdapter> adapter;

  serialQueue& commandQueue() override { return *queue; }
  std::shared_ptr<tarvoHostAdapter> tarvo() const override { return adapter; }
};

// The real main window connected to the simulated adapter over a pseudo-terminal (the shared
// connected-window fixture), switched to I2C mode through its own button, with the command-set
// version the test asks for. Scan windows shown modally can be watched and answered.
class I2CWindowFixture {
 public:
  ConnectedWindow f;
  sim::Simulator& sim = *f.sim;
  RecordingServices& services = f.services;
  MainWindow* window = f.window.get();
  std::shared_ptr<tarvoHostAdapter> adapter;
  bool connected = false;  // connected and in I2C mode

  explicit I2CWindowFixture(const QString& cmdVersion = QStringLiteral(" 1.0")) {
    if (!f.started) return;
    MainWindow::pushButton(window->btnActivateI2C);
    connected = f.waitUntil([this] { return window->lblModeFooter->text() == QLatin1String("Mode: I2C"); }) && f.settle();
    adapter = window->tarvo();
    if (adapter) adapter->setCMDVersion(cmdVersion);
    window->tabMain->setCurrentWidget(window->btnActivateI2C->parentWidget());
    sim.clearReceived();
  }

  // Runs events until every queued command has been answered and nothing more arrived for a
  // while, so that every reply to what was sent has been handled.
  void settle(int quietForMs = 120) {
    f.settle();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(quietForMs);
    f.waitUntil([&] { return std::chrono::steady_clock::now() >= until; }, quietForMs + 1000);
    f.settle();
  }

  QStringList commands() const { return f.commands(); }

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
    QObject::connect(&watcher_, &QTimer::timeout, window, [this] {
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
  QTimer watcher_;
  QPointer<I2CScanResultsWindow> lastSeen_;
  std::chrono::steady_clock::time_point seenAt_;
};
