// Connection: window life cycle, discovery, reply assembly, connect and disconnect,
// mode-based enabling.
#include "ui/main/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include "app/App.h"
#include "platform/DelayedCall.h"
#include "platform/SerialPort.h"
#include "platform/Services.h"
#include "protocol/replyGrammar.h"
#include "protocol/serialQueue.h"
#include "protocol/serialThread.h"
#include "protocol/tarvoHostAdapter.h"
#include "protocol/versionSequence.h"
#include "ui/common/enhanceTextField.h"
#include "ui/common/guiUtilities.h"
#include "ui/main/ReplyAssembler.h"
#include "ui/windows/SplashWindow.h"

namespace {

using replyGrammar::textIs;

// Process-wide flag kept in a function-local static that starts as true. Event_Open reads it to
// decide whether the splash dialog runs, and setSplashShownForTests writes through the returned
// reference.
bool& splashShown() {
  static bool shown = true;
  return shown;
}

// Status text that disconnectPin and freePin put on a pin's label, while takePin puts an "assigned
// to" text there instead.
const QString kUnassigned = QStringLiteral("[This channel is currently unassigned.]");
// The Start/Stop button's caption doubles as the bridge state: bridgeRunning compares against
// kBridgeRunning, showUartBridgeRunning sets it, and leaveUartBridge puts kBridgeStopped back.
const QString kBridgeRunning = QStringLiteral("Stop UART Bridge");
const QString kBridgeStopped = QStringLiteral("Start UART Bridge");

// Row 0 of a pin's mode list. Selecting it raises the list's Change handler, as any selection
// from code does; when row 0 is already selected and only the text differs ("---"), no row
// changes, so the text is put back without raising it.
void selectFirstRow(QComboBox* combo) {
  if (combo->currentIndex() != 0) {
    combo->setCurrentIndex(0);
  } else if (combo->currentText() != combo->itemText(0)) {
    // The blocker keeps the restored text from reaching text-changed handlers, such as the
    // recorder that keepSentValues connects.
    const QSignalBlocker quiet(combo);
    combo->setEditText(combo->itemText(0));
  }
}

// Appends the rows after any already present and selects the given row, e.g. row 3 of the
// data-bits list is "8". With autoComplete, an inline, case-insensitive completer over the combo's
// own model is attached and parented to the combo, so typing "ev" in the parity list fills in
// "Even".
void fillList(QComboBox* combo, const QStringList& rows, int selected, bool autoComplete) {
  combo->addItems(rows);
  combo->setCurrentIndex(selected);
  if (autoComplete) {
    auto* completer = new QCompleter(combo->model(), combo);
    completer->setCompletionMode(QCompleter::InlineCompletion);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    combo->setCompleter(completer);
  }
}

}  // namespace

// ---- reply assembly ----

struct MainWindow::AssemblyParts {
  // Lets the assembler read the SerialPort. A closed port reports zero pending bytes and an empty
  // read, so the assembler never touches a port that is shut.
  struct PortSource : ReplyAssembler::Source {
    SerialPort* port = nullptr;
    qint64 pendingBytes() const override { return port->isOpen() ? port->bytesAvailable() : 0; }
    QByteArray readAll() override { return port->isOpen() ? port->readAll() : QByteArray(); }
  };
  // Forwards the assembler's timer interface to a QTimer. Two instances wrap lookTimer_ and the
  // existing pollTimer.
  struct QtTimer : ReplyAssembler::Timer {
    QTimer* timer = nullptr;
    void start(int ms) override { timer->start(ms); }
    void stop() override { timer->stop(); }
    bool isActive() const override { return timer->isActive(); }
  };
  PortSource source;
  QtTimer look;
  QtTimer quiet;
  // Monotonic clock started in createReplyAssembly. It serves the assembler's time lambda and also
  // the disconnect drain limit in requestDisconnect and disconnectTimer_Action.
  QElapsedTimer clock;
};

