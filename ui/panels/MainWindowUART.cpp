// UART page.
#include <QComboBox>
#include <QIODevice>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QTimer>

#include "platform/Services.h"
#include "protocol/replyGrammar.h"
#include "protocol/serialQueue.h"
#include "protocol/tarvoHostAdapter.h"
#include "ui/common/enhanceTextField.h"
#include "ui/common/guiUtilities.h"
#include "ui/common/logExport.h"
#include "ui/main/MainWindow.h"
#include "ui/panels/listChoice.h"
#include "ui/panels/uartTraffic.h"

using replyGrammar::textIs;

namespace {

const QString kStartBridge = QStringLiteral("Start UART Bridge");
const QString kStopBridge = QStringLiteral("Stop UART Bridge");

constexpr quint32 kLowestBaud = 300;
constexpr quint32 kHighestBaud = 1000000;

// Longer than the reply assembly holds a growing batch (500 ms), so a stream that never pauses
// still brings the rest of a cut sequence before the held part is shown as it stands.
constexpr int kHeldTextMs = 1000;

}  // namespace

void MainWindow::enableUARTSettings(bool enabled) {
  txtUartBaudRate->setEnabled(enabled);
  cboUARTDataBits->setEnabled(enabled);
  cboUARTStopBits->setEnabled(enabled);
  cboUARTParity->setEnabled(enabled);
}

void MainWindow::btnActivateUART_Action() {
  const std::shared_ptr<tarvoHostAdapter> adapter = tarvo();
  if (!adapter) return;
  const QString caption = btnActivateUART->text();
  if (textIs(caption, QStringLiteral("Activate UART Mode"))) {
    adapter->setOperationMode(QStringLiteral("UART"));
  } else if (textIs(caption, QStringLiteral("Deactivate UART Mode"))) {
    if (bridgeRunning()) {
      // IO mode follows once the adapter confirms that the bridge has stopped. The settings are
      // usable again at once, as after Stop.
      leaveUartBridge(QStringLiteral("IO"), true);
    } else {
      adapter->setOperationMode(QStringLiteral("IO"));
    }
  }
}

void MainWindow::cboUARTDataBits_Change() {
  if (!listChoice::rowChosen(*cboUARTDataBits)) return;
  if (const std::shared_ptr<tarvoHostAdapter> adapter = tarvo()) {
    if (bridgeRefuses()) {
      showKeptValue(cboUARTDataBits);
      return;
    }
    adapter->sendSerial(QStringLiteral("UART0 DATABITS ") + cboUARTDataBits->currentText(),
                        tarvoHostAdapter::uartDataBitsSet);
  }
}

void MainWindow::cboUARTParity_Change() {
  if (!listChoice::rowChosen(*cboUARTParity)) return;
  if (const std::shared_ptr<tarvoHostAdapter> adapter = tarvo()) {
    if (bridgeRefuses()) {
      showKeptValue(cboUARTParity);
      return;
    }
    adapter->sendSerial(QStringLiteral("UART0 PARITY ") + cboUARTParity->currentText(),
                        tarvoHostAdapter::uartParitySet);
  }
}

void MainWindow::cboUARTStopBits_Change() {
  if (!listChoice::rowChosen(*cboUARTStopBits)) return;
  if (const std::shared_ptr<tarvoHostAdapter> adapter = tarvo()) {
    if (bridgeRefuses()) {
      showKeptValue(cboUARTStopBits);
      return;
    }
    adapter->sendSerial(QStringLiteral("UART0 STOPBITS ") + cboUARTStopBits->currentText(),
                        tarvoHostAdapter::uartStopBitsSet);
  }
}

void MainWindow::txtUartBaudRate_ApplyValue() {
  if (tarvo() && bridgeRefuses()) {
    txtUartBaudRate->setText(keptBaudText_);
    return;
  }
  txtUartBaudRate->setText(guiUtilities::applyMinMaxLimits(txtUartBaudRate->text(), kLowestBaud, kHighestBaud));
  // The clamped text is read in the base it is shown in, so "0x1C200" is sent as 115200.
  const quint64 baud = guiUtilities::convertMixedBaseStrToInt(txtUartBaudRate->text());
  const std::shared_ptr<tarvoHostAdapter> adapter = tarvo();
  if (!adapter) return;
  if (qint64(baud) != adapter->uart0BaudRate) adapter->setUartBaudRate(qint64(baud));
}

void MainWindow::btnUARTStartStop_Action() {
  const std::shared_ptr<tarvoHostAdapter> adapter = tarvo();
  if (!adapter) return;
  if (textIs(btnUARTStartStop->text(), kStartBridge)) {
    gpbUartBridge->setEnabled(true);
    enableUARTSettings(false);
    adapter->sendSerial(QStringLiteral("UART0 BEGIN"), tarvoHostAdapter::uartBridgeBegin);
    btnUARTStartStop->setText(kStopBridge);
  } else {
    // A plain stop leaves any pending action as it is.
    leaveUartBridge(adapter->ActivateModeAfterUARTBridgeStop, true);
  }
}

