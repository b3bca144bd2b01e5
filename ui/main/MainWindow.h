#pragma once

#include <QHash>
#include <QMainWindow>
#include <QNetworkRequest>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantList>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/PortLister.h"
#include "protocol/adapterWindow.h"
#include "ui/panels/logTextView.h"
#include "ui/panels/uartTraffic.h"

class QAbstractButton;
class QAbstractSlider;
class UpdateClient;
class VolumeProvider;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QNetworkReply;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabWidget;
class QTimer;
class QTreeWidget;
class FormPlacer;
class PortLister;
class ReplyAssembler;
class SerialPort;
class adapterInUse;
class guiUtilities;
class serialThread;
class enhanceTextField;

// The main window: a fixed form of absolutely placed controls (content area 640 x 700 below the
// menu bar), the non-visual controls that serve the serial link and the download server, and the
// handlers that the controls' events are wired to. It is the window the adapter protocol updates
// (adapterWindow); its member functions are defined per subsystem (MainWindowConnection.cpp,
// MainWindowDevice.cpp, ui/i2c/MainWindowI2C.cpp, ui/panels/MainWindowSPI.cpp, MainWindowUART.cpp,
// MainWindowIO.cpp). Controls are public members reached by name;
// the per-pin rows of the IO tab are sets of five, reached by name and pin number (cboModeIO[2]).
class MainWindow : public QMainWindow, public adapterWindow {
  Q_OBJECT
 public:
  template <class T>
  using PinSet = std::array<T*, 5>;

  // Index stored on controls that belong to no set.
  static constexpr int kNoIndex = -2147483647 - 1;
  // A request through tarvoCDN that carries this attribute is a file download: the attribute holds
  // the local path the requester saves the body into, and the reply's completion raises
  // tarvoCDN_FileReceived with the URL, the HTTP status and that path. Other requests through the
  // connection (the manifests) raise nothing.
  static constexpr QNetworkRequest::Attribute kCdnFileAttribute =
      QNetworkRequest::Attribute(QNetworkRequest::User + 1);

  // Builds the whole form; nothing is shown and no handler runs while it is built.
  MainWindow();
  ~MainWindow() override;

  // The single main window, built and shown on first use. GUI thread only.
  static MainWindow& instance();

  // Every wired event passes here before its handler: handler name and set index (kNoIndex for
  // single controls). For tests; installed before a window is built, cleared with nullptr.
  using HandlerProbe = std::function<void(std::string_view handler, int index)>;
  static void setHandlerProbe(HandlerProbe probe);

  // Raises the button's Action as a click would, also while it or its group is disabled.
  static void pushButton(QAbstractButton* button);

  // ---- menu commands (MainWindowMenus.cpp) ----
  // Connects the menu bar's items to the handlers below; each handler returns true (handled).
  void AddMenuHandlers();
  bool _HelpAbout_Action();
  bool _HelpBreadboardPinout_Action();
  bool _HelpCheckForUpdates_Action();
  bool _HelpCustomerSupport_Action();
  bool _HelpHarnessPinout_Action();
  bool _HelpUsersGuide_Action();
  bool _OptionsReplayLogicCapture_Action();
  // Two upper-case hexadecimal digits of the value's low byte; "Error" above 255.
  static QString Hex8(qint64 value);

