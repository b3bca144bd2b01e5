// I2C page: activation and bus settings, target address and scans, reads, writes, the keyed
// updates of the adapter's replies, the scan windows and the transaction log.
#include "ui/main/MainWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>
#include <QTreeWidget>

#include "platform/Services.h"
#include "protocol/replyGrammar.h"
#include "protocol/serialQueue.h"
#include "protocol/tarvoHostAdapter.h"
#include "protocol/writeBytesI2CSequence.h"
#include "ui/common/enhanceTextField.h"
#include "ui/common/guiUtilities.h"
#include "ui/common/logExport.h"
#include "ui/i2c/I2CLogFile.h"
#include "ui/i2c/I2CScanResultsWindow.h"

namespace {

using Filter = guiUtilities::keystrokeFIlters;
using Base = guiUtilities::numericBases;
using replyGrammar::textIs;

const QString kScanEntireBus = QStringLiteral("Scan Entire Bus...");
const QString kScanForDevice = QStringLiteral("Scan Bus For Device at ");
const QString kWriteFailed = QStringLiteral("Failed to write bytes!");

// A text pasted into a field bypasses its key filter; what the filter would not let in must not
// reach a command line (a line break would start a second command).
bool fieldIsClean(const QString& text, Filter filter, const QString& fieldName) {
  for (const QChar c : text) {
    if (c.category() != QChar::Other_Control && !guiUtilities::FilterKeyDown(QString(c), filter)) continue;
    const QString allowed = filter == Filter::hexByteList
                                ? QStringLiteral("hexadecimal digits, \"x\" and blanks")
                                : QStringLiteral("hexadecimal digits and \"x\"");
    Services::instance().messageBox(
        QStringLiteral("The %1 field holds a character that is not allowed there. Only %2 are allowed.")
            .arg(fieldName, allowed));
    return false;
  }
  return true;
}

// The data bytes of the write field: line breaks and tabs count as blanks, and empty words
// between blanks are no bytes.
QString writeText(const QString& typed) {
  QString text = typed;
  static const QRegularExpression breaks(QStringLiteral("[\\r\\n\\t\\v\\f\\x{2028}\\x{2029}]"));
  text.replace(breaks, QStringLiteral(" "));
  return text;
}

QStringList writeTokens(const QString& text) { return writeText(text).split(u' ', Qt::SkipEmptyParts); }

// "0x" and the upper-case hexadecimal digits without leading zeros, as addresses go into commands.
QString hexAddress(qint64 address) { return QStringLiteral("0x") + QString::number(address, 16).toUpper(); }

// The command-set version decides between the single-command and the multi-command forms.
bool hasWriteReadCommand(const tarvoHostAdapter& adapter) { return replyGrammar::readReal(adapter.getCMDVersion()) > 0; }

}  // namespace

// ---- activation and bus settings ----

void MainWindow::btnActivateI2C_Action() {
  const std::shared_ptr<tarvoHostAdapter> adapter = tarvo();
  if (!adapter) return;
  if (textIs(btnActivateI2C->text(), QStringLiteral("Activate I2C Mode"))) {
    if (bridgeRunning()) {
      // I2C mode follows once the adapter confirms that the bridge has stopped.
      leaveUartBridge(QStringLiteral("I2C"), true);
      return;
    }
    adapter->setOperationMode(QStringLiteral("I2C"));
  } else if (textIs(btnActivateI2C->text(), QStringLiteral("Deactivate I2C Mode"))) {
    // Selecting "Disabled" raises its Action, which switches the pull-ups off; so does an already
    // selected one, which a refused switch-off leaves shown while the pull-ups are still on.
    if (rdoI2CPullUpsDisabled->isChecked()) {
      rdoI2CPullUpsDisabled_Action();
    } else {
      rdoI2CPullUpsDisabled->setChecked(true);
    }
    adapter->setOperationMode(QStringLiteral("IO"));
  }
}

void MainWindow::rdoI2CPullUpsDisabled_Action() {
  const std::shared_ptr<tarvoHostAdapter> adapter = tarvo();
  if (adapter && adapter->i2c0PullEnabled == 1) adapter->setI2CPullUps(QStringLiteral("DIS"));
}

