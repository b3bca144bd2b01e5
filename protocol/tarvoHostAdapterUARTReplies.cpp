#include <QScopedValueRollback>
#include <utility>

#include "platform/DelayedCall.h"
#include "platform/Services.h"
#include "protocol/adapterWindow.h"
#include "protocol/replyGrammar.h"
#include "protocol/serialCommand.h"
#include "protocol/serialQueue.h"
#include "protocol/tarvoHostAdapter.h"

using namespace replyGrammar;

namespace {

// "-UART0 BAUD <rate>": the rate begins at character 13. "-UART0 DATABITS <n>": character 16 is
// the blank before the number, which the number reader skips.
constexpr qsizetype kBaudPosition = 13;
constexpr qsizetype kDataBitsPosition = 16;

const QString kBridgeNotLeft =
    QStringLiteral("The adapter did not stop the UART bridge; it is still running.");
const QString kWaitingNotSent = QStringLiteral(" The commands that waited for it were not sent.");

// The reply assembly hands a stream that never pauses on every 500 ms at whatever byte it has
// reached; the rest of a cut answer comes well within this.
constexpr int kEscapeCarryMs = 1000;

// Carries out the action the main window deferred until the bridge stopped.
void runActionAfterBridgeStop(tarvoHostAdapter& adapter, const QString& action,
                              adapterWindow& window) {
  // The deferred actions belong to the main window itself, whichever window passed the reply.
  adapterWindow* registered = adapterWindow::instance();
  adapterWindow& main = registered != nullptr ? *registered : window;

  if (textIs(action, QStringLiteral("DISCONNECT"))) {
    adapter.disconnect(QString(), main);
  } else if (textIs(action, QStringLiteral("+RESET"))) {
    adapter.disconnect(QStringLiteral("+RESET"), main);
  } else if (textIs(action, QStringLiteral("+BTLDR"))) {
    adapter.disconnect(QStringLiteral("+BTLDR"), main);
  } else if (textIs(action, QStringLiteral("EXIT"))) {
    // The program's one way out, which also stops and joins the worker.
    main.quitApplication();
  } else if (textIs(action, QStringLiteral("BTLDR"))) {
    main.updateDeviceFirmware(false);
  } else if (textIs(action, QStringLiteral("SPI"))) {
    adapter.enterSPIMode();
  } else {
    adapter.setOperationMode(action);
  }
}

}  // namespace

void tarvoHostAdapter::settleBehindBridgeExit(bool refused, adapterWindow& window) {
  serialQueue& queue = window.commandQueue();
  const bool stillBridging = refused && uart0BridgeOpen;
  // Up to the next text for the target or escape, which still go out. A start would go out on the
  // bridged line as well, and the bridge still runs.
  const auto goesOnTheBridgedLine = [](const serialCommand& command) {
    return command.cmdEnum != uartBridgeData && command.cmdEnum != uartBridgeExit;
  };
  const qsizetype dropped = stillBridging ? queue.removeLeading(goesOnTheBridgedLine) : 0;
  queue.setWaitForResponse(false);
  if (!stillBridging) return;
  // The button was turned to Start when the escape was sent; the adapter still bridges.
  window.showUartBridgeRunning();
  Services::instance().messageBox(dropped > 0 ? kBridgeNotLeft + kWaitingNotSent : kBridgeNotLeft);
}

void tarvoHostAdapter::answerBridgeEscape(const escapeAnswer& escape, adapterWindow& window) {
  // All of the batch but the answer line is traffic, shown before the answer is acted on: a
  // message or an action may let later batches in meanwhile, which must find the carry in place.
  if (const QString traffic = escape.before + escape.after; !traffic.isEmpty()) showBridgeTraffic(traffic, window);
  if (!escape.held.isEmpty() || escape.lineEndDue) {
    escapeCarry carry;
    carry.tail = escape.held;
    carry.tailStartsLine = escape.heldStartsLine;
    carry.lineEndDue = escape.lineEndDue;
    carryEscape(carry);
  }
  switch (escape.answer) {
    case escapeAnswer::kind::none:
      return;  // the escape goes on waiting, and what is queued behind it with it
    case escapeAnswer::kind::refused:
      settleBehindBridgeExit(true, window);
      return;
    case escapeAnswer::kind::confirmed:
      bridgeDraining_ = true;
      settleBehindBridgeExit(false, window);
      bridgeLeft(window);
      return;
  }
}