  // ---- what the adapter protocol reaches (adapterWindow) ----
  // Connection (MainWindowConnection.cpp). Inside this class, QObject's own disconnect needs its
  // qualified name: the adapter's disconnect(delay) hides it.
  serialQueue& commandQueue() override;
  std::shared_ptr<tarvoHostAdapter> tarvo() const override;
  SerialPort* comPort() override;
  void updateTabsBasedOnMode(const QString& mode) override;
  void disconnect(qint64 delayMs) override;
  void quitApplication() override;
  void showUartBridgeRunning() override;
  // The window's own connection operations.
  void Event_Open();   // fills the lists, shows the splash, starts the worker, then the first scan
  void Event_Close();  // closes every window, sets the exit flag and joins the worker
  void enableHelpTags(bool enabled);
  // Probes the port at `index` of the list taken when the scan started; 0 starts a fresh scan.
  void updateDeviceList(qint64 index);
  // True while a scan is probing ports.
  bool isScanning() const { return scanning_; }
  // Stops the timers and joins the worker. Idempotent; run by every way out.
  void shutdown();
  // Discovery and connect list these ports instead of the system's. Set before Open.
  void setPortLister(std::shared_ptr<const PortLister> lister);
  // For tests: windows opened afterwards skip the 2.5 s splash.
  static void setSplashShownForTests(bool shown);
  QString modeFooterText() const override;
  void setModeFooterText(const QString& text) override;
  QString fwVersionText() const override;
  void setFWVersionText(const QString& text) override;
  QString hwVersionText() const override;
  void setHWVersionText(const QString& text) override;
  QString cmdVersionText() const override;
  void setCMDVersionText(const QString& text) override;
  // Device (MainWindowDevice.cpp).
  void updateDeviceFirmware(bool quiet) override;
  // The application update check; quiet hides only the "already the latest" message. Always true.
  bool checkSoftwareUpdate(bool quiet);
  // The download server and the mounted volumes the updates use: by default the build's server,
  // trusted through the system's certificate authorities, and the system's volumes. Tests put in
  // a client trusting their own authority, and their own volumes.
  void setUpdateClient(std::shared_ptr<UpdateClient> client);
  void setVolumeProvider(std::shared_ptr<const VolumeProvider> volumes);
  // I2C (ui/i2c/MainWindowI2C.cpp).
  void updateI2CPanel(const QString& key, qint64 value) override;
  void setI2CReadEnabled(bool enabled) override;
  void setI2CReadRegisterEnabled(bool enabled) override;
  void setI2CWriteEnabled(bool enabled) override;
  void appendI2CLogRow(const QString& firstCell) override;
  void setI2CLogCell(int row, int column, const QString& text) override;
  int i2cLogRowCount() const override;
  void selectI2CLogRow(int row) override;
  bool isAddress7bit() const override;
  // SPI (ui/panels/MainWindowSPI.cpp).
  void updateSPIPanel(const QString& key, qint64 value) override;
  void setSPIClockRow(int row) override;
  int spiChipSelectRow() const override;
  void setSPIChipSelectRow(int row) override;
  QString spiChipSelectText() const override;
  QString spiPolarityText() const override;
  QString spiTransferText() const override;
  void appendSPILog(const QString& text) override;
  QString spiLogText() const override;
  int spiLogLineOfPosition(int position) const override;
  void setSPILogScrollTop(int line) override;
  // UART (ui/panels/MainWindowUART.cpp).
  void updateUARTPanel(const QString& key, qint64 value, const QString& text) override;

  // What every disconnect (asked for, or an unplug) does to the panels, called by the window's
  // disconnect: the bridge indicator and the UART settings back to their stopped state, and the
  // I2C scan progress window closed.
  void resetUARTBridgeOnDisconnect();
  void endI2CScanOnDisconnect();
  // IO (ui/panels/MainWindowIO.cpp).
  void updateIOpinMode(qint64 pin, const QString& mode) override;
  void updateIOPinValue(qint64 pin, const QString& value) override;
  void updateIOPinChipSelect(qint64 pin) override;


  // ---- window ----
  QComboBox* cboHostAdapterList = nullptr;
  QPushButton* btnConnDisconn = nullptr;
  QPushButton* btnRefresh = nullptr;
  QTabWidget* tabMain = nullptr;
  QLabel* lblModeFooter = nullptr;
  QPushButton* btnExit = nullptr;

  // ---- Device page ----
  QGroupBox* GroupBox1 = nullptr;
  QSlider* sldrRed = nullptr;
  QSlider* sldrGreen = nullptr;
  QSlider* sldrBlue = nullptr;
  QLabel* LedColorRed = nullptr;
  QLabel* LedColorGreen = nullptr;
  QLabel* LedColorBlue = nullptr;
  QGroupBox* GroupBox2 = nullptr;
  QLabel* txtFWVersion = nullptr;
  QLabel* txtHWVersion = nullptr;
  QLabel* lblFwVer = nullptr;
  QLabel* lblHwVer = nullptr;
  QLabel* lblCMDVer = nullptr;
  QLabel* txtCMDVersion = nullptr;
  QPushButton* btnCheckForFWUpdate = nullptr;
  QPushButton* btnReset = nullptr;
  QPushButton* btnBtldr = nullptr;

