/*
 * Builds the real MainWindow and drives it against a simulated adapter. The constructor sends the
 * App's quit exits into exitCodes, gives the window a port lister that lists only the simulator's
 * port and an update client from downloads, then takes the window as far as the requested Start.
 * open(), connect(), disconnect() and settle() each trigger one step and then spin the GUI events
 * through waitUntil until the window shows the result, returning false on timeout. The destructor
 * destroys the window first and then resets the App and splash state that the constructor changed.
 */
#include "support/ConnectedWindow.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "app/App.h"
#include "platform/UpdateClient.h"
#include "protocol/serialQueue.h"
#include "support/EventWait.h"

ConnectedWindow::ConnectedWindow(Start start)
    : sim(std::make_unique<sim::Simulator>()),
      ports(std::make_shared<sim::FixedPortLister>(QList<PortEntry>{sim->portEntry(portName)})) {
  App::isExit = false;
  App::resetQuitStateForTests();
  App::setLoopExitForTests([this](int code) { exitCodes << code; });
  MainWindow::setSplashShownForTests(false);
  window = std::make_unique<MainWindow>();
  window->setPortLister(ports);
  window->setUpdateClient(downloads.client(*window->tarvoCDN));
  // Short-circuits: Built stops here, Opened needs only open() to succeed, and Connected needs
  // open() and then connect(); started is false when any step that was tried failed.
  started = start == Start::Built || (open() && (start == Start::Opened || connect()));
}

ConnectedWindow::~ConnectedWindow() {
  window.reset();  // joins the worker
  MainWindow::setSplashShownForTests(true);
  App::setShutdownHook(nullptr);
  App::setLoopExitForTests(nullptr);
  App::resetQuitStateForTests();
  App::isExit = false;
}

bool ConnectedWindow::open(int timeoutMs) {
  window->Event_Open();
  return waitUntil([this] { return !window->isScanning(); }, timeoutMs);
}

bool ConnectedWindow::connect(int timeoutMs) {
  window->btnConnDisconn->click();
  // Gives up at once if the click did not turn the button into Disconnect or there is no adapter
  // object, instead of waiting out the timeout.
  if (window->btnConnDisconn->text() != QLatin1String("Disconnect") || !window->tarvo()) return false;
  return waitUntil(
      [this] {
        const QString footer = window->lblModeFooter->text();
        return footer.startsWith(QLatin1String("Mode: ")) && footer != QLatin1String("Mode: Disconnected") &&
               window->commandQueue().size() == 0;
      },
      timeoutMs);
}

bool ConnectedWindow::disconnect(int timeoutMs) {
  window->btnConnDisconn->click();
  return waitUntil([this] { return window->btnConnDisconn->text() == QLatin1String("Connect"); }, timeoutMs);
}

bool ConnectedWindow::settle(int timeoutMs) {
  return waitUntil(
      [this] { return window->commandQueue().size() == 0 && !window->commandQueue().waitForResponse(); },
      timeoutMs);
}

bool ConnectedWindow::waitUntil(const std::function<bool()>& done, int timeoutMs) {
  return waitWhileRunningEvents(done, timeoutMs);
}

void ConnectedWindow::replug() {
  // The old one lives on with the test, keeping its pty's number from being handed out again.
  unplugged_.push_back(std::move(sim));
  sim = std::make_unique<sim::Simulator>();
  // The same port name now lists the fresh simulator, so the window's next scan finds it in place
  // of the unplugged one.
  ports->setPorts({sim->portEntry(portName)});
}

QStringList ConnectedWindow::commands() const {
  QStringList out;
  for (const sim::ReceivedCommand& c : sim->commands()) out << QString::fromUtf8(c.text);
  return out;
}

QStringList ConnectedWindow::adapterRows() const {
  QStringList rows;
  for (int i = 0; i < window->cboHostAdapterList->count(); ++i) rows << window->cboHostAdapterList->itemText(i);
  return rows;
}
