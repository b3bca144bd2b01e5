// The command builders: each formats one command text and queues it with the state of the reply
// it waits for. None waits for the reply.
#include "platform/SerialPort.h"
#include "platform/Services.h"
#include "protocol/adapterWindow.h"
#include "protocol/replyGrammar.h"
#include "protocol/serialQueue.h"
#include "protocol/tarvoHostAdapter.h"

namespace {

using State = tarvoHostAdapter::tarvoSerialCommManagerState;

// Pins 0 to 4 have a state of their own; any other pin is sent as given with state 0, so that
// its reply changes nothing.
State pinState(State pin0State, qint64 pin) {
  if (pin < 0 || pin > 4) return tarvoHostAdapter::fwVersionQuery;
  return static_cast<State>(pin0State + static_cast<int>(pin));
}

QString io(qint64 pin) { return QStringLiteral("IO") + QString::number(pin); }

// A builder that queues several commands either queues all of them or none: a queue that
// cannot take them all would otherwise drop the tail and leave a half-done bus transaction.
bool roomFor(qsizetype count) {
  adapterWindow* main = adapterWindow::instance();
  if (main == nullptr || main->commandQueue().size() + count <= serialQueue::maxSize) return true;
  Services::instance().messageBox(
      QStringLiteral("Too many commands are waiting for the adapter. Please try again."));
  return false;
}

}  // namespace

void tarvoHostAdapter::getI2CFrequencyKHz() { sendSerial(QStringLiteral("I2C0 CLK ?"), i2cClockQuery); }
void tarvoHostAdapter::getI2CPullUps() { sendSerial(QStringLiteral("I2C0 PULL ?"), i2cPullQuery); }

void tarvoHostAdapter::getIOpinOpMode(qint64 pin) {
  sendSerial(io(pin) + QStringLiteral(" MODE ?"), pinState(io0ModeQuery, pin));
}

void tarvoHostAdapter::getIOpinValue(qint64 pin) {
  sendSerial(io(pin) + QStringLiteral(" VALUE ?"), pinState(io0ValueQuery, pin));
}

void tarvoHostAdapter::getOperationMode() { sendSerial(QStringLiteral("+MODE 0 ?"), modeQuery); }
void tarvoHostAdapter::getSPIBitOrder() { sendSerial(QStringLiteral("SPI0 ORDER ?"), spiOrderQuery); }
void tarvoHostAdapter::getSPIFrequencyKHz() { sendSerial(QStringLiteral("SPI0 CLK ?"), spiClockQuery); }
void tarvoHostAdapter::getSPIMode() { sendSerial(QStringLiteral("SPI0 MODE ?"), spiModeQuery); }
void tarvoHostAdapter::getSPITXBits() { sendSerial(QStringLiteral("SPI0 TXBITS ?"), spiTxBitsQuery); }
void tarvoHostAdapter::getUartBaudRate() { sendSerial(QStringLiteral("UART0 BAUD ?"), uartBaudQuery); }
void tarvoHostAdapter::getUARTDataBits() { sendSerial(QStringLiteral("UART0 DATABITS ?"), uartDataBitsQuery); }
void tarvoHostAdapter::getUARTParity() { sendSerial(QStringLiteral("UART0 PARITY ?"), uartParityQuery); }
void tarvoHostAdapter::getUartStopBits() { sendSerial(QStringLiteral("UART0 STOPBITS ?"), uartStopBitsQuery); }

void tarvoHostAdapter::readRegisterI2C(const QString& address, const QString& regHigh,
                                       const QString& regLow, const QString& count, bool use16) {
  if (address.isEmpty() || count.isEmpty()) return;
  if (!roomFor(use16 ? 5 : 4)) return;
  sendSerial(QStringLiteral("I2C0 START ") + address, i2cStart);
  if (use16) sendSerial(QStringLiteral("I2C0 WRITE ") + regHigh, i2cWrite);
  sendSerial(QStringLiteral("I2C0 WRITE ") + regLow, i2cWrite);
  sendSerial(QStringLiteral("I2C0 END R "), i2cEnd);  // the trailing blank belongs to the command
  sendSerial(QStringLiteral("I2C0 REQ ") + address + u' ' + count, i2cRequest);
}

void tarvoHostAdapter::requestBytesI2C(const QString& address, qint64 count) {
  if (address.isEmpty() || count < 1) return;
  sendSerial(QStringLiteral("I2C0 REQ ") + address + u' ' + QString::number(count), i2cRequest);
}