  // ---- IO page: one member per pin ----
  PinSet<QGroupBox> gpbIOCtrl{};
  PinSet<QLabel> lblIOCtrlStatus{};
  PinSet<QPushButton> btnSetHighIO{};
  PinSet<QPushButton> btnSetLowIO{};
  PinSet<QLabel> lblValueUnitsIO{};
  PinSet<QLineEdit> txtValueIO{};
  PinSet<QLabel> lblValueTitleIO{};
  PinSet<QPushButton> btnUpdateValueIO{};
  PinSet<QSlider> sldOutValueIO{};
  PinSet<QLabel> lblFreqTitleIO{};
  PinSet<QLabel> lblDutyTitleIO{};
  PinSet<QSlider> sldPWMDutyIO{};
  PinSet<QSlider> sldPWMFreqIO{};
  PinSet<QLabel> lblPWMDutyUnitsIO{};
  PinSet<QLabel> lblPWMFreqUnitsIO{};
  PinSet<QLineEdit> txtPWMDutyIO{};
  PinSet<QLineEdit> txtPWMFreqIO{};
  PinSet<QComboBox> cboModeIO{};
  PinSet<QLabel> lblNameIO{};

  // ---- I2C page ----
  QTreeWidget* lstI2CTransactionLog = nullptr;
  QPushButton* btnI2CClearLog = nullptr;
  QPushButton* btnI2CSaveLog = nullptr;
  QPushButton* btnActivateI2C = nullptr;
  QGroupBox* gpbI2CSettings = nullptr;
  QLabel* lblI2CClockFreqUnits = nullptr;
  QLabel* lblI2CClockFrequency = nullptr;
  QLabel* lblI2CIntPullUpResistors = nullptr;
  QRadioButton* rdoI2CPullUpsDisabled = nullptr;
  QRadioButton* rdoI2CPullUpsEnabled = nullptr;
  enhanceTextField* txtI2CClockFreqKHz = nullptr;
  QGroupBox* gpbI2CTarget = nullptr;
  QLabel* lblI2CTargetDeviceAddress = nullptr;
  enhanceTextField* txtI2CTargetDeviceAddress = nullptr;
  QPushButton* btnI2CScan = nullptr;
  QRadioButton* rdoAddress7bit = nullptr;
  QRadioButton* rdoAddress8bit = nullptr;
  QLabel* lblI2CAddressFormat = nullptr;
  QGroupBox* gpbI2CRead = nullptr;
  enhanceTextField* txtI2CBytesToRead = nullptr;
  QLabel* lblI2CBytesToRead = nullptr;
  QPushButton* btnI2CReadBytes = nullptr;
  QGroupBox* gpbI2CWrite = nullptr;
  QPushButton* btnI2CWriteBytes = nullptr;
  QPlainTextEdit* txtI2CWriteBytes = nullptr;
  QCheckBox* chkI2CSendRepeatedStart = nullptr;
  QGroupBox* gpbI2CReadRegister = nullptr;
  enhanceTextField* txtI2CReadRegisterAddress = nullptr;
  QLabel* lblI2CRegisterAddress = nullptr;
  QPushButton* btnI2CReadRegister = nullptr;
  QLabel* lblI2CReadRegBytesToRead = nullptr;
  enhanceTextField* txtI2CReadRegBytesToRead = nullptr;

  // ---- SPI page ----
  QPushButton* btnActivateSPI = nullptr;
  QGroupBox* gpbSPISettings = nullptr;
  QLabel* lblSPIClockFrequency = nullptr;
  QLabel* lblSPIBitOrder = nullptr;
  QRadioButton* rdoSPILSBFirst = nullptr;
  QRadioButton* rdoSPIMSBFirst = nullptr;
  QLabel* lblSPIBitsPerTransfer = nullptr;
  QComboBox* cboSPIBitsPerTransfer = nullptr;
  QLabel* lblSPIMode = nullptr;
  QComboBox* cboSPIMode = nullptr;
  QComboBox* cboSPIClockFreq = nullptr;
  QGroupBox* gpbSPITargetDevice = nullptr;
  QLabel* lblSPITargetDevicePin = nullptr;
  QComboBox* cboSPITargetDevicePin = nullptr;
  QComboBox* cboSPITargetDevicePolarity = nullptr;
  QLabel* lblSPITargetDevicePolarity = nullptr;
  QGroupBox* gpbSPITransfer = nullptr;
  QPlainTextEdit* txtSPITransfer = nullptr;
  QPushButton* btnSPITransfer = nullptr;
  QPushButton* btnSPITransferClear = nullptr;
  QPlainTextEdit* txtSPITransactionLog = nullptr;
  QPushButton* btnSPISaveLog = nullptr;
  QPushButton* btnSPIClearLog = nullptr;

