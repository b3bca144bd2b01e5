// The command builders: each formats one command text and queues it with the state of the reply
// it waits for. None waits for the reply.
#include <QRegularExpression>

#include "protocol/adapterWindow.h"
#include "protocol/replyGrammar.h"
#include "protocol/tarvoHostAdapter.h"

namespace {

using State = tarvoHostAdapter::tarvoSerialCommManagerState;

// Pins 0 to 4 have a state of their own; any other pin is sent as given with state 0, so that
// its reply changes nothing.
State pinState(State pin0State, qint64 pin) {
  // Out-of-range pins, negative ones included, fall back to fwVersionQuery (value 0), so the
  // command still goes out as "IO7 …" but its reply reaches no pin arm.
  if (pin < 0 || pin > 4) return tarvoHostAdapter::fwVersionQuery;
  // Relies on the five per-pin states being consecutive in the enum: for example, io0ValueSet (17)
  // plus pin 3 gives 20, which is io3ValueSet, and io0ModeQuery (11) plus 2 gives io2ModeQuery.
  return static_cast<State>(pin0State + static_cast<int>(pin));
}

// The pin is not range-checked here: io(3) gives "IO3", and io(-1) would give "IO-1".
QString io(qint64 pin) { return QStringLiteral("IO") + QString::number(pin); }

}  // namespace

// The clock reply arm reads the answer in Hz and stores it divided by 1000 in i2c0FreqKHz.
bool tarvoHostAdapter::getI2CFrequencyKHz() { return sendSerial(QStringLiteral("I2C0 CLK ?"), i2cClockQuery); }
bool tarvoHostAdapter::getI2CPullUps() { return sendSerial(QStringLiteral("I2C0 PULL ?"), i2cPullQuery); }

bool tarvoHostAdapter::getIOpinOpMode(qint64 pin) {
  return sendSerial(io(pin) + QStringLiteral(" MODE ?"), pinState(io0ModeQuery, pin));
}

bool tarvoHostAdapter::getIOpinValue(qint64 pin) {
  return sendSerial(io(pin) + QStringLiteral(" VALUE ?"), pinState(io0ValueQuery, pin));
}

bool tarvoHostAdapter::getOperationMode() { return sendSerial(QStringLiteral("+MODE 0 ?"), modeQuery); }
bool tarvoHostAdapter::getSPIBitOrder() { return sendSerial(QStringLiteral("SPI0 ORDER ?"), spiOrderQuery); }
bool tarvoHostAdapter::getSPIFrequencyKHz() { return sendSerial(QStringLiteral("SPI0 CLK ?"), spiClockQuery); }
bool tarvoHostAdapter::getSPIMode() { return sendSerial(QStringLiteral("SPI0 MODE ?"), spiModeQuery); }
bool tarvoHostAdapter::getSPITXBits() { return sendSerial(QStringLiteral("SPI0 TXBITS ?"), spiTxBitsQuery); }
bool tarvoHostAdapter::getUartBaudRate() { return sendSerial(QStringLiteral("UART0 BAUD ?"), uartBaudQuery); }
bool tarvoHostAdapter::getUARTDataBits() { return sendSerial(QStringLiteral("UART0 DATABITS ?"), uartDataBitsQuery); }
bool tarvoHostAdapter::getUARTParity() { return sendSerial(QStringLiteral("UART0 PARITY ?"), uartParityQuery); }
bool tarvoHostAdapter::getUartStopBits() { return sendSerial(QStringLiteral("UART0 STOPBITS ?"), uartStopBitsQuery); }