void MainWindow::rdoI2CPullUpsEnabled_Action() {
  const std::shared_ptr<tarvoHostAdapter> adapter = tarvo();
  if (adapter && adapter->i2c0PullEnabled == 0) adapter->setI2CPullUps(QStringLiteral("EN"));
}

bool MainWindow::txtI2CClockFreqKHz_KeyDown(const QString& key) {
  return guiUtilities::FilterKeyDown(key, Filter::decimalDigits);
}

void MainWindow::txtI2CClockFreqKHz_ApplyValue() {
  // The field takes decimal digits only; a pasted "0x" or "0b" number would be written back in
  // its own base, cut to the field's four characters.
  static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
  const QString typed = txtI2CClockFreqKHz->text().trimmed();
  const QString clamped = digits.match(typed).hasMatch() ? guiUtilities::applyMinMaxLimits(typed, 100, 3400) : QString();
  if (clamped.isEmpty()) {
    // No clock: the field goes back to the clock it showed, and nothing is sent.
    txtI2CClockFreqKHz->setText(QString::number(i2cClockKHz_));
    return;
  }
  txtI2CClockFreqKHz->setText(clamped);
  const qint64 kHz = qint64(guiUtilities::convertMixedBaseStrToInt(clamped));
  i2cClockKHz_ = kHz;
  const std::shared_ptr<tarvoHostAdapter> adapter = tarvo();
  if (adapter && kHz != adapter->i2c0FreqKHz) adapter->setI2CFrequencyKHz(kHz);
}

// ---- target address and scans ----

bool MainWindow::txtI2CTargetDeviceAddress_KeyDown(const QString& key) {
  return guiUtilities::FilterKeyDown(key, Filter::hexValue);
}

void MainWindow::txtI2CTargetDeviceAddress_ApplyValue() { isEnabledI2CReadWriteFuncs(); }

void MainWindow::isEnabledI2CReadWriteFuncs() {
  const QString text = txtI2CTargetDeviceAddress->text();
  const bool hex = text.contains(QLatin1String("0x"), Qt::CaseInsensitive);
  // Reading saturates, so an overlong number counts as above the byte's range.
  qint64 value = guiUtilities::getI2C8BitAddress(text, true);
  if (value > 255) {
    QString limit = QStringLiteral("255");
    if (hex) {
      limit = QStringLiteral("0xFF");
    } else if (guiUtilities::determineNumericBaseFromStr(text) == Base::binary) {
      limit = QStringLiteral("0b11111111");
    }
    txtI2CTargetDeviceAddress->setText(limit);
    value = 255;
  }
  if (value >= 1) btnI2CScan->setText(kScanForDevice + txtI2CTargetDeviceAddress->text());
  if (txtI2CTargetDeviceAddress->text().isEmpty()) {
    btnI2CScan->setText(kScanEntireBus);
    gpbI2CRead->setEnabled(false);
    gpbI2CReadRegister->setEnabled(false);
    gpbI2CWrite->setEnabled(false);
  }
}

void MainWindow::btnI2CScan_Action() {
  const std::shared_ptr<tarvoHostAdapter> adapter = tarvo();
  if (!adapter) return;
  const QString text = txtI2CTargetDeviceAddress->text();
  if (!fieldIsClean(text, Filter::hexValue, QStringLiteral("Address"))) return;
  if (text.isEmpty()) {
    // A second scan queued now would empty the list the running one fills, and both would then
    // report into one list: devices missing from the first results, listed twice in the second.
    // The running scan's window comes by itself (a double click needs no message), unless the user
    // has closed it.
    if (commandQueue().holds(tarvoHostAdapter::i2cScanBus)) {
      if (i2cScanProgressDismissed_) {
        Services::instance().messageBox(
            QStringLiteral("A scan of the whole bus is still in progress. Its results will be shown when it ends."));
      }
      return;
    }
    i2cScanProgressDismissed_ = false;
    adapter->scanI2C(QString());
    return;
  }
  const qint64 address = guiUtilities::getI2C8BitAddress(text, !rdoAddress7bit->isChecked());
  adapter->scanI2C(QString::number(address));  // the single-address scan takes it in decimal
}

// ---- reads ----

bool MainWindow::txtI2CBytesToRead_KeyDown(const QString& key) {
  return guiUtilities::FilterKeyDown(key, Filter::hexValue);
}