// COMPort and pollTimer must already exist, since their pointers are stored in the parts here. The
// assembler then owns the logic, and this window only forwards port data and timer expiries to it.
void MainWindow::createReplyAssembly() {
  lookTimer_ = new QTimer(this);
  lookTimer_->setObjectName(QStringLiteral("lookTimer"));
  // Single-shot, so each start is one wait of lookMs that ends in lookTimeUp.
  lookTimer_->setSingleShot(true);
  lookTimer_->setInterval(ReplyAssembler::lookMs);
  assemblyParts_ = std::make_shared<AssemblyParts>();
  assemblyParts_->source.port = COMPort;
  assemblyParts_->look.timer = lookTimer_;
  assemblyParts_->quiet.timer = pollTimer;
  assemblyParts_->clock.start();
  assembler_ = std::make_unique<ReplyAssembler>(
      assemblyParts_->source, assemblyParts_->look, assemblyParts_->quiet,
      [parts = assemblyParts_] { return parts->clock.elapsed(); });
  // While no adapter is connected, any growth during a scan restarts IDTimer, so a reply that
  // arrives in pieces is not cut off by the probe time-out. Once connected, growth cancels the
  // adapter's pending write time-out call.
  assembler_->onGrowth = [this] {
    if (connectedAdapter == 0) {
      if (scanning_) IDTimer->start();  // the probe time-out counts from the last growth
    } else if (tarvo_) {
      tarvo_->writeTimeoutCall().cancel();
    }
  };
  // Each finished batch, with its traffic text for logging, goes to handBatchOn.
  assembler_->onBatch = [this](const QString& batch, const QString& traffic) { handBatchOn(batch, traffic); };
  connect(lookTimer_, &QTimer::timeout, this, [this] { assembler_->lookTimeUp(); });
}

void MainWindow::COMPort_DataAvailable() { assembler_->dataAvailable(); }

// pollTimer is the assembler's quiet timer, so its expiry is the quiet time-up.
void MainWindow::pollTimer_Action() { assembler_->quietTimeUp(); }

// With connectedAdapter at 0, batches feed discovery and empty ones are dropped. Otherwise they go
// to the current adapter, or nowhere when tarvo_ is null.
void MainWindow::handBatchOn(const QString& batch, const QString& traffic) {
  if (connectedAdapter == 0) {
    if (!batch.isEmpty()) discoveryBranch(batch);
    return;
  }
  // Held for the call: the reply handler may run nested event loops.
  if (const std::shared_ptr<tarvoHostAdapter> adapter = tarvo_) adapter->receiveSerial(batch, *this, traffic);
}

// Resetting the assembler with the port drops its partial data, so bytes from one port are not
// assembled together with what the next opened port sends.
void MainWindow::closeComPort() {
  COMPort->close();
  assembler_->reset();
}

// ---- state ----

serialQueue& MainWindow::commandQueue() { return *commandQueue_; }
// Returns a shared copy, so callers keep the adapter alive even if setTarvo replaces it.
std::shared_ptr<tarvoHostAdapter> MainWindow::tarvo() const { return tarvo_; }
SerialPort* MainWindow::comPort() { return COMPort; }

// Keeps tarvo_ and adapterInUse_ in step. adapterInUse_ is the holder the command thread was given
// in Event_Open, so both sides see the same adapter.
void MainWindow::setTarvo(std::shared_ptr<tarvoHostAdapter> adapter) {
  tarvo_ = std::move(adapter);
  adapterInUse_->set(tarvo_);
}

// Event_Open creates a SystemPortLister only when none is set, so a lister set before opening is
// the one every scan uses.
void MainWindow::setPortLister(std::shared_ptr<const PortLister> lister) { portLister_ = std::move(lister); }

void MainWindow::setSplashShownForTests(bool shown) { splashShown() = shown; }

// ---- opening and closing ----