  // ---- UART page ----
  QPushButton* btnActivateUART = nullptr;
  QGroupBox* gpbUARTSettings = nullptr;
  QComboBox* cboUARTStopBits = nullptr;
  QComboBox* cboUARTParity = nullptr;
  QComboBox* cboUARTDataBits = nullptr;
  enhanceTextField* txtUartBaudRate = nullptr;
  QLabel* lblUartStopBits = nullptr;
  QLabel* lblUartParity = nullptr;
  QLabel* lblUartDataBits = nullptr;
  QLabel* lblUartBaudRate = nullptr;
  QLabel* lblUartBaudUnits = nullptr;
  QPushButton* btnUARTStartStop = nullptr;
  QPushButton* btnUARTClearLog = nullptr;
  QPushButton* btnUARTSaveLog = nullptr;
  QGroupBox* gpbUartBridge = nullptr;
  QPlainTextEdit* txtUartTraffic = nullptr;
  QPushButton* btnUARTSend = nullptr;
  QLineEdit* txtUartTransmit = nullptr;
  QRadioButton* rdoUartLineEndingNone = nullptr;
  QLabel* lblUartLineEndings = nullptr;
  QRadioButton* rdoUartLineEndingN = nullptr;
  QRadioButton* rdoUartLineEndingR = nullptr;
  QRadioButton* rdoUartLineEndingRN = nullptr;

  // The open scan results window, if any.
  QPointer<QWidget> i2CScanResultsWindow;

  // ---- non-visual ----
  SerialPort* COMPort = nullptr;
  QTimer* IDTimer = nullptr;          // one-shot, 500 ms
  QTimer* pollTimer = nullptr;        // one-shot, 20 ms
  QTimer* disconnectTimer = nullptr;  // one-shot, 100 ms
  QNetworkAccessManager* tarvoCDN = nullptr;
  QTimer* updateDeviceListThread = nullptr;  // the rescan: one-shot, 2500 ms, restartable

  // ---- event handlers ----
  // Window and Device page.
  bool cboHostAdapterList_KeyDown(const QString& key);
  void btnConnDisconn_Action();
  void btnRefresh_Action();
  void tabMain_Change();
  void btnExit_Action();
  void sldrRed_ValueChanged();
  void sldrGreen_ValueChanged();
  void sldrBlue_ValueChanged();
  void btnCheckForFWUpdate_Action();
  void btnReset_Action();
  void btnBtldr_Action();

  // IO page; index is the pin of the member that raised the event.
  void btnSetHighIO_Action(int index);
  void btnSetLowIO_Action(int index);
  void btnUpdateValueIO_Action(int index);
  void sldOutValueIO_ValueChanged(int index);
  void sldPWMDutyIO_ValueChanged(int index);
  void sldPWMFreqIO_ValueChanged(int index);
  bool cboModeIO_KeyDown(int index, const QString& key);
  void cboModeIO_Change(int index);

  // SPI page.
  void btnActivateSPI_Action();
  void rdoSPILSBFirst_Action();
  void rdoSPIMSBFirst_Action();
  void cboSPIBitsPerTransfer_Change();
  void cboSPIMode_Change();
  void cboSPIClockFreq_Change();
  void cboSPITargetDevicePin_Change();
  void cboSPITargetDevicePolarity_Change();
  bool txtSPITransfer_KeyDown(const QString& key);
  void btnSPITransfer_Action();
  void btnSPITransferClear_Action();
  void btnSPISaveLog_Action();
  void btnSPIClearLog_Action();