void MainWindow::txtI2CBytesToRead_ApplyValue() {
  txtI2CBytesToRead->setText(guiUtilities::applyMinMaxLimits(txtI2CBytesToRead->text(), 1, 255));
  const quint64 count = guiUtilities::convertMixedBaseStrToInt(txtI2CBytesToRead->text());
  if (count == 1) {
    btnI2CReadBytes->setText(QStringLiteral("Read ") + txtI2CBytesToRead->text() + QStringLiteral(" Byte"));
  } else if (count >= 2 && count <= 255) {
    btnI2CReadBytes->setText(QStringLiteral("Read ") + txtI2CBytesToRead->text() + QStringLiteral(" Bytes"));
  }
}

void MainWindow::btnI2CReadBytes_Action() {
  const std::shared_ptr<tarvoHostAdapter> adapter = tarvo();
  const QString address = txtI2CTargetDeviceAddress->text();
  const QString countText = txtI2CBytesToRead->text();
  if (!adapter || address.isEmpty()) return;
  if (!fieldIsClean(address, Filter::hexValue, QStringLiteral("Address")) ||
      !fieldIsClean(countText, Filter::hexValue, QStringLiteral("Bytes To Read"))) {
    return;
  }
  const quint64 count = guiUtilities::convertMixedBaseStrToInt(countText);
  if (count == 0) return;
  const qint64 target = guiUtilities::getI2C8BitAddress(address, !rdoAddress7bit->isChecked());
  adapter->requestBytesI2C(hexAddress(target), qint64(qMin<quint64>(count, quint64(INT64_MAX))));
}

bool MainWindow::txtI2CReadRegisterAddress_KeyDown(const QString& key) {
  return guiUtilities::FilterKeyDown(key, Filter::hexValue);
}

void MainWindow::txtI2CReadRegisterAddress_ApplyValue() {
  txtI2CReadRegisterAddress->setText(guiUtilities::applyMinMaxLimits(txtI2CReadRegisterAddress->text(), 0, 65535));
  const quint64 value = guiUtilities::convertMixedBaseStrToInt(txtI2CReadRegisterAddress->text());
  if (value >= 1 && value <= 65535) {
    btnI2CReadRegister->setText(QStringLiteral("Read Register ") + txtI2CReadRegisterAddress->text());
  }
}

bool MainWindow::txtI2CReadRegBytesToRead_KeyDown(const QString& key) {
  return guiUtilities::FilterKeyDown(key, Filter::hexValue);
}

void MainWindow::txtI2CReadRegBytesToRead_ApplyValue() {
  txtI2CReadRegBytesToRead->setText(guiUtilities::applyMinMaxLimits(txtI2CReadRegBytesToRead->text(), 0, 255));
}

void MainWindow::btnI2CReadRegister_Action() {
  const std::shared_ptr<tarvoHostAdapter> adapter = tarvo();
  if (!adapter) return;
  const QString address = txtI2CTargetDeviceAddress->text();
  const QString registerText = txtI2CReadRegisterAddress->text().trimmed();
  const QString countText = txtI2CReadRegBytesToRead->text();
  if (!fieldIsClean(address, Filter::hexValue, QStringLiteral("Address")) ||
      !fieldIsClean(registerText, Filter::hexValue, QStringLiteral("Register Address")) ||
      !fieldIsClean(countText, Filter::hexValue, QStringLiteral("Bytes To Read"))) {
    return;
  }
  // Without a count the single command would go out with an empty word; neither form is sent.
  if (countText.isEmpty()) {
    Services::instance().messageBox(
        QStringLiteral("The Bytes To Read field of Read Register is empty. Please enter the number of bytes to read."));
    return;
  }

  // The register's limit holds at the press too, applied or not.
  const quint64 value = qMin<quint64>(guiUtilities::convertMixedBaseStrToInt(registerText), 65535);
  const Base base = guiUtilities::determineNumericBaseFromStr(registerText);
  const bool use16 = (base == Base::hexadecimal && registerText.size() > 4) ||
                     (base == Base::binary && registerText.size() > 10) ||
                     (base == Base::decimal && value > 255);
  QString high = QStringLiteral("0");
  QString low = registerText;
  if (use16) {
    high = guiUtilities::generatePaddedNumericString(value >> 8, base, 8);
    low = guiUtilities::generatePaddedNumericString(value & 255, base, 8);
  }

  const QString target = hexAddress(guiUtilities::getI2C8BitAddress(address, !rdoAddress7bit->isChecked()));
  if (hasWriteReadCommand(*adapter)) {
    const auto byteOf = [](const QString& part) { return Hex8(qint64(guiUtilities::convertMixedBaseStrToInt(part))); };
    const QString data = use16 ? byteOf(high) + byteOf(low) : byteOf(low);
    adapter->sendSerial(QStringLiteral("I2C0 WHR %1 0 %2 %3 %4")
                            .arg(target, countText, use16 ? QStringLiteral("2") : QStringLiteral("1"), data),
                        tarvoHostAdapter::i2cWriteRead);
  } else {
    adapter->readRegisterI2C(target, high, low, countText, use16);
  }
}