void MainWindow::btnUARTSend_Action() {
  const QString typed = txtUartTransmit->text();
  // The endings are sent as the backslash texts their radios show, not as control characters.
  QString ending;
  if (rdoUartLineEndingN->isChecked()) {
    ending = QStringLiteral(R"(\n)");
  } else if (rdoUartLineEndingR->isChecked()) {
    ending = QStringLiteral(R"(\r)");
  } else if (rdoUartLineEndingRN->isChecked()) {
    ending = QStringLiteral(R"(\r\n)");
  }
  const std::shared_ptr<tarvoHostAdapter> adapter = tarvo();
  if (!adapter) return;
  // The view shows only what went out: a port that will not open or a full queue echoes nothing.
  if (adapter->sendSerial(typed + ending, tarvoHostAdapter::uartBridgeData)) {
    showHeldUARTText();
    appendUARTTraffic(typed + (rdoUartLineEndingNone->isChecked() ? QString() : uartTraffic::kLineEnd));
  }
  txtUartTransmit->clear();
}

bool MainWindow::txtUartTraffic_KeyDown(const QString& key) {
  return key != QString(QChar(9));  // Tab moves on; nothing else gets in
}

void MainWindow::btnUARTClearLog_Action() {
  uartReceived_.clear();
  uartTraffic().clear();
  uartShownLines_.clear();
  uartSession_.clear();
}

void MainWindow::btnUARTSaveLog_Action() {
  if (uartSaving_) return;  // its button is back once the save under way has ended
  // The file holds what the view was given up to this press, copied while the capture goes on.
  // Text held back as the possible start of a line end stays held: shown now, it could not join
  // what completes it.
  const uartTraffic::sessionFile::keptPart kept = uartSession_.kept();
  const QScopedValueRollback saving(uartSaving_, true);
  btnUARTSaveLog->setEnabled(false);
  logExport::saveLogInBackground(
      QStringLiteral("Save UART Transaction Log As..."), QStringLiteral("UartLog"),
      QStringLiteral("Saving the UART traffic..."), kept.size(),
      [&kept](QIODevice& file, const std::function<bool(qint64)>& going, QString& reason) {
        return kept.copyTo(file, going, reason);
      });
  btnUARTSaveLog->setEnabled(true);
}

void MainWindow::updateUARTPanel(const QString& key, qint64 value, const QString& text) {
  if (textIs(key, QStringLiteral("BAUD"))) {
    if (value < kLowestBaud || value > kHighestBaud) {
      Services::instance().messageBox(QStringLiteral("Error getting UART Baudrate"));
      return;
    }
    txtUartBaudRate->setText(QString::number(value));
  } else if (textIs(key, QStringLiteral("RXDATA"))) {
    appendUARTTraffic(uartReceived_.take(text));  // no scrolling: the user reads on
    if (uartReceived_.holding()) {
      if (!uartReceivedTimer_) {
        uartReceivedTimer_ = new QTimer(this);
        uartReceivedTimer_->setSingleShot(true);
        uartReceivedTimer_->setInterval(kHeldTextMs);
        QObject::connect(uartReceivedTimer_, &QTimer::timeout, this, [this] { showHeldUARTText(); });
      }
      uartReceivedTimer_->start();
    }
  }
}

void MainWindow::showHeldUARTText() {
  if (uartReceived_.holding()) appendUARTTraffic(uartReceived_.flush());
}

void MainWindow::appendUARTTraffic(const QString& text) {
  uartTraffic().append(uartShownLines_.take(text));
  if (uartSession_.failed()) return;
  uartSession_.append(text);
  if (uartSession_.failed()) {
    // The view goes on; only the saved log stops here.
    Services::instance().messageBox(
        QStringLiteral("Unable to keep the UART traffic in the folder \"%1\": %2. The traffic view goes on, but a "
                       "saved log will end here.")
            .arg(uartSession_.failedPath(), uartSession_.errorString()));
  }
}

logTextView& MainWindow::uartTraffic() {
  if (!uartTraffic_.attached()) {
    uartTraffic_.setLimits(uartTraffic::kShownLines, uartTraffic::kShownCharacters);
    uartTraffic_.attach(txtUartTraffic);
  }
  return uartTraffic_;
}

void MainWindow::resetUARTBridgeOnDisconnect() {
  // A new connection starts with the bridge closed, whatever the last one left behind.
  btnUARTStartStop->setText(kStartBridge);
  enableUARTSettings(true);
  if (const std::shared_ptr<tarvoHostAdapter> adapter = tarvo()) {
    adapter->ActivateModeAfterUARTBridgeStop = QStringLiteral("NONE");
    adapter->uart0BridgeOpen = false;
  }
}
