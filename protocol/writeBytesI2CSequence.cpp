/*
 * Holds one I2C buffer write as a queued command sequence. setParams stores the address, byte text
 * and count, and addWriteCommands reads them when it builds the commands, so setParams has to run
 * first. beginSequence sends only the first step, and each later step is sent from handleResponse
 * as the previous answer arrives. Every answer is checked for a refusal, and the result is
 * reported to the main window's I2C panel or log only once the last step has been answered.
 */
#include "protocol/writeBytesI2CSequence.h"

#include "protocol/adapterWindow.h"
#include "protocol/replyGrammar.h"
#include "protocol/serialCommand.h"

// The three fields are read here, not when the commands run, so a later setParams does not change
// commands already added.
void writeBytesI2CSequence::addWriteCommands(bool repeatedStart) {
  const auto add = [this](const QString& text, tarvoHostAdapter::tarvoSerialCommManagerState s) {
    addCommand(std::make_shared<serialCommand>(text, s, false));
  };
  add(QStringLiteral("BUF0 CLEAR"), tarvoHostAdapter::bufferClear);
  add(QStringLiteral("BUF0 WRITE 0 ") + payloadBytesString, tarvoHostAdapter::bufferWrite);
  add(QStringLiteral("I2C0 START ") + targetDeviceAddress, tarvoHostAdapter::i2cStart);
  add(QStringLiteral("I2C0 WRITE BUF0 ") + QString::number(payloadBytesCount), tarvoHostAdapter::i2cWrite);
  // The only difference repeatedStart makes is the " R" added to the closing command.
  add(repeatedStart ? QStringLiteral("I2C0 END R") : QStringLiteral("I2C0 END"), tarvoHostAdapter::i2cEnd);
}

void writeBytesI2CSequence::beginSequence() {
  commandSequence::beginSequence();
  sendNextCommand();
}

void writeBytesI2CSequence::handleResponse(const QString& response) {
  commandSequence::handleResponse(response);
  // Every step is sent whatever the answer, so that the bus transaction is always closed.
  if (replyGrammar::textIs(response, replyGrammar::kNG)) refused_ = true;
  sendNextCommand();
  // Returns while steps remain, and also when the sequence ended by refusal; that case goes to
  // stepRefused rather than to the log.
  if (!isComplete() || endedByRefusal()) return;

  adapterWindow* main = adapterWindow::instance();
  if (main == nullptr) return;
  if (refused_) {
    main->updateI2CPanel(QStringLiteral("TXDBytes"), 0);  // "Failed to write bytes!"
    return;
  }
  // The address can be given with or without "0x". For "0x50", prefix is 0, so "50" is read as
  // hex, giving 80; a 7-bit form then shifts this to 40, which is logged as "0x28". Without "0x",
  // the whole text is read as hex.
  const qsizetype prefix = targetDeviceAddress.indexOf(QStringLiteral("0x"), 0, Qt::CaseInsensitive);
  qint64 address = replyGrammar::readHexInteger(prefix < 0 ? targetDeviceAddress : targetDeviceAddress.mid(prefix + 2));
  // The address form selected now, not when the write was started.
  if (main->isAddress7bit()) address >>= 1;

  main->appendI2CLogRow(replyGrammar::timeText());
  // The row appendI2CLogRow just added is the last one, so its index is the count minus one.
  const int row = main->i2cLogRowCount() - 1;
  main->setI2CLogCell(row, 1, QStringLiteral("0x") + QString::number(address, 16).toUpper());
  main->setI2CLogCell(row, 2, QStringLiteral("W"));
  main->setI2CLogCell(row, 3, QString::number(payloadBytesCount));
  main->setI2CLogCell(row, 4, payloadBytesString);
  main->selectI2CLogRow(main->i2cLogRowCount() - 1);
}

void writeBytesI2CSequence::stepRefused(const QString&) {
  if (adapterWindow* main = adapterWindow::instance()) main->updateI2CPanel(QStringLiteral("TXDBytes"), 0);
}

void writeBytesI2CSequence::setParams(const QString& address, const QString& bytes, qint64 count) {
  targetDeviceAddress = address;
  payloadBytesString = bytes;
  payloadBytesCount = count;
}