// ---- write ----

bool MainWindow::txtI2CWriteBytes_KeyDown(const QString& key) {
  return guiUtilities::FilterKeyDown(key, Filter::hexByteList);
}

void MainWindow::txtI2CWriteBytes_TextChange() {
  // Counted as the write counts them, so the caption names the bytes a press sends.
  const qsizetype n = writeTokens(txtI2CWriteBytes->toPlainText()).size();
  btnI2CWriteBytes->setText(QStringLiteral("Write %1 %2").arg(n).arg(n > 1 ? QStringLiteral("Bytes") : QStringLiteral("Byte")));
}

void MainWindow::btnI2CWriteBytes_Action() {
  const QString address = txtI2CTargetDeviceAddress->text();
  const QString typed = txtI2CWriteBytes->toPlainText();
  if (address.isEmpty() || typed.isEmpty()) return;
  const std::shared_ptr<tarvoHostAdapter> adapter = tarvo();
  if (!adapter) return;
  if (!fieldIsClean(address, Filter::hexValue, QStringLiteral("Address")) ||
      !fieldIsClean(writeText(typed), Filter::hexByteList, QStringLiteral("Write Hex Data"))) {
    return;
  }
  if (adapter->activeSequence && !adapter->activeSequence->isComplete()) {
    // A running buffered write would lose its remaining steps if it were replaced.
    Services::instance().messageBox(QStringLiteral("The previous write is still in progress. Please try again when it has finished."));
    return;
  }
  const QStringList tokens = writeTokens(typed);
  if (tokens.isEmpty()) return;
  const qint64 target = guiUtilities::getI2C8BitAddress(address, !rdoAddress7bit->isChecked());
  const bool repeatedStart = chkI2CSendRepeatedStart->isChecked();

  if (hasWriteReadCommand(*adapter)) {
    QString data;
    for (const QString& token : tokens) {
      const guiUtilities::dataByte byte = guiUtilities::readDataByte(token);
      if (!byte.refusal.isEmpty()) {
        Services::instance().messageBox(byte.refusal);
        return;
      }
      data += Hex8(qint64(byte.value));
    }
    adapter->sendSerial(QStringLiteral("I2C0 WHR %1 %2 0 %3 %4")
                            .arg(hexAddress(target), repeatedStart ? QStringLiteral("0") : QStringLiteral("1"),
                                 QString::number(tokens.size()), data),
                        tarvoHostAdapter::i2cWriteRead);
    return;
  }

  // Buffered: the bytes go to the adapter's buffer as typed, one blank between them.
  auto sequence = std::make_shared<writeBytesI2CSequence>(QStringLiteral("writeBytesI2C"));
  sequence->setParams(hexAddress(target), tokens.join(u' '), tokens.size());
  sequence->addWriteCommands(repeatedStart);
  // All steps are checked before the first goes out: one refused halfway would leave the buffer
  // cleared and nothing written.
  if (const serialQueue::refusal why = sequence->textRefusal(); why != serialQueue::refusal::none) {
    Services::instance().messageBox(serialQueue::refusalText(why));
    return;
  }
  adapter->activeSequence = sequence;
  sequence->beginSequence();
}

// ---- keyed updates ----