void tarvoHostAdapter::scanI2C(const QString& address) {
  if (address.isEmpty()) {
    scanDeviceList = QStringList();  // a new list, even when the queue then drops the command
    sendSerial(QStringLiteral("I2C0 SCAN"), i2cScanBus);
  } else {
    sendSerial(QStringLiteral("I2C0 SCAN ") + address, i2cScanAddress);
  }
}

void tarvoHostAdapter::setI2CFrequencyKHz(qint64 kHz) {
  sendSerial(QStringLiteral("I2C0 CLK ") + QString::number(kHz) + QStringLiteral("000"), i2cClockSet);
}

void tarvoHostAdapter::setI2CPullUps(const QString& s) { sendSerial(QStringLiteral("I2C0 PULL ") + s, i2cPullSet); }

void tarvoHostAdapter::setIOpinOpMode(qint64 pin, const QString& mode) {
  SerialPort* serial = usb.load();
  if (serial == nullptr) return;
  if (!serial->open()) return;  // silent, unlike sendSerial
  sendSerial(io(pin) + QStringLiteral(" MODE ") + mode, pinState(io0ModeSet, pin));
}

void tarvoHostAdapter::setIOpinPWMFreq(qint64 pin, qint64 freq) {
  sendSerial(io(pin) + QStringLiteral(" PWMFREQ ") + QString::number(freq), pinState(io0PwmFreqSet, pin));
}

void tarvoHostAdapter::setIOpinValue(qint64 pin, const QString& value) {
  sendSerial(io(pin) + QStringLiteral(" VALUE ") + value, pinState(io0ValueSet, pin));
}

bool tarvoHostAdapter::setLED(const QString& s) {
  sendSerial(QStringLiteral("+LED ") + s, ledSet);
  return false;
}

void tarvoHostAdapter::setLEDRGB(qint64 red, qint64 green, qint64 blue) {
  sendSerial(QStringLiteral("+LED %1 %2 %3").arg(red).arg(green).arg(blue), ledSet);
}

void tarvoHostAdapter::setOperationMode(const QString& mode) { sendSerial(QStringLiteral("+MODE 0 ") + mode, modeSet); }
void tarvoHostAdapter::setSPIBitOrder(const QString& s) { sendSerial(QStringLiteral("SPI0 ORDER ") + s, spiOrderSet); }

void tarvoHostAdapter::setSPIChipSelectPin() {
  adapterWindow* main = adapterWindow::instance();
  if (main == nullptr) return;
  if (!roomFor(2)) return;
  if (main->spiChipSelectRow() == -1) main->setSPIChipSelectRow(0);
  const int pin = main->spiChipSelectRow();
  const QString idle = replyGrammar::textIs(main->spiPolarityText(), QStringLiteral("Active Low"))
                           ? QStringLiteral("HIGH")
                           : QStringLiteral("LOW");
  setIOpinOpMode(pin, QStringLiteral("DOUT"));
  setIOpinValue(pin, idle);
  main->updateIOPinChipSelect(pin);
}

void tarvoHostAdapter::setSPIFrequencyKHz(qint64 kHz) {
  sendSerial(QStringLiteral("SPI0 CLK ") + QString::number(kHz) + QStringLiteral("000"), spiClockSet);
}

void tarvoHostAdapter::setUartBaudRate(qint64 baud) {
  sendSerial(QStringLiteral("UART0 BAUD ") + QString::number(baud), uartBaudSet);
}

void tarvoHostAdapter::writeBytesI2C(const QString& address, const QString& bytes, bool repeatedStart) {
  if (address.isEmpty() || bytes.isEmpty()) return;
  if (!roomFor(5)) return;
  const qsizetype words = replyGrammar::splitBlanks(bytes).size();
  sendSerial(QStringLiteral("BUF0 CLEAR"), bufferClear);
  sendSerial(QStringLiteral("BUF0 WRITE ") + bytes, bufferWrite);
  sendSerial(QStringLiteral("I2C0 START ") + address, i2cStart);
  sendSerial(QStringLiteral("I2C0 WRITE BUF0 ") + QString::number(words), i2cWrite);
  sendSerial(repeatedStart ? QStringLiteral("I2C0 END R") : QStringLiteral("I2C0 END"), i2cEnd);
}