  // I2C page.
  void btnActivateI2C_Action();
  void rdoI2CPullUpsDisabled_Action();
  void rdoI2CPullUpsEnabled_Action();
  bool txtI2CClockFreqKHz_KeyDown(const QString& key);
  void txtI2CClockFreqKHz_ApplyValue();
  bool txtI2CTargetDeviceAddress_KeyDown(const QString& key);
  void txtI2CTargetDeviceAddress_ApplyValue();
  void btnI2CScan_Action();
  bool txtI2CBytesToRead_KeyDown(const QString& key);
  void txtI2CBytesToRead_ApplyValue();
  void btnI2CReadBytes_Action();
  void btnI2CWriteBytes_Action();
  bool txtI2CWriteBytes_KeyDown(const QString& key);
  void txtI2CWriteBytes_TextChange();
  bool txtI2CReadRegisterAddress_KeyDown(const QString& key);
  void txtI2CReadRegisterAddress_ApplyValue();
  void btnI2CReadRegister_Action();
  bool txtI2CReadRegBytesToRead_KeyDown(const QString& key);
  void txtI2CReadRegBytesToRead_ApplyValue();
  void btnI2CClearLog_Action();
  void btnI2CSaveLog_Action();

  // UART page.
  void btnActivateUART_Action();
  void cboUARTStopBits_Change();
  void cboUARTParity_Change();
  void cboUARTDataBits_Change();
  void txtUartBaudRate_ApplyValue();
  void btnUARTStartStop_Action();
  void btnUARTClearLog_Action();
  void btnUARTSaveLog_Action();
  bool txtUartTraffic_KeyDown(const QString& key);
  void btnUARTSend_Action();

  // Non-visual controls.
  void COMPort_DataAvailable();
  void COMPort_LineStateChanged();
  void IDTimer_Action();
  void pollTimer_Action();
  void tarvoCDN_FileReceived(const QUrl& url, int httpStatus, const QString& file);
  void updateDeviceListThread_UserInterfaceUpdate(const QVariantList& data);
  void disconnectTimer_Action();

 private:
  void layoutWindow();
  void createControls();
  void createNonVisual(int step);

  // ---- connection state (MainWindowConnection.cpp) ----
 public:
  std::unique_ptr<guiUtilities> guiHelper;
  std::unique_ptr<serialThread> commandThread;
  qint64 connectedAdapter = 0;  // 0: batches go to discovery; n: row n-1 was connected
  qint64 portIndex = 0;         // index of the port being probed
  QString tarvoID = QStringLiteral("\"\\n\"");

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void createReplyAssembly();
  void setTarvo(std::shared_ptr<tarvoHostAdapter> adapter);
  void closeComPort();
  void handBatchOn(const QString& batch, const QString& traffic);
  void discoveryBranch(const QString& batch);
  void connectToSelected();
  void requestDisconnect();
  bool bridgeRunning() const;
  // The adapter has not confirmed leaving the bridge, whatever the Start/Stop button reads.
  bool bridgeNotLeft() const;
  void leaveUartBridge(const QString& action, bool enableSettings);
  // True when the UART bridge keeps the user's command from the adapter; the user has been told:
  // once per press, and once per drag of `dragged`.
  bool bridgeRefuses(QAbstractSlider* dragged = nullptr);
  // What the sliders and lists a user sets last showed when their value went to the adapter (or
  // was not meant for it); a value the bridge kept from the adapter is put back to it.
  void keepSentValues();
  void showKeptValue(QAbstractSlider* slider);
  void showKeptValue(QComboBox* combo);
  QHash<const QObject*, int> keptValue_;
  QString keptBaudText_;  // the baud field's text as last set by the program
  QPointer<QAbstractSlider> refusalToldInDrag_;
  void disconnectPin(int pin);
  void freePin(int pin);
  void takePin(int pin, const QString& status);

  std::shared_ptr<serialQueue> commandQueue_;
  std::shared_ptr<tarvoHostAdapter> tarvo_;
  std::shared_ptr<adapterInUse> adapterInUse_;  // tarvo_ as the worker sees it
  QList<std::shared_ptr<tarvoHostAdapter>> tarvoHostAdapters_;  // row r is item r
  std::shared_ptr<const PortLister> portLister_;
  QList<PortEntry> scanPorts_;  // the port list taken when the scan started
  bool scanning_ = false;
  bool handlingLoss_ = false;
  qint64 drainStartedMs_ = 0;
  QTimer* lookTimer_ = nullptr;
  struct AssemblyParts;
  std::shared_ptr<AssemblyParts> assemblyParts_;  // the port and timers as the assembler sees them
  std::unique_ptr<ReplyAssembler> assembler_;