void MainWindow::updateI2CPanel(const QString& key, qint64 value) {
  const QRect frame = geometry();
  const int centreX = int(frame.left() + frame.width() / 2.0);
  const int centreY = int(frame.top() + frame.height() / 2.0);

  if (textIs(key, QStringLiteral("CLK"))) {
    i2cClockKHz_ = qint64(value / 1000.0);
    txtI2CClockFreqKHz->setText(QString::number(i2cClockKHz_));
  } else if (textIs(key, QStringLiteral("PULL"))) {
    // Selecting raises the radio's Action, which finds the adapter's state in agreement.
    if (value == 0) rdoI2CPullUpsDisabled->setChecked(true);
    if (value == 1) rdoI2CPullUpsEnabled->setChecked(true);
  } else if (textIs(key, QStringLiteral("SCAN"))) {
    if (value == 1) {
      gpbI2CRead->setEnabled(true);
      gpbI2CReadRegister->setEnabled(true);
      gpbI2CWrite->setEnabled(true);
    }
  } else if (textIs(key, QStringLiteral("SCANNING"))) {
    showI2CScanProgress(centreX, centreY);
  } else if (textIs(key, QStringLiteral("SCANCOMPLETE"))) {
    showI2CScanResults(centreX, centreY);
  } else if (textIs(key, QStringLiteral("RXDBytes")) || textIs(key, QStringLiteral("TXDBytes"))) {
    const bool received = textIs(key, QStringLiteral("RXDBytes"));
    if (value != 1) {
      Services::instance().messageBox(received ? QStringLiteral("No Bytes Received!") : kWriteFailed);
      return;
    }
    const std::shared_ptr<tarvoHostAdapter> adapter = tarvo();
    const std::optional<QStringList> none;
    const std::optional<QStringList>& items = adapter ? (received ? adapter->receivedBytesI2C : adapter->sentBytesI2C) : none;
    const QStringList bytes = items.value_or(QStringList());
    QString data;
    for (const QString& byte : bytes) data += u' ' + byte;
    addI2CLogRow(received ? QStringLiteral("R") : QStringLiteral("W"), QString::number(bytes.size()), data);
  } else if (textIs(key, QStringLiteral("TXDWHRBytes")) || textIs(key, QStringLiteral("RXDWHRBytes"))) {
    if (value != 1) {
      Services::instance().messageBox(kWriteFailed);
      return;
    }
    const std::shared_ptr<tarvoHostAdapter> adapter = tarvo();
    const QStringList sent = adapter ? adapter->sentBytesI2C.value_or(QStringList()) : QStringList();
    addI2CLogRow(textIs(key, QStringLiteral("TXDWHRBytes")) ? QStringLiteral("W") : QStringLiteral("R"),
                 sent.value(0), sent.value(1));
  }
}

void MainWindow::addI2CLogRow(const QString& rw, const QString& length, const QString& data) {
  appendI2CLogRow(replyGrammar::timeText());
  const int row = i2cLogRowCount() - 1;
  setI2CLogCell(row, 1, txtI2CTargetDeviceAddress->text());
  setI2CLogCell(row, 2, rw);
  setI2CLogCell(row, 3, length);
  setI2CLogCell(row, 4, data);
  selectI2CLogRow(row);
}

// ---- scan windows ----

void MainWindow::showI2CScanProgress(int centreX, int centreY) {
  if (i2CScanResultsWindow || i2cScanProgressDismissed_) return;
  QPointer<I2CScanResultsWindow> progress = new I2CScanResultsWindow(btnI2CScan, this);
  i2CScanResultsWindow = progress;
  progress->lstDevices->addItem(QStringLiteral("Scanning..."));
  // The adapter may never finish the scan; the user can always close this window.
  progress->btnClose->setEnabled(true);
  progress->placeAround(centreX, centreY);
  // Later batches, the completion and an unplug are handled inside; the completion's results
  // window is shown and closed before this returns.
  progress->exec();
  if (progress && i2CScanResultsWindow == progress) {
    i2CScanResultsWindow = nullptr;  // closed by the user: the scan goes on without it
    i2cScanProgressDismissed_ = true;
  }
  if (progress) progress->deleteLater();
}

