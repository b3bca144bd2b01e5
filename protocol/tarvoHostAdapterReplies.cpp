// The reply handler's frame: retire the command in flight, route the batch to the running
// sequence, to the bridge view or to the arm of the command's state. Also the mode and LED arms.
#include <QScopedValueRollback>
#include <optional>

#include "platform/DelayedCall.h"
#include "protocol/adapterWindow.h"
#include "protocol/commandSequence.h"
#include "protocol/replyGrammar.h"
#include "protocol/serialCommand.h"
#include "protocol/serialQueue.h"
#include "protocol/tarvoHostAdapter.h"

using replyGrammar::kNG;
using replyGrammar::textHolds;
using replyGrammar::textIs;

namespace {

// A whole-bus scan answers over several batches and stays in flight until its end: a refusal,
// or the end marker anywhere in the batch (also at its very start, where a split last line
// leaves it).
bool endsScan(const QString& batch) { return textIs(batch, kNG) || textHolds(batch, QStringLiteral("SCAN OK")); }

}  // namespace

void tarvoHostAdapter::receiveSerial(const QString& rxData, adapterWindow& window, const QString& traffic) {
  // A nested call (from a modal window an arm opens) must not see this call's text or objects
  // change under it.
  QString batch = rxData;
  // The reply form has lost the line ending after its first line, which would join two lines of
  // bridge traffic.
  QString received = traffic.isEmpty() ? rxData : traffic;
  const std::shared_ptr<tarvoHostAdapter> self = weak_from_this().lock();

  writeTimeoutCall_->cancel();

  const escapeCarry carry = takeEscapeCarry();
  if (carry.lineEndDue && received.startsWith(QLatin1String("\r\n"))) {
    // The line end of the escape's answer, cut off from it.
    received.remove(0, 2);
    if (received.isEmpty()) return;
  }
  // Line endings alone answer nothing.
  const bool lineEndsOnly = batch.isEmpty() && !received.isEmpty();

  // A batch that begins with "-" begins a reply line of its own (no scan line holds a "-" after
  // its first character), so the held line got no more than was held: it has no result word and
  // ends unread. A "-NG" here then refuses the scan, and a "-OK" completes no cut address.
  if (!scanHeldLine_.isEmpty() && batch.startsWith(u'-')) scanHeldLine_.clear();

  // A written whole-bus scan is judged on its text so far: the line held back from the last batch
  // and this one.
  const QString scanText = scanHeldLine_ + batch;
  bool headSent = false;
  // The escape of an open bridge is answered by the adapter's own line among the bridged traffic.
  std::optional<replyGrammar::escapeAnswer> escape;
  const serialQueue::headTake take = window.commandQueue().retireHead(
      [&](const serialCommand& head) {
        headSent = true;
        if (head.cmdEnum == uartBridgeExit && uart0BridgeOpen) {
          escape = replyGrammar::readEscapeAnswer(carry.tail + received, carry.tailStartsLine);
          return escape->answer != replyGrammar::escapeAnswer::kind::none;
        }
        if (lineEndsOnly) return false;
        return head.cmdEnum != i2cScanBus || endsScan(scanText);
      },
      // Nothing queued behind the escape goes out before its answer has been read.
      [](const serialCommand& head) { return head.cmdEnum == uartBridgeExit; });
  const std::shared_ptr<serialCommand> inFlight = take.inFlight;
  // The follow-ups a reply queues are not the user's: the bridge refuses them without a word.
  const QScopedValueRollback quiet(quietBridgeRefusals_, true);
  if (escape) {
    answerBridgeEscape(*escape, window);
    return;
  }
  // Held for an escape that no longer awaits its answer: the bridge's traffic, ahead of this batch.
  if (!carry.tail.isEmpty()) showBridgeTraffic(carry.tail, window);
  // A written command's reply is coming: the bridge has nothing more on its way.
  if (headSent) bridgeDraining_ = false;
  // With the bridge open or just left, text that arrives before the head has been written cannot
  // answer it.
  const bool bridgeTraffic = (uart0BridgeOpen || bridgeDraining_) && !headSent;
  if (lineEndsOnly) {
    if (bridgeTraffic) showBridgeTraffic(received, window);
    return;
  }
  if (take.retired && inFlight->cmdEnum == uartBridgeExit) {
    settleBehindBridgeExit(textIs(batch, kNG), window);
  }
  if (inFlight && headSent && inFlight->cmdEnum == i2cScanBus) {
    if (take.retired) {
      batch = scanText;
      scanHeldLine_.clear();
    } else {
      replyGrammar::scanCut cut = replyGrammar::cutUnfinishedScanLine(scanText);
      batch = std::move(cut.judged);
      scanHeldLine_ = std::move(cut.held);
    }
  }

  if (batch.isEmpty()) return;

  if (!bridgeTraffic && activeSequence && inFlight && inFlight->sequence) {
    const std::shared_ptr<commandSequence> sequence = activeSequence;
    sequence->handleResponse(batch);
    // A nested call may have replaced or cleared it meanwhile; only this one is done.
    if (sequence->isComplete() && activeSequence == sequence) activeSequence = nullptr;
    return;
  }

  if (bridgeTraffic) {
    showBridgeTraffic(received, window);
    return;
  }

  if (!inFlight) return;

  const tarvoSerialCommManagerState state = inFlight->cmdEnum;
  switch (state) {
    case modeQuery:
    case modeSet:
    case ledSet:
      replyMode(state, batch, window);
      break;
    case io0ModeSet: case io1ModeSet: case io2ModeSet: case io3ModeSet: case io4ModeSet:
    case io0ModeQuery: case io1ModeQuery: case io2ModeQuery: case io3ModeQuery: case io4ModeQuery:
    case io0ValueQuery: case io1ValueQuery: case io2ValueQuery: case io3ValueQuery: case io4ValueQuery:
      replyIOPin(state, batch, window);
      break;
    case i2cClockQuery: case i2cClockSet: case i2cPullQuery: case i2cPullSet:
    case i2cScanAddress: case i2cScanBus: case i2cRequest: case i2cWrite: case i2cWriteRead:
    case bufferWrite:
      replyI2C(state, batch, inFlight->cmd, window);
      break;
    case spiOrderSet: case spiOrderQuery: case spiClockQuery: case spiClockSet:
    case spiTxBitsQuery: case spiModeQuery: case spiWriteRead: case bufferRead:
      replySPI(state, batch, window);
      break;
    case uartBaudSet: case uartBaudQuery: case uartDataBitsSet: case uartDataBitsQuery:
    case uartParitySet: case uartParityQuery: case uartStopBitsSet: case uartStopBitsQuery:
    case uartBridgeBegin: case uartBridgeExit:
      replyUART(state, batch, received, window);
      break;
    default:
      break;  // no arm: the batch only retired its command
  }
}

void tarvoHostAdapter::showBridgeTraffic(const QString& text, adapterWindow& window) {
  adapterWindow* main = adapterWindow::instance();
  (main != nullptr ? *main : window).updateUARTPanel(QStringLiteral("RXDATA"), 1, text);
}

void tarvoHostAdapter::replyMode(tarvoSerialCommManagerState state, const QString& batch,
                                 adapterWindow& window) {
  switch (state) {
    case modeQuery: {
      // The tabs first, then the stored word (the version sequence does it the other way round).
      const QString mode = replyGrammar::textFrom(batch, 9);
      window.updateTabsBasedOnMode(mode);
      operationMode = mode;
      window.setModeFooterText(QStringLiteral("Mode: ") + operationMode);
      break;
    }
    case modeSet:
      // Whatever the answer, ask: the footer shows what the adapter reports, not what was asked.
      getOperationMode();
      break;
    default:
      break;  // ledSet: nothing to show
  }
}