void MainWindow::Event_Open() {
  if (!portLister_) portLister_ = std::make_shared<SystemPortLister>();
  guiHelper = std::make_unique<guiUtilities>();
  setWindowTitle(QStringLiteral("Orvanta - V") + App::VersionString());
  // Starts with help tags off, which clears the I2C button's tooltip.
  enableHelpTags(false);
  fillList(cboSPIClockFreq,
           {QStringLiteral("24MHz"), QStringLiteral("12MHz"), QStringLiteral("8MHz"), QStringLiteral("6MHz"),
            QStringLiteral("4MHz"), QStringLiteral("3MHz"), QStringLiteral("2MHz"), QStringLiteral("1MHz"),
            QStringLiteral("800KHz"), QStringLiteral("500KHz")},
           0, false);
  fillList(cboSPIBitsPerTransfer, {QStringLiteral("8"), QStringLiteral("16")}, 0, false);
  fillList(cboSPIMode,
           {QStringLiteral("Mode 0 (CPOL=0, CPHA=0)"), QStringLiteral("Mode 1 (CPOL=0, CPHA=1)"),
            QStringLiteral("Mode 2 (CPOL=1, CPHA=0)"), QStringLiteral("Mode 3 (CPOL=1, CPHA=1)")},
           0, false);
  fillList(cboSPITargetDevicePin, {QStringLiteral("SS0/IO0"), QStringLiteral("SS1/IO1")}, 0, false);
  fillList(cboSPITargetDevicePolarity, {QStringLiteral("Active Low"), QStringLiteral("Active High")}, 0, false);

  // Five columns but only four fixed widths; the fifth (Data) takes the remaining room through the
  // stretch setting below.
  lstI2CTransactionLog->setColumnCount(5);
  const int widths[] = {150, 44, 40, 40};
  for (int column = 0; column < 4; ++column) lstI2CTransactionLog->setColumnWidth(column, widths[column]);
  lstI2CTransactionLog->header()->setStretchLastSection(true);
  lstI2CTransactionLog->header()->setSectionResizeMode(QHeaderView::Interactive);
  // Thin lines between rows and between columns. A sheet that styles the items draws the selected
  // one too, so its highlight is named here or the newest (selected) row shows nothing.
  lstI2CTransactionLog->setStyleSheet(
      QStringLiteral("QTreeView::item { border-right: 1px solid #c8c8c8; border-bottom: 1px solid #c8c8c8; }"
                     "QTreeView::item:selected { background: palette(highlight); color: palette(highlighted-text); }"));
  lstI2CTransactionLog->setHeaderHidden(false);
  lstI2CTransactionLog->setHeaderLabels(
      {QStringLiteral("Time"), QStringLiteral("Addr"), QStringLiteral("R/W"), QStringLiteral("Len"),
       QStringLiteral("Data")});

  txtUartBaudRate->setText(QStringLiteral("9600"));
  fillList(cboUARTDataBits, {QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")}, 3,
           true);
  fillList(cboUARTParity, {QStringLiteral("None"), QStringLiteral("Odd"), QStringLiteral("Even")}, 0, true);
  fillList(cboUARTStopBits, {QStringLiteral("1"), QStringLiteral("2")}, 0, true);
  // Starts in the DISCONNECT state: every bus group is disabled and each pin shows "---" until a
  // connection reports its mode.
  updateTabsBasedOnMode(QStringLiteral("DISCONNECT"));

  hide();
  // exec blocks here until the splash closes; the window is hidden meanwhile.
  if (splashShown()) SplashWindow::instance()->exec();
  show();

  // The queue and thread are built after the splash. The thread is given the adapterInUse_ holder
  // and App::isExit, which Event_Close sets to end it.
  commandQueue_ = std::make_shared<serialQueue>();
  commandThread = std::make_unique<serialThread>(commandQueue_, adapterInUse_, App::isExit);
  commandThread->start();
  // The QPointer makes the hook do nothing if the window is already destroyed when it runs.
  App::setShutdownHook([window = QPointer<MainWindow>(this)] {
    if (window) window->shutdown();
  });
  // Index 0 starts a fresh scan from the first listed port.
  updateDeviceList(0);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // A held quit is handed to App::quit, which waits for the save; the ignored event keeps this
  // window open meanwhile.
  if (App::quitHeld()) {
    // A save under way ends first: the quit waits for it, and the window stays until then.
    event->ignore();
    App::quit(0);
    return;
  }
  QMainWindow::closeEvent(event);
  if (event->isAccepted()) Event_Close();
}

// Closes every other visible top-level window except popups and tooltips, taking the copied list
// from its end. It then sets App::isExit for the command thread, pauses 25 ms through Services,
// and shuts down.
void MainWindow::Event_Close() {
  const QWidgetList windows = QApplication::topLevelWidgets();
  for (qsizetype i = windows.size() - 1; i >= 0; --i) {
    QWidget* window = windows[i];
    const Qt::WindowType type = window->windowType();
    if (window == this || !window->isVisible() || type == Qt::Popup || type == Qt::ToolTip) continue;
    window->close();
  }
  App::isExit = true;
  Services::instance().sleepGui(25);
  shutdown();
}

// Each timer is checked for null before stopping, so shutdown also works when the shutdown hook
// calls it on a window whose timers were never made.
void MainWindow::shutdown() {
  for (QTimer* timer : {updateDeviceListThread, disconnectTimer, IDTimer}) {
    if (timer) timer->stop();
  }
  if (commandThread) commandThread->stop();
  uartSession_.clear();  // the bridge's capture file goes with the program
}

void MainWindow::quitApplication() { App::quit(0); }

void MainWindow::btnExit_Action() {
  // Without an adapter there is no bridge to leave, whatever the caption says.
  if (!bridgeRunning() || !tarvo_) {
    quitApplication();
    return;
  }
  leaveUartBridge(QStringLiteral("EXIT"), false);
}

bool MainWindow::bridgeRunning() const {
  return textIs(btnUARTStartStop->text(), kBridgeRunning);
}

// Also true when the caption already reads stopped but the adapter still reports uart0BridgeOpen,
// e.g. right after leaveUartBridge changed the caption and before the escape is answered.
bool MainWindow::bridgeNotLeft() const { return bridgeRunning() || (tarvo_ && tarvo_->uart0BridgeOpen); }

// Needs a non-null tarvo_, which it dereferences. The escape is sent only if the last queued
// bridge command is not already an exit. For example, clicking Exit twice queues one "+++UART0",
// and the second click only replaces the recorded action.
void MainWindow::leaveUartBridge(const QString& action, bool enableSettings) {
  gpbUartBridge->setEnabled(false);
  tarvo_->ActivateModeAfterUARTBridgeStop = action;
  // An escape still waiting for its answer carries the action as well.
  const auto lastBridgeCommand =
      commandQueue_->lastOf({tarvoHostAdapter::uartBridgeBegin, tarvoHostAdapter::uartBridgeExit});
  if (lastBridgeCommand != tarvoHostAdapter::uartBridgeExit) {
    tarvo_->sendSerial(QStringLiteral("+++UART0"), tarvoHostAdapter::uartBridgeExit);
  }
  // The disconnect path passes true so the four UART settings become editable again, while EXIT
  // leaves them as they are.
  if (enableSettings) {
    txtUartBaudRate->setEnabled(true);
    cboUARTDataBits->setEnabled(true);
    cboUARTStopBits->setEnabled(true);
    cboUARTParity->setEnabled(true);
  }
  btnUARTStartStop->setText(kBridgeStopped);
}

void MainWindow::showUartBridgeRunning() {
  gpbUartBridge->setEnabled(true);
  enableUARTSettings(false);
  btnUARTStartStop->setText(kBridgeRunning);
}

// Returns true when the calling handler must drop its action. It returns false with no adapter,
// while refusals are quiet, or when the bridge keeps no commands.
bool MainWindow::bridgeRefuses(QAbstractSlider* dragged) {
  const std::shared_ptr<tarvoHostAdapter> adapter = tarvo_;
  // A control a reply sets raises its handler too; what it sends back is no user's command, and
  // the adapter refuses it without a word while the control shows the reply.
  if (!adapter || adapter->bridgeRefusalsQuiet() || !adapter->bridgeKeepsCommands()) return false;
  // A drag is one action: its further positions are refused without another word.
  if (dragged != nullptr && dragged->isSliderDown()) {
    if (refusalToldInDrag_ == dragged) return true;
    refusalToldInDrag_ = dragged;
    // The single-shot connection clears the marker on release, so the next drag of the same slider
    // is told once again.
    connect(dragged, &QAbstractSlider::sliderReleased, this, [this] { refusalToldInDrag_ = nullptr; },
            Qt::SingleShotConnection);
  }
  Services::instance().messageBox(tarvoHostAdapter::bridgeRunningMessage());
  return true;
}

// Records the last value each control held so that showKeptValue can restore it after a refusal.
void MainWindow::keepSentValues() {
  // Connected after the handlers: each records what its handler left, which after a refusal is
  // the value put back.
  const auto keepPosition = [this](QSlider* slider) {
    keptValue_[slider] = slider->value();
    connect(slider, &QSlider::valueChanged, this, [this, slider] { keptValue_[slider] = slider->value(); });
  };
  const auto keepRow = [this](QComboBox* combo) {
    const auto record = [this, combo] {
      const int row = combo->currentIndex();
      // Only a text that matches its row is recorded. After disconnectPin writes "---" over row 1,
      // currentText differs from itemText(1), so the kept row stays 1.
      if (row >= 0 && combo->currentText() == combo->itemText(row)) keptValue_[combo] = row;
    };
    record();
    connect(combo, &QComboBox::currentTextChanged, this, record);
  };
  for (QSlider* slider : {sldrRed, sldrGreen, sldrBlue}) keepPosition(slider);
  for (int pin = 0; pin < 5; ++pin) {
    keepPosition(sldOutValueIO[pin]);
    keepPosition(sldPWMDutyIO[pin]);
    keepPosition(sldPWMFreqIO[pin]);
    keepRow(cboModeIO[pin]);
  }
  for (QComboBox* combo : {cboUARTDataBits, cboUARTParity, cboUARTStopBits}) keepRow(combo);
  // The program's texts only: what the user types is not the adapter's until it is sent.
  connect(txtUartBaudRate, &QLineEdit::textChanged, this, [this] {
    // setText clears isModified, so only texts the program set are recorded; a user's edit leaves
    // the flag set and is skipped.
    if (!txtUartBaudRate->isModified()) keptBaudText_ = txtUartBaudRate->text();
  });
}

// Restores the recorded position without raising valueChanged; a slider with no record keeps its
// current value.
void MainWindow::showKeptValue(QAbstractSlider* slider) {
  const QSignalBlocker quiet(slider);
  slider->setValue(keptValue_.value(slider, slider->value()));
}

// Restores both the row and its text, blocked, so a "---" or a typed text is replaced. A combo
// with no record falls back to its current row.
void MainWindow::showKeptValue(QComboBox* combo) {
  const int row = keptValue_.value(combo, combo->currentIndex());
  const QSignalBlocker quiet(combo);
  combo->setCurrentIndex(row);
  combo->setEditText(combo->itemText(row));
}

// Only the I2C activate button carries a help tag; false clears it.
void MainWindow::enableHelpTags(bool enabled) {
  btnActivateI2C->setToolTip(enabled ? QStringLiteral("Clicking this button will place the host adapter into I2C Mode.")
                                     : QString());
}

void MainWindow::tabMain_Change() { App::DebugLog(tabMain->tabText(tabMain->currentIndex())); }

// ---- discovery ----

void MainWindow::updateDeviceList(qint64 index) {
  portIndex = index;
  if (index == 0) {
    // A fresh scan ends any earlier one and replaces a pending rescan.
    IDTimer->stop();
    updateDeviceListThread->stop();
    connectedAdapter = 0;
    closeComPort();
    cboHostAdapterList->clear();
    cboHostAdapterList->clearEditText();
    tarvoHostAdapters_.clear();
    setTarvo(nullptr);
    // The port list is taken once per fresh scan and stays fixed for every later index.
    scanPorts_ = portLister_ ? portLister_->ports() : QList<PortEntry>();
    scanning_ = true;
  }
  if (scanPorts_.isEmpty()) {
    scanning_ = false;
    Services::instance().messageBox(QStringLiteral("No Tarvo Host Adapter Found!"));
    return;
  }
  for (; portIndex < scanPorts_.size(); ++portIndex) {
    const PortEntry& entry = scanPorts_[portIndex];
    closeComPort();
    COMPort->bind(entry);
    // A port that is no candidate, or that fails to open, is skipped without a probe.
    if (PortLister::isCandidatePort(entry.name) && COMPort->open()) {
      tarvoID = QStringLiteral("\\n");
      COMPort->write(QByteArrayLiteral("+HWVER ?") + serialThread::lineEnding);
      IDTimer->start();
      return;
    }
  }
  // End of the scan.
  scanning_ = false;
  // At the end, the first found row is selected and Connect is enabled. tarvo_ is cleared because
  // discoveryBranch set it to the last adapter found, and connecting picks from tarvoHostAdapters_
  // instead.
  const bool found = cboHostAdapterList->count() >= 1;
  if (found) {
    cboHostAdapterList->setCurrentIndex(0);
    btnConnDisconn->setEnabled(true);
  }
  closeComPort();
  setTarvo(nullptr);
  if (found) checkSoftwareUpdate(true);
}

void MainWindow::IDTimer_Action() {
  // Ignores any time-out that fires after the scan has already stopped.
  if (!scanning_) return;  // left over from a scan that has ended
  tarvoID = QStringLiteral("invalid");
  updateDeviceList(portIndex + 1);
}

// Any batch not starting with "-HWVER " (case ignored) moves on to the next port. Only versions
// "1.0" and "2.0" add a row and an adapter: "-HWVER 2.0" on a port named COM5 adds "Tarvo Sarpa on
// COM5". Any other version is stored in tarvoID but adds nothing.
void MainWindow::discoveryBranch(const QString& batch) {
  if (!scanning_) return;
  IDTimer->stop();
  const QString marker = QStringLiteral("-HWVER ");
  if (!batch.startsWith(marker, Qt::CaseInsensitive)) {
    updateDeviceList(portIndex + 1);
    return;
  }
  const QString version = batch.mid(marker.size());
  const QString name = COMPort->portName();
  tarvoID = version;
  QString row;
  if (version == QLatin1String("1.0")) {
    row = QStringLiteral("Tarvo Vexo on ") + name;
  } else if (version == QLatin1String("2.0")) {
    row = QStringLiteral("Tarvo Sarpa on ") + name;
  }
  if (!row.isEmpty()) {
    auto adapter = std::make_shared<tarvoHostAdapter>(name, version, portLister_);
    setTarvo(adapter);
    tarvoHostAdapters_.append(adapter);
    btnConnDisconn->setEnabled(true);
    // A row is chosen only when the scan ends (or by the user); adding one selects nothing.
    const bool unchosen = cboHostAdapterList->currentIndex() < 0;
    cboHostAdapterList->addItem(row);
    if (unchosen) {
      cboHostAdapterList->setCurrentIndex(-1);
      cboHostAdapterList->clearEditText();
    }
    cboHostAdapterList->setEnabled(true);
  }
  updateDeviceList(portIndex + 1);
}

void MainWindow::btnRefresh_Action() { updateDeviceList(0); }

// Returns true for every key and never looks at the text.
bool MainWindow::cboHostAdapterList_KeyDown(const QString&) { return true; }

void MainWindow::updateDeviceListThread_UserInterfaceUpdate(const QVariantList&) {
  // A connection made while the rescan waited is not torn down by it.
  if (btnConnDisconn->text() == QLatin1String("Disconnect")) return;
  updateDeviceList(0);
}

// ---- connect and disconnect ----

void MainWindow::btnConnDisconn_Action() {
  // The caption decides the action, so the button's text is its state.
  if (btnConnDisconn->text() == QLatin1String("Connect")) {
    connectToSelected();
  } else {
    requestDisconnect();
  }
}

// The list's row index plus one gives the 1-based value kept in connectedAdapter, where 0 means
// not connected. For example, row 0 gives index 1 and tarvoHostAdapters_[0]. An empty text does
// nothing, and no selected row falls back to row 0.
void MainWindow::connectToSelected() {
  if (cboHostAdapterList->currentText().isEmpty()) return;
  if (cboHostAdapterList->currentIndex() < 0) cboHostAdapterList->setCurrentIndex(0);
  const qint64 index = cboHostAdapterList->currentIndex() + 1;
  // The connection ends a scan still probing further ports and replaces a pending rescan.
  scanning_ = false;
  IDTimer->stop();
  updateDeviceListThread->stop();
  closeComPort();
  btnConnDisconn->setText(QStringLiteral("Disconnect"));
  cboHostAdapterList->setEnabled(false);
  btnRefresh->setEnabled(false);
  if (index > tarvoHostAdapters_.size()) return;
  setTarvo(tarvoHostAdapters_[index - 1]);
  connectedAdapter = index;
  const std::shared_ptr<tarvoHostAdapter> adapter = tarvo_;
  if (!adapter->connect(COMPort)) {
    Services::instance().messageBox(tarvoHostAdapter::openFailedMessage());
    return;
  }
  assembler_->reset();
  // With line-state notification on, unplugging the device raises COMPort_LineStateChanged.
  COMPort->setLineStateNotification(true);
  tabMain->setEnabled(true);
  // Nothing queued for an earlier connection reaches this one.
  commandQueue_->removeAll(true);
  // A new version sequence starts on each connection, and the adapter keeps it as activeSequence.
  adapter->activeSequence = std::make_shared<versionSequence>();
  adapter->activeSequence->beginSequence();
  sldrRed->setValue(0);
  sldrGreen->setValue(0);
  sldrBlue->setValue(0);
  btnCheckForFWUpdate->setEnabled(true);
  btnReset->setEnabled(true);
  btnBtldr->setEnabled(true);
}

// A running bridge is left first, with DISCONNECT recorded as the action and the settings
// re-enabled. Queued commands get a drain through disconnectTimer, stamped with the assembler
// clock. Otherwise the adapter disconnects at once.
void MainWindow::requestDisconnect() {
  if (!tarvo_) return;
  if (bridgeRunning()) {
    leaveUartBridge(QStringLiteral("DISCONNECT"), true);
    return;
  }
  if (commandQueue_->size() > 0) {
    drainStartedMs_ = assemblyParts_->clock.elapsed();
    disconnectTimer->start();
    return;
  }
  tarvo_->disconnect(QString(), *this);
}

void MainWindow::disconnectTimer_Action() {
  if (!tarvo_ || !commandQueue_) return;
  // An adapter that never answers cannot hold the disconnect for longer than this.
  constexpr qint64 kDrainLimitMs = 2000;
  // Started at 10000 ms, a check at 11500 gives 1500, which is under 2000, so the timer re-arms.
  // At 12000 the difference is 2000, which is not under the limit, so the disconnect goes ahead
  // even with commands still queued.
  const bool draining = assemblyParts_->clock.elapsed() - drainStartedMs_ < kDrainLimitMs;
  if (commandQueue_->size() > 0 && draining) {
    disconnectTimer->start();
    return;
  }
  tarvo_->disconnect(QString(), *this);
}

// Resets the window to the unconnected state. Connect stays disabled until the rescan started at
// the end finds adapters again. A positive delay pauses through Services before that rescan.
void MainWindow::disconnect(qint64 delayMs) {
  disconnectTimer->stop();
  btnConnDisconn->setText(QStringLiteral("Connect"));
  btnConnDisconn->setEnabled(false);
  btnRefresh->setEnabled(true);
  tabMain->setEnabled(true);
  txtFWVersion->clear();
  txtHWVersion->clear();
  txtCMDVersion->clear();
  if (commandQueue_) commandQueue_->removeAll(true);
  lblModeFooter->setText(QStringLiteral("Mode: Disconnected"));
  btnCheckForFWUpdate->setEnabled(false);
  btnReset->setEnabled(false);
  btnBtldr->setEnabled(false);
  resetUARTBridgeOnDisconnect();
  endI2CScanOnDisconnect();
  if (delayMs > 0) Services::instance().sleepGui(static_cast<int>(delayMs));
  updateDeviceListThread->start();
}

void MainWindow::COMPort_LineStateChanged() {
  // The message runs an event loop; a second report meanwhile must not stack a second one.
  if (handlingLoss_) return;
  // The rollback clears handlingLoss_ on every return, including when there is no adapter.
  const QScopedValueRollback guard(handlingLoss_, true);
  assembler_->reset();
  Services::instance().messageBox(QStringLiteral("Device disconnected from USB Unexpectedly!"));
  const std::shared_ptr<tarvoHostAdapter> adapter = tarvo_;
  if (!adapter) return;
  adapter->disconnect(QString(), *this);
  if (i2CScanResultsWindow) {
    i2CScanResultsWindow->close();
    i2CScanResultsWindow = nullptr;
  }
  // Turns notification off after the loss is handled, so later line changes on the closed port are
  // not reported again.
  COMPort->setLineStateNotification(false);
}

// ---- mode-based enabling ----

void MainWindow::disconnectPin(int pin) {
  gpbIOCtrl[pin]->setEnabled(false);
  cboModeIO[pin]->setEnabled(false);
  // A text that is no row; the selected row stays as it was.
  cboModeIO[pin]->setEditText(QStringLiteral("---"));
  lblIOCtrlStatus[pin]->setText(kUnassigned);
  lblNameIO[pin]->setEnabled(false);
}

// Makes a pin's controls usable again with the unassigned text; unlike disconnectPin, it leaves
// the mode list's text alone.
void MainWindow::freePin(int pin) {
  gpbIOCtrl[pin]->setEnabled(true);
  cboModeIO[pin]->setEnabled(true);
  lblIOCtrlStatus[pin]->setText(kUnassigned);
  lblNameIO[pin]->setEnabled(true);
}

// A pin taken by a bus shows row 0 and the bus name, and its controls are disabled.
void MainWindow::takePin(int pin, const QString& status) {
  gpbIOCtrl[pin]->setEnabled(false);
  selectFirstRow(cboModeIO[pin]);
  cboModeIO[pin]->setEnabled(false);
  lblIOCtrlStatus[pin]->setText(status);
  lblNameIO[pin]->setEnabled(false);
}

// Modes are compared with textIs. An unknown mode changes nothing but the log. DISCONNECT and IO
// share the reset of buttons and groups; IO frees the five pins and asks pin 0's mode, while
// DISCONNECT blanks them. SPI takes pins 2 to 4, I2C takes pins 0 and 2 and frees 3 and 4, and
// UART takes pins 3 and 4 and frees 0 and 2. Each mode finishes by asking the adapter for its
// settings when one is set.
void MainWindow::updateTabsBasedOnMode(const QString& mode) {
  App::DebugLog(QStringLiteral("updateTabsBasedOnMode param: ") + mode);
  const auto assigned = [](const char* bus) {
    return QStringLiteral("[This channel is currently assigned to %1.]").arg(QLatin1String(bus));
  };
  const auto enable = [](std::initializer_list<QGroupBox*> groups, bool on) {
    for (QGroupBox* group : groups) group->setEnabled(on);
  };
  const QString activateI2C = QStringLiteral("Activate I2C Mode");
  const QString activateSPI = QStringLiteral("Activate SPI Mode");
  const QString activateUART = QStringLiteral("Activate UART Mode");
  const std::shared_ptr<tarvoHostAdapter> adapter = tarvo_;

  const bool disconnected = textIs(mode, QStringLiteral("DISCONNECT"));
  if (disconnected || textIs(mode, QStringLiteral("IO"))) {
    btnActivateI2C->setText(activateI2C);
    btnActivateSPI->setText(activateSPI);
    btnActivateUART->setText(activateUART);
    enable({gpbI2CSettings, gpbI2CTarget, gpbI2CRead, gpbI2CReadRegister, gpbI2CWrite, gpbSPISettings,
            gpbSPITargetDevice, gpbSPITransfer, gpbUARTSettings, gpbUartBridge},
           false);
    for (int pin = 0; pin < 5; ++pin) {
      if (disconnected) {
        disconnectPin(pin);
      } else {
        freePin(pin);
      }
    }
    if (!disconnected && adapter) adapter->getIOpinOpMode(0);
  } else if (textIs(mode, QStringLiteral("SPI"))) {
    btnActivateSPI->setText(QStringLiteral("Deactivate SPI Mode"));
    btnActivateI2C->setText(activateI2C);
    btnActivateUART->setText(activateUART);
    enable({gpbSPISettings, gpbSPITargetDevice, gpbSPITransfer}, true);
    enable({gpbI2CSettings, gpbI2CTarget, gpbI2CRead, gpbI2CReadRegister, gpbI2CWrite, gpbUARTSettings,
            gpbUartBridge},
           false);
    // The chip-select pin follows the current row of the target-pin list, which holds SS0/IO0 or
    // SS1/IO1.
    updateIOPinChipSelect(cboSPITargetDevicePin->currentIndex());
    const std::pair<int, const char*> taken[] = {{2, "SPI (MISO)"}, {3, "SPI (SCK)"}, {4, "SPI (MOSI)"}};
    for (const auto& [pin, bus] : taken) {
      updateIOpinMode(pin, QStringLiteral("Unassigned"));
      takePin(pin, assigned(bus));
    }
    if (adapter) {
      adapter->getSPIFrequencyKHz();
      adapter->getSPIBitOrder();
      adapter->getSPIMode();
      adapter->getSPITXBits();
      adapter->setSPIChipSelectPin();
    }
  } else if (textIs(mode, QStringLiteral("I2C"))) {
    btnActivateI2C->setText(QStringLiteral("Deactivate I2C Mode"));
    btnActivateSPI->setText(activateSPI);
    btnActivateUART->setText(activateUART);
    enable({gpbSPISettings, gpbSPITargetDevice, gpbSPITransfer, gpbUARTSettings, gpbUartBridge}, false);
    enable({gpbI2CSettings, gpbI2CTarget}, true);
    // I2C reads and writes stay disabled on activation, while only the settings and target groups
    // open.
    enable({gpbI2CRead, gpbI2CReadRegister, gpbI2CWrite}, false);
    takePin(0, assigned("I2C (SDA)"));
    takePin(2, assigned("I2C (SCL)"));
    freePin(3);
    freePin(4);
    if (adapter) adapter->getI2CFrequencyKHz();
  } else if (textIs(mode, QStringLiteral("UART"))) {
    btnActivateUART->setText(QStringLiteral("Deactivate UART Mode"));
    btnActivateI2C->setText(activateI2C);
    btnActivateSPI->setText(activateSPI);
    gpbUARTSettings->setEnabled(true);
    enable({gpbSPISettings, gpbSPITargetDevice, gpbSPITransfer, gpbI2CSettings, gpbI2CTarget, gpbI2CRead,
            gpbI2CReadRegister, gpbI2CWrite},
           false);
    takePin(3, assigned("UART (RX)"));
    takePin(4, assigned("UART (TX)"));
    freePin(0);
    freePin(2);
    if (adapter) adapter->getUartBaudRate();
  }
}

// Plain accessors that let other code read and set the footer and version fields without reaching
// the widgets.
QString MainWindow::modeFooterText() const { return lblModeFooter->text(); }
void MainWindow::setModeFooterText(const QString& text) { lblModeFooter->setText(text); }
QString MainWindow::fwVersionText() const { return txtFWVersion->text(); }
void MainWindow::setFWVersionText(const QString& text) { txtFWVersion->setText(text); }
QString MainWindow::hwVersionText() const { return txtHWVersion->text(); }
void MainWindow::setHWVersionText(const QString& text) { txtHWVersion->setText(text); }
QString MainWindow::cmdVersionText() const { return txtCMDVersion->text(); }
void MainWindow::setCMDVersionText(const QString& text) { txtCMDVersion->setText(text); }