  // ---- device state (MainWindowDevice.cpp) ----
  UpdateClient& updateClient();
  const VolumeProvider& volumeProvider();
  // The LED colour of the three sliders to the adapter in use, after `moved` has moved.
  void sendLEDColour(QSlider* moved);
  // "+RESET" or "+BTLDR": sent at once, or after the running UART bridge has been left.
  void requestRestart(const QString& request);
  void restartRescan();
  std::shared_ptr<UpdateClient> updateClient_;
  std::shared_ptr<const VolumeProvider> volumes_;
  // An update check or installation is under way (its requests run nested event loops).
  bool updateRunning_ = false;
  struct UpdateCheck {
    enum Kind { firmware, application } kind;
    bool quiet;
    std::shared_ptr<tarvoHostAdapter> adapter;  // the one a firmware check is for
  };
  // Checks asked for while another runs, one of each kind, in the order asked.
  std::deque<UpdateCheck> pendingChecks_;
  // Runs the check now, or after the one under way together with every check that waited.
  void runUpdateCheck(const UpdateCheck& check);
  void firmwareCheck(bool quiet);
  void applicationCheck(bool quiet);
  // The adapter a firmware check is for has been disconnected, pulled out or replaced.
  bool adapterGone(const std::shared_ptr<tarvoHostAdapter>& adapter) const;

  // ---- I2C state (ui/i2c/MainWindowI2C.cpp) ----
 public:
  // Keeps the target address within one byte, captions the scan button after it and disables the
  // Read, Read Register and Write groups when the address is emptied. Never enables a group.
  void isEnabledI2CReadWriteFuncs();

 private:
  // The clock the field last showed by an apply or the adapter's report, in kHz; an emptied
  // field is put back to it.
  qint64 i2cClockKHz_ = 400;
  // The user closed the scan progress window: later batches of the same scan do not reopen it.
  bool i2cScanProgressDismissed_ = false;
  // The log row to select when the event loop next runs; -1 when none is waiting.
  int i2cLogRowToSelect_ = -1;
  void showI2CScanProgress(int centreX, int centreY);
  void showI2CScanResults(int centreX, int centreY);
  void addI2CLogRow(const QString& rw, const QString& length, const QString& data);

  // ---- SPI state (ui/panels/MainWindowSPI.cpp) ----
  // The SPI log as appended; bound to txtSPITransactionLog on first use.
  logTextView& spiLog();
  logTextView spiLog_;
  // Set while a clock report selects the clock list's row. Such a selection sends its clock back,
  // once per row until the user next picks a clock, so a report can never start a loop of sets
  // and queries.
  bool spiClockRowFromReport_ = false;
  quint32 spiClockRowsSentBack_ = 0;

  // ---- UART state (ui/panels/MainWindowUART.cpp) ----
  // The newest part of the traffic as appended; bound to txtUartTraffic on first use.
  logTextView& uartTraffic();
  logTextView uartTraffic_;
  // All of it since the last Clear: what Save writes.
  uartTraffic::sessionFile uartSession_;
  // Where the view breaks lines too long to show as they are.
  uartTraffic::shownLines uartShownLines_;
  // Adds to the view and the session file; says once when the file cannot take it.
  void appendUARTTraffic(const QString& text);
  // Set while Save copies the session (the capture goes on meanwhile); another press does nothing.
  bool uartSaving_ = false;
  // Received text whose end may begin a line-end sequence waits for the next batch, or for this
  // one-shot timer (made on first use), or for anything else to be appended to the view.
  uartTraffic::receivedText uartReceived_;
  QTimer* uartReceivedTimer_ = nullptr;
  void showHeldUARTText();
  void enableUARTSettings(bool enabled);

  // ---- IO state (ui/panels/MainWindowIO.cpp) ----
  // Shows the controls of the pin's group box named by the bits and hides the others.
  void showIORowControls(int pin, unsigned shown);
  // The slider's position as the pin's value, shown in the read-out field.
  void sendSliderAsValue(int pin, QSlider* slider, QLineEdit* field);

  QWidget* content_ = nullptr;
  FormPlacer* placer_ = nullptr;
};
