#include "protocol/adapterWindow.h"
#include "protocol/replyGrammar.h"
#include "protocol/tarvoHostAdapter.h"

using namespace replyGrammar;

namespace {

// The pin mode query answers "-IOn MODE <word>" and the value query "-IOn VALUE <value>".
constexpr qsizetype kModeWordPosition = 11;
constexpr qsizetype kValuePosition = 12;

}  // namespace

void tarvoHostAdapter::replyIOPin(tarvoSerialCommManagerState state, const QString& batch,
                                  adapterWindow& window) {
  if (state >= io0ModeSet && state <= io4ModeSet) {
    const qint64 pin = state - io0ModeSet;
    // Only an accepted change is confirmed by asking the adapter; a refusal leaves the user's choice.
    if (textIs(batch, kOK)) getIOpinOpMode(pin);
    return;
  }

  if (state >= io0ModeQuery && state <= io4ModeQuery) {
    const qint64 pin = state - io0ModeQuery;
    QString word;
    if (textIs(batch, kNG)) {
      word = QStringLiteral("Unassigned");
      ioPinOpMode* stored[] = {&pinOpModeIO0, &pinOpModeIO1, &pinOpModeIO2, &pinOpModeIO3,
                               &pinOpModeIO4};
      *stored[pin] = unassigned;
    } else {
      word = textFrom(batch, kModeWordPosition);
    }
    // In SPI mode the chip-select pin is shown as taken by the bus; its own mode answer (DOUT)
    // must not replace that display. Both are read now, not when the query was sent.
    if (pin <= 1 && textIs(operationMode, QStringLiteral("SPI")) &&
        window.spiChipSelectRow() == pin) {
      return;
    }
    window.updateIOpinMode(pin, word);
    return;
  }

  if (state >= io0ValueQuery && state <= io4ValueQuery) {
    if (textIs(batch, kNG)) return;
    window.updateIOPinValue(state - io0ValueQuery, textFrom(batch, kValuePosition));
  }
}
