// SPI page.
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextBlock>

#include <array>

#include "platform/Services.h"
#include "protocol/replyGrammar.h"
#include "protocol/serialQueue.h"
#include "protocol/tarvoHostAdapter.h"
#include "ui/common/guiUtilities.h"
#include "ui/common/logExport.h"
#include "ui/main/MainWindow.h"
#include "ui/panels/listChoice.h"
#include "ui/panels/spiLogExport.h"
#include "ui/panels/spiTransfer.h"

using replyGrammar::textIs;

namespace {

// Clock list rows, top to bottom, in kHz.
constexpr std::array<qint64, 10> kClockKHz{24000, 12000, 8000, 6000, 4000, 3000, 2000, 1000, 800, 500};

}  // namespace

void MainWindow::btnActivateSPI_Action() {
  const std::shared_ptr<tarvoHostAdapter> adapter = tarvo();
  if (!adapter) return;
  const QString caption = btnActivateSPI->text();
  if (textIs(caption, QStringLiteral("Activate SPI Mode"))) {
    if (bridgeRunning()) {
      // SPI mode follows once the adapter confirms that the bridge has stopped.
      leaveUartBridge(QStringLiteral("SPI"), true);
      return;
    }
    adapter->enterSPIMode();
  } else if (textIs(caption, QStringLiteral("Deactivate SPI Mode"))) {
    adapter->setOperationMode(QStringLiteral("IO"));
  }
}

void MainWindow::rdoSPILSBFirst_Action() {
  const std::shared_ptr<tarvoHostAdapter> adapter = tarvo();
  if (adapter && adapter->spi0LSBFirst == 0) adapter->setSPIBitOrder(QStringLiteral("LSB"));
}

void MainWindow::rdoSPIMSBFirst_Action() {
  const std::shared_ptr<tarvoHostAdapter> adapter = tarvo();
  if (adapter && adapter->spi0LSBFirst == 1) adapter->setSPIBitOrder(QStringLiteral("MSB"));
}

void MainWindow::cboSPIBitsPerTransfer_Change() {
  if (!listChoice::rowChosen(*cboSPIBitsPerTransfer)) return;
  const std::shared_ptr<tarvoHostAdapter> adapter = tarvo();
  if (!adapter) return;
  const QString bits = cboSPIBitsPerTransfer->currentText();
  if (bits == QStringLiteral("8") || bits == QStringLiteral("16")) {
    adapter->sendSerial(QStringLiteral("SPI0 TXBITS ") + bits, tarvoHostAdapter::spiTxBitsSet);
  }
}

void MainWindow::cboSPIMode_Change() {
  if (!listChoice::rowChosen(*cboSPIMode)) return;
  const std::shared_ptr<tarvoHostAdapter> adapter = tarvo();
  if (!adapter) return;
  adapter->sendSerial(QStringLiteral("SPI0 MODE ") + QString::number(cboSPIMode->currentIndex()),
                      tarvoHostAdapter::spiModeSet);
}

void MainWindow::cboSPIClockFreq_Change() {
  if (!listChoice::rowChosen(*cboSPIClockFreq)) return;
  const int row = cboSPIClockFreq->currentIndex();
  const qint64 kHz = row >= 0 && row < int(kClockKHz.size()) ? kClockKHz[std::size_t(row)] : 0;
  const std::shared_ptr<tarvoHostAdapter> adapter = tarvo();
  if (!adapter) return;
  if (spiClockRowFromReport_) {
    // The adapter's own clock goes back to it; a row it has been sent before is not sent again.
    const quint32 bit = row >= 0 && row < 32 ? 1u << row : 0u;
    if (spiClockRowsSentBack_ & bit) return;
    spiClockRowsSentBack_ |= bit;
  } else {
    spiClockRowsSentBack_ = 0;
  }
  adapter->setSPIFrequencyKHz(kHz);
}

void MainWindow::cboSPITargetDevicePin_Change() {
  if (!listChoice::rowChosen(*cboSPITargetDevicePin)) return;
  if (const std::shared_ptr<tarvoHostAdapter> adapter = tarvo()) adapter->setSPIChipSelectPin();
}

void MainWindow::cboSPITargetDevicePolarity_Change() {
  // A typed polarity would count as "Active High" and drive the target's chip select.
  if (!listChoice::rowChosen(*cboSPITargetDevicePolarity)) return;
  if (const std::shared_ptr<tarvoHostAdapter> adapter = tarvo()) adapter->setSPIChipSelectPin();
}