bool tarvoHostAdapter::readRegisterI2C(const QString& address, const QString& regHigh,
                                       const QString& regLow, const QString& count, bool use16) {
  // Only the address and count are required; an empty regHigh or regLow still goes out as a bare
  // "I2C0 WRITE " word.
  if (address.isEmpty() || count.isEmpty()) return false;
  // One group: a refused register byte must not leave the others to read the wrong register.
  commandList group{{QStringLiteral("I2C0 START ") + address, i2cStart}};
  // The high register byte goes before the low one, so a 16-bit read is a group of five commands
  // and an 8-bit read a group of four.
  if (use16) group.append({QStringLiteral("I2C0 WRITE ") + regHigh, i2cWrite});
  group.append({QStringLiteral("I2C0 WRITE ") + regLow, i2cWrite});
  group.append({QStringLiteral("I2C0 END R "), i2cEnd});  // the trailing blank belongs to the command
  // For example, address "0x50" and count "2" give "I2C0 REQ 0x50 2"; the reply arm stores the
  // words after "-I2C0 RXD " in receivedBytesI2C.
  group.append({QStringLiteral("I2C0 REQ ") + address + u' ' + count, i2cRequest});
  return sendSerialGroup(group);
}

bool tarvoHostAdapter::requestBytesI2C(const QString& address, qint64 count) {
  // A count below one returns false without queuing anything or showing a message.
  if (address.isEmpty() || count < 1) return false;
  return sendSerial(QStringLiteral("I2C0 REQ ") + address + u' ' + QString::number(count), i2cRequest);
}

bool tarvoHostAdapter::scanI2C(const QString& address) {
  if (address.isEmpty()) {
    scanDeviceList = QStringList();  // a new list, even when the queue then refuses the command
    // receiveSerial puts scanHeldLine_ in front of each scan batch, so a cut line left by an
    // earlier scan must not be joined to this scan's first line.
    scanHeldLine_.clear();
    return sendSerial(QStringLiteral("I2C0 SCAN"), i2cScanBus);
  }
  // A single-address scan gets a different reply arm: it enables or disables the transfer groups
  // instead of building scanDeviceList.
  return sendSerial(QStringLiteral("I2C0 SCAN ") + address, i2cScanAddress);
}

bool tarvoHostAdapter::setI2CFrequencyKHz(qint64 kHz) {
  // The value is sent in Hz by appending three zeros: 400 kHz becomes "I2C0 CLK 400000".
  return sendSerial(QStringLiteral("I2C0 CLK ") + QString::number(kHz) + QStringLiteral("000"), i2cClockSet);
}

bool tarvoHostAdapter::setI2CPullUps(const QString& s) { return sendSerial(QStringLiteral("I2C0 PULL ") + s, i2cPullSet); }

bool tarvoHostAdapter::setIOpinOpMode(qint64 pin, const QString& mode) {
  if (!openForQueuing(false)) return false;  // silent, unlike sendSerial
  return sendSerial(io(pin) + QStringLiteral(" MODE ") + mode, pinState(io0ModeSet, pin));
}

bool tarvoHostAdapter::setIOpinPWMFreq(qint64 pin, qint64 freq, bool replacePending) {
  const QString text = io(pin) + QStringLiteral(" PWMFREQ ") + QString::number(freq);
  const State state = pinState(io0PwmFreqSet, pin);
  // With replacePending, a continuous slider overwrites this pin's own unsent PWMFREQ command when
  // it waits at the queue tail, so only the latest value goes out.
  return replacePending ? sendSerialReplacing(text, state) : sendSerial(text, state);
}

bool tarvoHostAdapter::setIOpinValue(qint64 pin, const QString& value, bool replacePending) {
  const QString text = io(pin) + QStringLiteral(" VALUE ") + value;
  const State state = pinState(io0ValueSet, pin);
  return replacePending ? sendSerialReplacing(text, state) : sendSerial(text, state);
}

bool tarvoHostAdapter::setLED(const QString& s) {
  sendSerial(QStringLiteral("+LED ") + s, ledSet);
  return false;
}

bool tarvoHostAdapter::setLEDRGB(qint64 red, qint64 green, qint64 blue, bool replacePending) {
  // For example, 255, 0 and 64 give "+LED 255 0 64"; all three values go in one command under
  // ledSet, which has no reply display.
  const QString text = QStringLiteral("+LED %1 %2 %3").arg(red).arg(green).arg(blue);
  return replacePending ? sendSerialReplacing(text, ledSet) : sendSerial(text, ledSet);
}

bool tarvoHostAdapter::setOperationMode(const QString& mode) { return sendSerial(QStringLiteral("+MODE 0 ") + mode, modeSet); }
bool tarvoHostAdapter::setSPIBitOrder(const QString& s) { return sendSerial(QStringLiteral("SPI0 ORDER ") + s, spiOrderSet); }

