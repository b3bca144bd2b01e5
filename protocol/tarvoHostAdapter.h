#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <atomic>
#include <memory>
#include <optional>

class adapterWindow;
class commandSequence;
class DelayedCall;
class PortLister;
class SerialPort;
namespace replyGrammar {
struct escapeAnswer;
}

// One adapter found on one serial port: what is known of it, the commands it can be sent and the
// handling of its replies. Lives on the GUI thread; the worker reads only `usb` and the writeTimeout
// call of the adapter in use.
class tarvoHostAdapter : public std::enable_shared_from_this<tarvoHostAdapter> {
 public:
  enum tarvoSerialCommManagerState : int {
    fwVersionQuery = 0,
    hwVersionQuery = 1,
    cmdVersionQuery = 2,
    modeQuery = 3,
    modeSet = 4,
    ledSet = 5,
    io0ModeSet = 6,
    io1ModeSet = 7,
    io2ModeSet = 8,
    io3ModeSet = 9,
    io4ModeSet = 10,
    io0ModeQuery = 11,
    io1ModeQuery = 12,
    io2ModeQuery = 13,
    io3ModeQuery = 14,
    io4ModeQuery = 15,
    resetRequest = 16,
    io0ValueSet = 17,
    io1ValueSet = 18,
    io2ValueSet = 19,
    io3ValueSet = 20,
    io4ValueSet = 21,
    io0ValueQuery = 22,
    io1ValueQuery = 23,
    io2ValueQuery = 24,
    io3ValueQuery = 25,
    io4ValueQuery = 26,
    io0PwmFreqSet = 27,
    io1PwmFreqSet = 28,
    io2PwmFreqSet = 29,
    io3PwmFreqSet = 30,
    io4PwmFreqSet = 31,
    i2cClockQuery = 32,
    i2cClockSet = 33,
    i2cPullQuery = 34,
    i2cPullSet = 35,
    i2cScanAddress = 36,
    i2cScanBus = 37,
    idle = 38,
    i2cRequest = 39,
    i2cStart = 40,
    i2cWrite = 41,
    i2cEnd = 42,
    i2cWriteRead = 43,
    bufferClear = 44,
    bufferWrite = 45,
    spiOrderSet = 46,
    spiOrderQuery = 47,
    spiTxBitsSet = 48,
    spiModeSet = 49,
    spiClockQuery = 50,
    spiClockSet = 51,
    spiTxBitsQuery = 52,
    spiModeQuery = 53,
    spiTransferBuffer = 54,
    spiWriteRead = 55,
    chipSelectLow = 56,
    chipSelectHigh = 57,
    spiBegin = 58,
    spiEnd = 59,
    bufferRead = 60,
    uartBaudSet = 61,
    uartBaudQuery = 62,
    uartDataBitsSet = 63,
    uartDataBitsQuery = 64,
    uartParitySet = 65,
    uartParityQuery = 66,
    uartStopBitsSet = 67,
    uartStopBitsQuery = 68,
    uartBridgeBegin = 69,
    uartBridgeExit = 70,
    uartBridgeData = 71,
  };

  enum ioPinOpMode : int {
    unassigned = 0,
    din = 1,
    dout = 2,
    pwm = 3,
    ain = 4,
    aout = 5,
  };

  // lister resolves `port` to a device in connect(); null means the system's list.
  tarvoHostAdapter(const QString& port, const QString& guid,
                   std::shared_ptr<const PortLister> lister = nullptr);
  ~tarvoHostAdapter();
  tarvoHostAdapter(const tarvoHostAdapter&) = delete;
  tarvoHostAdapter& operator=(const tarvoHostAdapter&) = delete;

  QString ActivateModeAfterUARTBridgeStop = QStringLiteral("NONE");
  std::shared_ptr<commandSequence> activeSequence;
  qint64 i2c0FreqKHz = 400;
  qint64 i2c0PullEnabled = 0;
  QString operationMode = QStringLiteral("None");
  ioPinOpMode pinOpModeIO0 = unassigned;
  ioPinOpMode pinOpModeIO1 = unassigned;
  ioPinOpMode pinOpModeIO2 = unassigned;
  ioPinOpMode pinOpModeIO3 = unassigned;
  ioPinOpMode pinOpModeIO4 = unassigned;
  QString port;
  std::optional<QStringList> receivedBytesI2C;
  QString rxdResponses;
  std::optional<QStringList> scanDeviceList;
  std::optional<QStringList> sentBytesI2C;
  QString sentMessage = QStringLiteral("none");
  qint64 spi0FreqKHz = 0;
  qint64 spi0LSBFirst = 0;
  qint64 uart0BaudRate = 0;
  bool uart0BridgeOpen = false;
  qint64 uart0Databits = 0;
  // The window's serial port once connected (not owned). Read by the worker, hence atomic.
  std::atomic<SerialPort*> usb{nullptr};

