#include <array>
#include <utility>

#include "platform/Services.h"
#include "protocol/adapterWindow.h"
#include "protocol/replyGrammar.h"
#include "protocol/tarvoHostAdapter.h"

using namespace replyGrammar;

namespace {

const QString kEOL = QStringLiteral("\n");

// Value positions: "-SPI0 CLK <Hz>", "-SPI0 MODE <n>", "-SPI0 TXBITS <n>", "-SPI0 RXD <data>",
// "-BUF0 <data>".
constexpr qsizetype kClockPosition = 11;
constexpr qsizetype kModePosition = 11;
constexpr qsizetype kTxBitsPosition = 13;
constexpr qsizetype kWriteReadDataPosition = 11;
constexpr qsizetype kBufferDataPosition = 7;

// The clock list's rows, by the kHz value each stands for.
constexpr std::array<std::pair<qint64, int>, 10> kClockRows{{{24000, 0},
                                                             {12000, 1},
                                                             {8000, 2},
                                                             {6000, 3},
                                                             {4000, 4},
                                                             {3000, 5},
                                                             {2000, 6},
                                                             {1000, 7},
                                                             {800, 8},
                                                             {500, 9}}};

// Shows the newest record at the top once the log holds more than one.
constexpr int kRecordLines = 5;

void appendSPILogRecord(adapterWindow& window, const QString& received) {
  // Chip select and transfer text are read now: the record shows the controls as they stand.
  const QString record = QStringLiteral("Time: ") + timeText() + kEOL + QStringLiteral("CS: ") +
                         window.spiChipSelectText() + kEOL + QStringLiteral("TX (MOSI): ") +
                         window.spiTransferText() + kEOL + QStringLiteral("RX (MISO): ") +
                         received + kEOL + kEOL;
  window.appendSPILog(record);
  const int end = static_cast<int>(window.spiLogText().size());
  const int lastLine = window.spiLogLineOfPosition(end);
  window.setSPILogScrollTop(lastLine > kRecordLines ? lastLine - kRecordLines : 0);
}

}  // namespace

void tarvoHostAdapter::replySPI(tarvoSerialCommManagerState state, const QString& batch,
                                adapterWindow& window) {
  const bool refused = textIs(batch, kNG);
  switch (state) {
    case spiOrderSet:
      if (textIs(batch, kOK)) getSPIBitOrder();
      return;

    case spiOrderQuery:
      // The order is stored before the panel selects its radio button, whose handler then finds
      // nothing to send back.
      if (refused) {
        window.updateSPIPanel(QStringLiteral("BITORDER"), 0);
      } else if (textIs(batch, QStringLiteral("-SPI0 ORDER MSBFIRST"))) {
        spi0LSBFirst = 0;
        window.updateSPIPanel(QStringLiteral("BITORDER"), 1);
      } else if (textIs(batch, QStringLiteral("-SPI0 ORDER LSBFIRST"))) {
        spi0LSBFirst = 1;
        window.updateSPIPanel(QStringLiteral("BITORDER"), 1);
      }
      return;

    case spiClockQuery: {
      if (refused) return;
      // Divided as a real number, then cut: 799999 Hz is 799 kHz, which no row offers.
      spi0FreqKHz = truncateToInteger(readReal(textFrom(batch, kClockPosition)) / 1000.0);
      for (const auto& [kHz, row] : kClockRows) {
        if (kHz == spi0FreqKHz) {
          window.setSPIClockRow(row);
          break;
        }
      }
      return;
    }

    case spiClockSet:
      if (refused) {
        Services::instance().messageBox(QStringLiteral("Failed to set SPI clock frequency."));
        // Ask what the adapter really uses, so the list moves back to it.
        getSPIFrequencyKHz();
      }
      return;

    case spiTxBitsQuery:
      if (!refused) {
        window.updateSPIPanel(QStringLiteral("BITSPERTRANSFER"),
                              readInteger(textFrom(batch, kTxBitsPosition)));
      }
      return;

    case spiModeQuery:
      if (!refused) {
        window.updateSPIPanel(QStringLiteral("MODE"), readInteger(textFrom(batch, kModePosition)));
      }
      return;

    case spiWriteRead:
      if (!refused) appendSPILogRecord(window, textFrom(batch, kWriteReadDataPosition));
      return;

    case bufferRead:
      if (!refused) appendSPILogRecord(window, textFrom(batch, kBufferDataPosition));
      return;

    default:
      return;
  }
}