tarvoHostAdapter::commandList tarvoHostAdapter::chipSelectCommands(adapterWindow& main, int& pin) {
  // The default row is written into the window before anything is queued, so it stays chosen even
  // when the group is then refused.
  if (main.spiChipSelectRow() == -1) main.setSPIChipSelectRow(0);
  pin = main.spiChipSelectRow();
  // The idle level is the inactive one: "Active Low" idles HIGH, and any other polarity text idles
  // LOW.
  const QString idle = replyGrammar::textIs(main.spiPolarityText(), QStringLiteral("Active Low"))
                           ? QStringLiteral("HIGH")
                           : QStringLiteral("LOW");
  // For pin 1 with Active Low this gives "IO1 MODE DOUT" (io1ModeSet) then "IO1 VALUE HIGH"
  // (io1ValueSet).
  return {{io(pin) + QStringLiteral(" MODE DOUT"), pinState(io0ModeSet, pin)},
          {io(pin) + QStringLiteral(" VALUE ") + idle, pinState(io0ValueSet, pin)}};
}

bool tarvoHostAdapter::setSPIChipSelectPin() {
  // Without a main window there is no chip-select row to read, so nothing is queued.
  adapterWindow* main = adapterWindow::instance();
  if (main == nullptr) return false;
  int pin = 0;
  if (!sendSerialGroup(chipSelectCommands(*main, pin))) return false;
  // The window marks the pin as taken by the chip select only once the whole group is queued.
  main->updateIOPinChipSelect(pin);
  return true;
}

bool tarvoHostAdapter::enterSPIMode() {
  adapterWindow* main = adapterWindow::instance();
  if (main == nullptr) return false;
  int pin = 0;
  // All or none: the adapter must never be left in SPI mode without its chip-select pin.
  commandList group{{QStringLiteral("+MODE 0 SPI"), modeSet},
                    {QStringLiteral("SPI0 CLK ?"), spiClockQuery},
                    {QStringLiteral("SPI0 ORDER ?"), spiOrderQuery},
                    {QStringLiteral("SPI0 MODE ?"), spiModeQuery},
                    {QStringLiteral("SPI0 TXBITS ?"), spiTxBitsQuery}};
  // The chip-select pair comes last, making a seven-command group; the mode command's reply
  // triggers getOperationMode, which refreshes the tabs.
  group.append(chipSelectCommands(*main, pin));
  if (!sendSerialGroup(group)) return false;
  main->updateIOPinChipSelect(pin);
  return true;
}

bool tarvoHostAdapter::setSPIFrequencyKHz(qint64 kHz) {
  // As with I2C, kHz becomes Hz by appending "000": 1000 kHz is sent as "SPI0 CLK 1000000".
  return sendSerial(QStringLiteral("SPI0 CLK ") + QString::number(kHz) + QStringLiteral("000"), spiClockSet);
}

bool tarvoHostAdapter::setUartBaudRate(qint64 baud) {
  return sendSerial(QStringLiteral("UART0 BAUD ") + QString::number(baud), uartBaudSet);
}

bool tarvoHostAdapter::writeBytesI2C(const QString& address, const QString& bytes, bool repeatedStart) {
  if (address.isEmpty() || bytes.isEmpty()) return false;
  // Only real words count: an empty one (a trailing blank) would have the adapter write a stale
  // buffer byte.
  const qsizetype words = bytes.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).size();
  // The buffer is cleared and filled before START, so the I2C write sends exactly these bytes;
  // repeatedStart only changes the ending to "I2C0 END R".
  return sendSerialGroup({{QStringLiteral("BUF0 CLEAR"), bufferClear},
                          {QStringLiteral("BUF0 WRITE ") + bytes, bufferWrite},
                          {QStringLiteral("I2C0 START ") + address, i2cStart},
                          {QStringLiteral("I2C0 WRITE BUF0 ") + QString::number(words), i2cWrite},
                          {repeatedStart ? QStringLiteral("I2C0 END R") : QStringLiteral("I2C0 END"), i2cEnd}});
}
