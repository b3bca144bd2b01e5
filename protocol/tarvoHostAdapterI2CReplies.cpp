#include "platform/Services.h"
#include "protocol/adapterWindow.h"
#include "protocol/replyGrammar.h"
#include "protocol/tarvoHostAdapter.h"

using namespace replyGrammar;

namespace {

const QString kPullUpMessage = QStringLiteral(
    "Cannot scan I2C Bus at this time, SCL & SDA aren't pulled up! Please check for the presence of "
    "external pullup resistors, or enable the internal pull up resistors and try again.");
const QString kNotFoundMessage = QStringLiteral("Target Device not found");

const QString kScanLineMarker = QStringLiteral("-I2C0");
const QString kScanEndMarker = QStringLiteral("SCAN OK");
const QString kReadMarker = QStringLiteral("-I2C0 RXD ");

// Values start after "-I2C0 CLK " and "-I2C0 RXD " (ten characters each).
constexpr qsizetype kValuePosition = 11;
// A scan line's address "0xHH" sits at characters 7 to 10 of the text that follows "-I2C0".
constexpr qsizetype kScanAddressIndex = 6;
constexpr qsizetype kScanAddressLength = 4;

// Word positions (0-based) of a sent "I2C0 WHR 0x<addr> <stop> <read count> <write count> <hex>".
constexpr qsizetype kWhrReadCount = 4;
constexpr qsizetype kWhrWriteCount = 5;
constexpr qsizetype kWhrData = 6;

// Every address "0x00" to "0xFF" once: the list stays this small however many lines arrive.
constexpr qsizetype kMostScanAddresses = 256;

// Each found address is listed once, whatever the letter case of its line.
void addFoundAddress(QStringList& list, const QString& address) {
  if (list.size() >= kMostScanAddresses || list.contains(address, Qt::CaseInsensitive)) return;
  list.append(address);
}

void disableTransferGroups(adapterWindow& window) {
  window.setI2CReadEnabled(false);
  window.setI2CReadRegisterEnabled(false);
  window.setI2CWriteEnabled(false);
}

}  // namespace

void tarvoHostAdapter::replyI2C(tarvoSerialCommManagerState state, const QString& batch,
                                const QString& command, adapterWindow& window) {
  switch (state) {
    case i2cClockQuery: {
      if (textIs(batch, kNG)) return;
      const qint64 hz = readInteger(textFrom(batch, kValuePosition));
      i2c0FreqKHz = hz / 1000;
      window.updateI2CPanel(QStringLiteral("CLK"), hz);
      return;
    }

    case i2cClockSet:
      if (!textIs(batch, kNG)) getI2CFrequencyKHz();
      return;

    case i2cPullQuery:
      // The property is stored before the panel moves its radio buttons, so their handlers see
      // nothing to send back.
      if (textIs(batch, QStringLiteral("-I2C0 PULL DISABLED"))) {
        i2c0PullEnabled = 0;
        window.updateI2CPanel(QStringLiteral("PULL"), 0);
      } else if (textIs(batch, QStringLiteral("-I2C0 PULL ENABLED"))) {
        i2c0PullEnabled = 1;
        window.updateI2CPanel(QStringLiteral("PULL"), 1);
      }
      return;

    case i2cPullSet:
      if (textIs(batch, kOK)) getI2CPullUps();
      return;

    case i2cScanAddress:
      if (textIs(batch, kNG)) {
        disableTransferGroups(window);
        Services::instance().messageBox(kPullUpMessage);
      } else if (textHolds(batch, QStringLiteral("NG"))) {
        disableTransferGroups(window);
        Services::instance().messageBox(kNotFoundMessage);
        window.updateI2CPanel(QStringLiteral("SCAN"), 0);
      } else if (textHolds(batch, QStringLiteral("OK"))) {
        window.updateI2CPanel(QStringLiteral("SCAN"), 1);
      }
      return;

    case i2cScanBus: {
      if (textIs(batch, kNG)) {
        disableTransferGroups(window);
        Services::instance().messageBox(kPullUpMessage);
        return;
      }
      const QStringList parts = batch.split(kScanLineMarker, Qt::KeepEmptyParts, Qt::CaseInsensitive);
      // The last scan line can be cut so that the end marker comes before the batch's first
      // "-I2C0" (at its very start, or after a cut inside "-I2C0"). The reply handler retires the
      // scan on such a batch, so it must end the scan here too instead of leaving it open for ever.
      const bool endBeforeFirstLine = textHolds(parts[0], kScanEndMarker);
      if (parts.size() == 1 && !endBeforeFirstLine) return;

      bool ended = false;
      for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        if (textHoldsAfterStart(part, kNG)) continue;
        if (textHoldsAfterStart(part, kScanEndMarker) || (i == 0 && endBeforeFirstLine)) {
          // Modal: later batches are handled by nested calls meanwhile; `parts` is our own copy.
          window.updateI2CPanel(QStringLiteral("SCANCOMPLETE"), 1);
          ended = true;
        } else if (textHoldsAfterStart(part, QStringLiteral("OK"))) {
          if (scanDeviceList) addFoundAddress(*scanDeviceList, part.mid(kScanAddressIndex, kScanAddressLength));
        }
      }
      if (!ended) window.updateI2CPanel(QStringLiteral("SCANNING"), parts.size() - 2);
      return;
    }

    case i2cRequest: {
      if (textIs(batch, kNG) || !textHolds(batch, kReadMarker)) return;
      const QStringList words = splitBlanks(textFrom(batch, kValuePosition));
      receivedBytesI2C = words;
      window.updateI2CPanel(QStringLiteral("RXDBytes"), words.isEmpty() ? 0 : 1);
      return;
    }

    case i2cWrite: {
      if (textIs(batch, kNG)) {
        window.updateI2CPanel(QStringLiteral("TXDBytes"), 0);
        return;
      }
      if (!textIs(batch, kOK)) return;
      const QStringList words = splitBlanks(command);
      if (words.size() <= 2) return;
      sentBytesI2C = words.mid(2);
      window.updateI2CPanel(QStringLiteral("TXDBytes"), 1);
      return;
    }

    case i2cWriteRead: {
      if (textIs(batch, kNG)) {
        window.updateI2CPanel(QStringLiteral("TXDBytes"), 0);
        return;
      }
      // Every sender builds seven words; a shorter command has no counts or data to log.
      const QStringList words = splitBlanks(command);
      if (words.size() <= kWhrData) return;
      sentBytesI2C = QStringList{words[kWhrWriteCount], words[kWhrData]};
      window.updateI2CPanel(QStringLiteral("TXDWHRBytes"), 1);
      if (textIs(batch, kOK)) return;
      // The panel read the write data during the call above; only now is it replaced.
      sentBytesI2C = QStringList{words[kWhrReadCount], textFrom(batch, kValuePosition)};
      window.updateI2CPanel(QStringLiteral("RXDWHRBytes"), 1);
      return;
    }

    default:
      // bufferWrite is answered with diagnostics only; the other states have no arm.
      return;
  }
}