  // Binds serial to this adapter's port and opens it. False, with nothing opened, when the port
  // is no longer listed or does not open.
  bool connect(SerialPort* serial);
  // The message shown when the adapter's port will not open.
  static QString openFailedMessage();
  // The message shown when a command is refused because the UART bridge is running.
  static QString bridgeRunningMessage();
  // True while a command other than bridge text, the bridge's start and its escape cannot go to
  // the adapter: the bridge is open or its start is queued, and no escape is queued behind it. A
  // command queued behind an escape waits for the escape's answer instead (receiveSerial).
  bool bridgeKeepsCommands() const;
  // True while a reply is handled (not its deferred action): the commands queued meanwhile are
  // follow-ups, not the user's, and a refusal of them goes unsaid.
  bool bridgeRefusalsQuiet() const { return quietBridgeRefusals_; }
  // Queues cmd (without line ending) for the worker; the port is opened first. True when it was
  // queued. A refusal is shown to the user in a message box: the port does not open, the queue is
  // full, the text is not a command line (a line break or NUL, or longer than the queue's cap;
  // bridge text excepted), or the bridge keeps it from the adapter (bridgeKeepsCommands; said
  // only for what the user asked for, not for the follow-ups of a reply). Without a serial port
  // nothing is queued or shown.
  bool sendSerial(const QString& cmd, tarvoSerialCommManagerState state);
  // The same for a setting sent continuously (a slider): replaces the text of this kind's own
  // unsent command when one waits at the tail, else appends (serialQueue::replaceOrAdd). Used
  // through the builders' replacePending argument.
  bool sendSerialReplacing(const QString& cmd, tarvoSerialCommManagerState state);
  // Several commands that only make sense together, queued all or none: the port is opened once
  // and every text and the room for all are checked first; one refusal refuses the group with
  // one message.
  using commandList = QList<QPair<QString, tarvoSerialCommManagerState>>;
  bool sendSerialGroup(const commandList& commands);
  // Ends the connection; a non-empty reason ("+RESET", "+BTLDR") is sent as the last command.
  void disconnect(const QString& reason, adapterWindow& window);

  QString getCMDVersion() const;
  QString getFWVersion() const;
  QString getHWVersion() const;
  void setCMDVersion(const QString& s);
  void setFWVersion(const QString& s);
  void setHWVersion(const QString& s);

  void setUSBSerial(SerialPort* serial);
  // Target of the delayed call the worker arms after each awaited write; there is no reply time-out.
  void writeTimeout();
  // The delayed call of writeTimeout: armed by the worker, cancelled by the reply handling.
  DelayedCall& writeTimeoutCall();

  // The reply handler: one batch of received text, in the form replies are read in (every line
  // ending CR LF, the first one removed). `traffic` is the same batch with every line ending it
  // arrived with, which is what bridge traffic is shown from; empty, the batch stands for it. A
  // batch of line endings alone (`batch` empty, `traffic` not) answers no command.
  void receiveSerial(const QString& batch, adapterWindow& window, const QString& traffic = QString());

  // Command builders. Each returns true when its commands were queued and false when nothing
  // was (a guard that does not hold, or a refusal, which sendSerial has shown). A builder of
  // several commands queues all of them or none.
  bool getI2CFrequencyKHz();
  bool getI2CPullUps();
  bool getIOpinOpMode(qint64 pin);
  bool getIOpinValue(qint64 pin);
  bool getOperationMode();
  bool getSPIBitOrder();
  bool getSPIFrequencyKHz();
  bool getSPIMode();
  bool getSPITXBits();
  bool getUartBaudRate();
  bool getUARTDataBits();
  bool getUARTParity();
  bool getUartStopBits();
  bool readRegisterI2C(const QString& address, const QString& regHigh, const QString& regLow,
                       const QString& count, bool use16);
  bool requestBytesI2C(const QString& address, qint64 count);
  bool scanI2C(const QString& address);
  bool setI2CFrequencyKHz(qint64 kHz);
  bool setI2CPullUps(const QString& s);
  bool setIOpinOpMode(qint64 pin, const QString& mode);
  // replacePending: a slider's value, which replaces this pin's own unsent PWM frequency (or
  // value) command instead of queuing behind it; a button press (HIGH, LOW) leaves it false.
  // The PWM duty goes out as the pin's value.
  bool setIOpinPWMFreq(qint64 pin, qint64 freq, bool replacePending = false);
  bool setIOpinValue(qint64 pin, const QString& value, bool replacePending = false);
  bool setLED(const QString& s);  // false in every case, as it always was
  // replacePending: the Device tab's sliders, which replace their own unsent LED command.
  bool setLEDRGB(qint64 red, qint64 green, qint64 blue, bool replacePending = false);
  bool setOperationMode(const QString& mode);
  bool setSPIBitOrder(const QString& s);
  // The chip-select pin made a digital output at its idle level: two commands, as one group.
  bool setSPIChipSelectPin();
  bool setSPIFrequencyKHz(qint64 kHz);
  bool setUartBaudRate(qint64 baud);
  bool writeBytesI2C(const QString& address, const QString& bytes, bool repeatedStart);
  // SPI mode and what follows it, as one group: the mode command, the clock, bit-order, mode and
  // bits-per-transfer queries and the chip-select set-up (the SPI tab's activation, and the
  // deferred "SPI" action once the bridge has stopped).
  bool enterSPIMode();

