#pragma once

// The real main window, opened and connected to the simulated adapter over a pseudo-terminal:
// the real form, worker, reply assembly and adapter object, nothing stubbed but the desktop
// (RecordingServices: message boxes and dialogs are recorded, not shown), the port list (the
// simulators' ports only, so nothing of the machine is probed) and the download server (answered
// in-process, its manifests never newer, so the update checks after a scan and a connect are silent;
// window->setUpdateClient() puts another in place).
//
//   ConnectedWindow f;                              // opened, scanned, connected, versions read
//   f.window->btnActivateI2C->click();              // any control, any handler
//   EXPECT_TRUE(f.sim->waitForReceived("...\n"));   // the adapter's side: bytes, commands, times
//   EXPECT_TRUE(f.waitUntil([&] { return f.window->lblModeFooter->text() == "Mode: I2C"; }));
//   EXPECT_TRUE(f.settle());                        // every queued command answered
//   f.sim->overrideCommand("I2C0 CLK ?", sim::Reply::raw("-NG\r\n"));   // scripted answers
//   f.sim->unplug();  f.replug();                   // pull the adapter out, plug a new one in
//   EXPECT_EQ(f.services.messages, QStringList{"..."});
//
// Other starts: ConnectedWindow f(ConnectedWindow::Start::Opened) stops after the first scan
// (the adapter listed, not connected); Start::Built stops before Open, so a test can list more
// ports first (f.ports->setPorts({...})) and then call f.open() and f.connect() itself.
// The window is built and opened without the 2.5 s splash. Quitting (Exit, the menu, closing the
// window) does not end the test program: the exit codes are collected in exitCodes.
// Each wait runs the GUI thread's events; a wait that times out reports false (ASSERT on it).

#include <QList>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "support/CurrentManifests.h"
#include "support/RecordingServices.h"
#include "tools/vexo-sim/Simulator.h"
#include "ui/main/MainWindow.h"

class ConnectedWindow {
 public:
  enum class Start { Built, Opened, Connected };

  explicit ConnectedWindow(Start start = Start::Connected);
  ~ConnectedWindow();
  ConnectedWindow(const ConnectedWindow&) = delete;
  ConnectedWindow& operator=(const ConnectedWindow&) = delete;

  RecordingServices services;
  CurrentManifests downloads;
  std::unique_ptr<sim::Simulator> sim;               // the adapter, listed as portName
  std::shared_ptr<sim::FixedPortLister> ports;       // what the window sees as the system's ports
  std::unique_ptr<MainWindow> window;
  QList<int> exitCodes;                              // each quit the window asked for
  bool started = false;                              // the start asked for was reached

  static inline const QString portName = QStringLiteral("ttyACM90");

  // Open (no splash) and wait until the first scan has ended.
  bool open(int timeoutMs = 10000);
  // Press Connect and wait until the version exchange and what follows it have been answered.
  bool connect(int timeoutMs = 10000);
  // Press Disconnect and wait until the window reads "Connect" again.
  bool disconnect(int timeoutMs = 10000);
  // Waits (running events) until nothing is queued and no reply is awaited.
  bool settle(int timeoutMs = 10000);
  bool waitUntil(const std::function<bool()>& done, int timeoutMs = 10000);
  // Replaces the simulated adapter by a fresh one on the same port name (after sim->unplug()).
  void replug();

  // The framed commands the adapter received, in order.
  QStringList commands() const;
  QStringList adapterRows() const;  // the adapter list's rows

 private:
  std::vector<std::unique_ptr<sim::Simulator>> unplugged_;  // replaced by replug()
};