bool MainWindow::txtSPITransfer_KeyDown(const QString& key) {
  return guiUtilities::FilterKeyDown(key, guiUtilities::keystrokeFIlters::hexByteList);
}

void MainWindow::btnSPITransfer_Action() {
  const spiTransfer transfer = spiTransfer::fromText(txtSPITransfer->toPlainText());
  if (transfer.isEmpty()) return;
  // A refused text says so with or without an adapter.
  if (!transfer.refusal().isEmpty()) {
    Services::instance().messageBox(transfer.refusal());
    return;
  }
  const std::shared_ptr<tarvoHostAdapter> adapter = tarvo();
  if (!adapter) return;

  const int pin = cboSPITargetDevicePin->currentIndex();
  const bool activeLow = textIs(cboSPITargetDevicePolarity->currentText(), QStringLiteral("Active Low"));
  const bool single = spiTransfer::usesSingleCommand(adapter->getCMDVersion());
  const tarvoHostAdapter::commandList commands = transfer.commands(pin, activeLow, single);
  // Half a transfer would leave the chip selected and the bus begun: all of it is queued or none.
  if (commands.size() > serialQueue::maxSize) {
    Services::instance().messageBox(
        QStringLiteral("The transfer is too long: %1 bytes need %2 commands, and the adapter's queue holds %3.")
            .arg(transfer.tokens().size())
            .arg(commands.size())
            .arg(serialQueue::maxSize));
    return;
  }
  adapter->sendSerialGroup(commands);
}

void MainWindow::btnSPITransferClear_Action() { txtSPITransfer->clear(); }

void MainWindow::btnSPIClearLog_Action() { spiLog().clear(); }

void MainWindow::btnSPISaveLog_Action() {
  logExport::saveLog(QStringLiteral("Save SPI Transaction Log As..."), QStringLiteral("SPILog"),
                     [this] { return spiLogExport::fileText(spiLog_.text()).toUtf8(); });
}

void MainWindow::updateSPIPanel(const QString& key, qint64 value) {
  if (!textIs(key, QStringLiteral("BITORDER"))) return;  // the mode and bit lists keep the user's choice
  if (value != 1) {
    Services::instance().messageBox(QStringLiteral("Error setting SPI Bitorder"));
    return;
  }
  const std::shared_ptr<tarvoHostAdapter> adapter = tarvo();
  const bool lsbFirst = adapter && adapter->spi0LSBFirst == 1;
  // The radio's handler finds the order already stored and sends nothing back.
  (lsbFirst ? rdoSPILSBFirst : rdoSPIMSBFirst)->setChecked(true);
}

void MainWindow::setSPIClockRow(int row) {
  spiClockRowFromReport_ = true;
  cboSPIClockFreq->setCurrentIndex(row);
  spiClockRowFromReport_ = false;
}

int MainWindow::spiChipSelectRow() const { return cboSPITargetDevicePin->currentIndex(); }
void MainWindow::setSPIChipSelectRow(int row) { cboSPITargetDevicePin->setCurrentIndex(row); }
QString MainWindow::spiChipSelectText() const { return cboSPITargetDevicePin->currentText(); }
QString MainWindow::spiPolarityText() const { return cboSPITargetDevicePolarity->currentText(); }
QString MainWindow::spiTransferText() const { return txtSPITransfer->toPlainText(); }

logTextView& MainWindow::spiLog() {
  if (!spiLog_.attached()) spiLog_.attach(txtSPITransactionLog);
  return spiLog_;
}

void MainWindow::appendSPILog(const QString& text) { spiLog().append(text); }
QString MainWindow::spiLogText() const { return spiLog_.text(); }
int MainWindow::spiLogLineOfPosition(int position) const { return spiLog_.lineOfPosition(position); }

void MainWindow::setSPILogScrollTop(int line) {
  // The scroll bar counts the lines on screen, and a text line wider than the log takes several:
  // scroll to the screen line on which the text line begins.
  const QTextBlock block = txtSPITransactionLog->document()->findBlockByNumber(line);
  txtSPITransactionLog->verticalScrollBar()->setValue(block.isValid() ? block.firstLineNumber() : line);
}