 private:
  // Text from the bridged UART, to the traffic view of the main window.
  void showBridgeTraffic(const QString& text, adapterWindow& window);
  // Reply arms, called by receiveSerial's dispatch with the state of the command in flight.
  void replyMode(tarvoSerialCommManagerState state, const QString& batch, adapterWindow& window);
  void replyIOPin(tarvoSerialCommManagerState state, const QString& batch, adapterWindow& window);
  // The I2C write arms log what was sent, so they also get the text of the command in flight.
  void replyI2C(tarvoSerialCommManagerState state, const QString& batch, const QString& command,
                adapterWindow& window);
  void replySPI(tarvoSerialCommManagerState state, const QString& batch, adapterWindow& window);
  // `received` is the batch with every line ending kept, for the traffic that follows a start.
  void replyUART(tarvoSerialCommManagerState state, const QString& batch, const QString& received,
                 adapterWindow& window);

  // Opens the port; false (with the message shown) when it does not open or there is none.
  bool openForQueuing(bool showFailure);
  // Bridge text, the bridge's start and its escape: how the bridge itself is worked.
  static bool worksTheBridge(tarvoSerialCommManagerState state);
  // False, with the user told, when the bridge keeps a command of this state from the adapter.
  bool passesBridge(tarvoSerialCommManagerState state);
  // The escape has been answered and the worker waits: what was queued behind it goes out, or,
  // when the adapter refused to leave an open bridge, is dropped (it would go out on the bridged
  // line), the window shows the bridge running again and the user is told.
  void settleBehindBridgeExit(bool refused, adapterWindow& window);
  // A batch that came while the escape of an open bridge awaited its answer: the traffic in it is
  // shown, and an answer in it settles the escape.
  void answerBridgeEscape(const replyGrammar::escapeAnswer& escape, adapterWindow& window);
  // The adapter confirmed leaving the bridge: the flag is cleared and the pending action runs.
  void bridgeLeft(adapterWindow& window);
  // What a batch left of the escape's answer for the next batch; nothing when it was taken.
  struct escapeCarry {
    QString tail;  // an end that could begin the answer
    bool tailStartsLine = true;
    bool lineEndDue = false;  // the answer came without its line end
  };
  escapeCarry takeEscapeCarry();
  void carryEscape(const escapeCarry& carry);
  // No batch came to complete the carry: a held end is traffic after all.
  void giveUpEscapeCarry();
  // The chip-select commands of setSPIChipSelectPin; chooses row 0 when no row is chosen.
  commandList chipSelectCommands(adapterWindow& main, int& pin);

  // The unfinished last line of the whole-bus scan in flight, judged with the next batch.
  QString scanHeldLine_;
  escapeCarry escapeCarry_;
  // The adapter confirmed leaving the bridge and has been written nothing since: what arrives
  // meanwhile is what the bridge still had on its way.
  bool bridgeDraining_ = false;
  // Set while a reply is handled: its follow-ups are not the user's, so a refusal goes unsaid.
  bool quietBridgeRefusals_ = false;

  QString cmdVersion = QStringLiteral("0");
  QString fwVersion = QStringLiteral("unknown");
  QString guid;
  QString hwVersion = QStringLiteral("unknown");

  std::shared_ptr<const PortLister> lister_;
  struct delayedCallDeleter {
    void operator()(DelayedCall* call) const;
  };
  std::unique_ptr<DelayedCall, delayedCallDeleter> writeTimeoutCall_;
  std::unique_ptr<DelayedCall, delayedCallDeleter> escapeCarryCall_;
};