tarvoHostAdapter::escapeCarry tarvoHostAdapter::takeEscapeCarry() {
  escapeCarryCall_->cancel();
  return std::exchange(escapeCarry_, {});
}

void tarvoHostAdapter::carryEscape(const escapeCarry& carry) {
  escapeCarry_ = carry;
  escapeCarryCall_->schedule(kEscapeCarryMs);
}

void tarvoHostAdapter::giveUpEscapeCarry() {
  const escapeCarry carry = takeEscapeCarry();
  if (adapterWindow* main = adapterWindow::instance(); main != nullptr && !carry.tail.isEmpty()) {
    showBridgeTraffic(carry.tail, *main);
  }
}

void tarvoHostAdapter::bridgeLeft(adapterWindow& window) {
  uart0BridgeOpen = false;
  if (textIs(ActivateModeAfterUARTBridgeStop, QStringLiteral("NONE"))) return;
  {
    const QString action = ActivateModeAfterUARTBridgeStop;  // the action may run modal dialogs
    // The action is the user's: a command of it the bridge refuses is said.
    const QScopedValueRollback told(quietBridgeRefusals_, false);
    runActionAfterBridgeStop(*this, action, window);
  }
  ActivateModeAfterUARTBridgeStop = QStringLiteral("NONE");
}

void tarvoHostAdapter::replyUART(tarvoSerialCommManagerState state, const QString& batch,
                                 const QString& received, adapterWindow& window) {
  const bool refused = textIs(batch, kNG);
  switch (state) {
    case uartBaudSet:
      if (textIs(batch, kOK)) getUartBaudRate();
      return;
    case uartDataBitsSet:
      if (textIs(batch, kOK)) getUARTDataBits();
      return;
    case uartParitySet:
      if (textIs(batch, kOK)) getUARTParity();
      return;
    case uartStopBitsSet:
      if (textIs(batch, kOK)) getUartStopBits();
      return;

    case uartBaudQuery:
      if (!refused) {
        window.updateUARTPanel(QStringLiteral("BAUD"), readInteger(textFrom(batch, kBaudPosition)),
                               QString());
      }
      return;
    case uartDataBitsQuery:
      if (!refused) {
        window.updateUARTPanel(QStringLiteral("DATABITS"),
                               readInteger(textFrom(batch, kDataBitsPosition)), QString());
      }
      return;
    case uartParityQuery:
      if (!refused) window.updateUARTPanel(QStringLiteral("PARITY"), 1, QString());
      return;
    case uartStopBitsQuery:
      if (!refused) window.updateUARTPanel(QStringLiteral("STOPBITS"), 1, QString());
      return;

    case uartBridgeBegin:
      // A target that talks at once sends its first traffic in the same batch as the "-OK".
      if (batch.startsWith(kOK, Qt::CaseInsensitive)) {
        uart0BridgeOpen = true;
        // The traffic is taken from the received text, which still holds every line ending: what
        // follows the "-OK" and its own line ending.
        QString traffic = received.mid(received.indexOf(kOK, 0, Qt::CaseInsensitive) + kOK.size());
        if (traffic.startsWith(QStringLiteral("\r\n"))) traffic.remove(0, 2);
        if (!traffic.isEmpty()) showBridgeTraffic(traffic, window);
      }
      return;

    case uartBridgeExit:
      // With the bridge closed nothing bridged can arrive: any answer but a refusal confirms. A
      // refused exit keeps the pending action; it runs at the next confirmed exit.
      if (!refused) bridgeLeft(window);
      return;

    default:
      return;
  }
}