void MainWindow::showI2CScanResults(int centreX, int centreY) {
  if (auto* progress = qobject_cast<I2CScanResultsWindow*>(i2CScanResultsWindow.data())) {
    progress->lstDevices->clear();
    i2CScanResultsWindow = nullptr;
    progress->closeWindow();
  }
  i2CScanResultsWindow = nullptr;
  i2cScanProgressDismissed_ = false;

  QPointer<I2CScanResultsWindow> results = new I2CScanResultsWindow(btnI2CScan, this);
  const std::shared_ptr<tarvoHostAdapter> adapter = tarvo();
  const QStringList found = adapter ? adapter->scanDeviceList.value_or(QStringList()) : QStringList();
  if (found.isEmpty()) {
    gpbI2CRead->setEnabled(false);
    gpbI2CReadRegister->setEnabled(false);
    gpbI2CWrite->setEnabled(false);
    results->lstDevices->addItem(QStringLiteral("None found"));
    results->btnClose->setEnabled(true);
    results->placeAround(centreX, centreY);
    results->exec();
    if (results) results->deleteLater();
    return;
  }

  QStringList rows;
  for (const QString& item : found) {
    const quint64 address = guiUtilities::convertMixedBaseStrToInt(item);
    const quint64 shown = rdoAddress7bit->isChecked() ? address >> 1 : address;
    // The two 8-bit forms of one 7-bit address make one row.
    const QString row = QStringLiteral("0x") + QString::number(shown, 16).toUpper();
    if (!rows.contains(row)) rows << row;
  }
  results->lstDevices->addItems(rows);
  results->btnClose->setEnabled(true);
  results->scanComplete = true;
  results->placeAround(centreX, centreY);
  results->exec();
  if (!results) return;
  const QString target = results->selectedTarget;
  results->deleteLater();
  if (target.isEmpty()) return;
  txtI2CTargetDeviceAddress->setText(target);
  isEnabledI2CReadWriteFuncs();
  btnI2CScan->setText(kScanForDevice + target);
  gpbI2CRead->setEnabled(true);
  gpbI2CReadRegister->setEnabled(true);
  gpbI2CWrite->setEnabled(true);
}

void MainWindow::endI2CScanOnDisconnect() {
  i2cScanProgressDismissed_ = false;
  auto* progress = qobject_cast<I2CScanResultsWindow*>(i2CScanResultsWindow.data());
  i2CScanResultsWindow = nullptr;
  if (progress) progress->closeWindow();
}

// ---- transaction log ----

void MainWindow::btnI2CClearLog_Action() { lstI2CTransactionLog->clear(); }

void MainWindow::btnI2CSaveLog_Action() {
  logExport::saveLog(QStringLiteral("Save I2C Transaction Log As..."), QStringLiteral("I2CLog"),
                     [this] { return I2CLogFile::content(*lstI2CTransactionLog); });
}

void MainWindow::setI2CReadEnabled(bool enabled) { gpbI2CRead->setEnabled(enabled); }
void MainWindow::setI2CReadRegisterEnabled(bool enabled) { gpbI2CReadRegister->setEnabled(enabled); }
void MainWindow::setI2CWriteEnabled(bool enabled) { gpbI2CWrite->setEnabled(enabled); }

void MainWindow::appendI2CLogRow(const QString& firstCell) {
  auto* row = new QTreeWidgetItem(QStringList{firstCell});
  lstI2CTransactionLog->addTopLevelItem(row);
}

void MainWindow::setI2CLogCell(int row, int column, const QString& text) {
  if (QTreeWidgetItem* item = lstI2CTransactionLog->topLevelItem(row)) item->setText(column, text);
}

int MainWindow::i2cLogRowCount() const { return lstI2CTransactionLog->topLevelItemCount(); }

void MainWindow::selectI2CLogRow(int row) {
  // Selecting makes the view lay out all its rows again, so rows added in one go are selected
  // once, when the event loop next runs: the row is selected before anything is drawn.
  const bool scheduled = i2cLogRowToSelect_ >= 0;
  i2cLogRowToSelect_ = row;
  if (scheduled) return;
  QTimer::singleShot(0, this, [this] {
    QTreeWidgetItem* item = lstI2CTransactionLog->topLevelItem(i2cLogRowToSelect_);
    i2cLogRowToSelect_ = -1;
    if (item) lstI2CTransactionLog->setCurrentItem(item);
  });
}

bool MainWindow::isAddress7bit() const { return rdoAddress7bit->isChecked(); }
