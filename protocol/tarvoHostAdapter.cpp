#include "protocol/tarvoHostAdapter.h"

#include <QThread>

#include "platform/DelayedCall.h"
#include "platform/PortLister.h"
#include "platform/SerialPort.h"
#include "platform/Services.h"
#include "protocol/adapterWindow.h"
#include "protocol/serialCommand.h"
#include "protocol/serialQueue.h"

namespace {

const QString kOpenFailed = QStringLiteral("Unable to open serial port, please check connection");
const QString kBridgeRunning = QStringLiteral("The UART bridge is running. Stop it first.");

}  // namespace

void tarvoHostAdapter::delayedCallDeleter::operator()(DelayedCall* call) const {
  call->cancel();
  // The worker may hold the last reference to an adapter; the call itself belongs to the GUI thread.
  if (call->thread() == QThread::currentThread()) {
    delete call;
  } else {
    call->deleteLater();
  }
}

tarvoHostAdapter::tarvoHostAdapter(const QString& port, const QString& guid,
                                   std::shared_ptr<const PortLister> lister)
    : port(port),
      guid(guid),
      lister_(lister ? std::move(lister) : std::make_shared<SystemPortLister>()),
      writeTimeoutCall_(new DelayedCall([this] { writeTimeout(); })),
      escapeCarryCall_(new DelayedCall([this] { giveUpEscapeCarry(); })) {}

tarvoHostAdapter::~tarvoHostAdapter() = default;

bool tarvoHostAdapter::connect(SerialPort* serial) {
  usb = serial;
  // Nothing of an earlier connection's bridge is still on its way.
  giveUpEscapeCarry();
  bridgeDraining_ = false;
  if (serial == nullptr) return false;
  // The last listed port bearing the name wins. A port no longer listed is not opened: the old
  // binding would be whatever device was probed last.
  std::optional<PortEntry> match;
  for (const PortEntry& entry : lister_->ports()) {
    if (entry.name.compare(port, Qt::CaseInsensitive) == 0) match = entry;
  }
  if (!match) return false;
  serial->bind(*match);
  return serial->open();
}

QString tarvoHostAdapter::openFailedMessage() { return kOpenFailed; }

namespace {

// Shows why the queue refused a command; false, so a caller can return it.
bool shownRefusal(serialQueue::refusal why) {
  if (why == serialQueue::refusal::none) return true;
  Services::instance().messageBox(serialQueue::refusalText(why));
  return false;
}

}  // namespace

QString tarvoHostAdapter::bridgeRunningMessage() { return kBridgeRunning; }

bool tarvoHostAdapter::worksTheBridge(tarvoSerialCommManagerState state) {
  return state == uartBridgeData || state == uartBridgeBegin || state == uartBridgeExit;
}

// While the bridge is open, or its start waits in the queue, the adapter hands every line it gets
// to the bridged UART: a command line would never be answered, so the queue would wait for ever
// (the escape included), and its text would go out on the user's line.
bool tarvoHostAdapter::bridgeKeepsCommands() const {
  adapterWindow* main = adapterWindow::instance();
  if (main == nullptr) return false;
  if (const auto last = main->commandQueue().lastOf({uartBridgeBegin, uartBridgeExit})) {
    return *last == uartBridgeBegin;
  }
  return uart0BridgeOpen;
}

bool tarvoHostAdapter::passesBridge(tarvoSerialCommManagerState state) {
  if (worksTheBridge(state) || !bridgeKeepsCommands()) return true;
  if (!quietBridgeRefusals_) Services::instance().messageBox(kBridgeRunning);
  return false;
}

bool tarvoHostAdapter::openForQueuing(bool showFailure) {
  SerialPort* serial = usb.load();
  if (serial == nullptr) return false;
  // A vanished device is not opened again. While its loss is still to be reported, that report
  // is the one message.
  if (serial->isLost()) {
    if (showFailure && !serial->lineStateNotification()) Services::instance().messageBox(kOpenFailed);
    return false;
  }
  if (serial->open()) return true;
  if (showFailure) Services::instance().messageBox(kOpenFailed);
  return false;
}

bool tarvoHostAdapter::sendSerial(const QString& cmd, tarvoSerialCommManagerState state) {
  return sendSerialGroup({{cmd, state}});
}

bool tarvoHostAdapter::sendSerialReplacing(const QString& cmd, tarvoSerialCommManagerState state) {
  if (!openForQueuing(true)) return false;
  adapterWindow* main = adapterWindow::instance();
  if (main == nullptr || !passesBridge(state)) return false;
  return shownRefusal(main->commandQueue().replaceOrAdd(std::make_shared<serialCommand>(cmd, state, false)));
}

bool tarvoHostAdapter::sendSerialGroup(const commandList& commands) {
  if (!openForQueuing(true)) return false;
  adapterWindow* main = adapterWindow::instance();
  if (main == nullptr) return false;
  for (const auto& [text, state] : commands) {
    if (!passesBridge(state)) return false;
  }
  std::vector<std::shared_ptr<serialCommand>> group;
  group.reserve(static_cast<size_t>(commands.size()));
  for (const auto& [text, state] : commands) group.push_back(std::make_shared<serialCommand>(text, state, false));
  return shownRefusal(main->commandQueue().addGroup(group));
}

void tarvoHostAdapter::disconnect(const QString& reason, adapterWindow& window) {
  if (!reason.isEmpty()) {
    adapterWindow* main = adapterWindow::instance();
    if (main != nullptr) {
      if (SerialPort* com = main->comPort()) com->setLineStateNotification(false);
      // Empty the queue first: a command still awaiting its reply would otherwise hold the
      // reason back until the window's disconnect throws it away unsent.
      main->commandQueue().removeAll(true);
    }
    sendSerial(reason, resetRequest);
    writeTimeoutCall_->cancel();
    Services::instance().sleepGui(1000);  // the worker writes the reason meanwhile
  }
  window.updateTabsBasedOnMode(QStringLiteral("DISCONNECT"));
  qint64 delay = 0;
  if (reason.compare(QLatin1String("+RESET"), Qt::CaseInsensitive) == 0) {
    delay = 2000;
  } else if (reason.compare(QLatin1String("+BTLDR"), Qt::CaseInsensitive) == 0) {
    delay = 1000;
  }
  window.disconnect(delay);
}

QString tarvoHostAdapter::getCMDVersion() const { return cmdVersion; }
QString tarvoHostAdapter::getFWVersion() const { return fwVersion; }
QString tarvoHostAdapter::getHWVersion() const { return hwVersion; }

void tarvoHostAdapter::setCMDVersion(const QString& s) {
  cmdVersion = s.compare(QLatin1String("-NG"), Qt::CaseInsensitive) == 0 ? QStringLiteral("0") : s;
}

void tarvoHostAdapter::setFWVersion(const QString& s) { fwVersion = s; }
void tarvoHostAdapter::setHWVersion(const QString& s) { hwVersion = s; }

void tarvoHostAdapter::setUSBSerial(SerialPort* serial) { usb = serial; }

void tarvoHostAdapter::writeTimeout() {}

DelayedCall& tarvoHostAdapter::writeTimeoutCall() { return *writeTimeoutCall_; }
