#include <QRegularExpression>
#include <limits>

#include "protocol/replyGrammar.h"
#include "unit/protocol/arms/armsFixture.h"

namespace {

using A = tarvoHostAdapter;

// Each call with the adapter state the SPI panel reads and the commands already queued, so the
// order "message first, then the query" shows.
auto snapshotOf(protocolFixture& f) {
  return [&f](const RecordingWindow::Call& call) {
    QString text = call.text();
    if (call.name == QLatin1String("updateSPIPanel")) text += QStringLiteral(" lsb=%1").arg(f.adapter->spi0LSBFirst);
    if (call.name == QLatin1String("messageBox")) text += QStringLiteral(" queued=%1").arg(f.queue().size());
    return text;
  };
}

auto kHzIs(qint64 expected) {
  return [=](protocolFixture& f) { EXPECT_EQ(f.adapter->spi0FreqKHz, expected); };
}
void oldClock(protocolFixture& f) { f.adapter->spi0FreqKHz = 4321; }
void lsbFirst(protocolFixture& f) { f.adapter->spi0LSBFirst = 1; }
auto lsbIs(qint64 expected) {
  return [=](protocolFixture& f) { EXPECT_EQ(f.adapter->spi0LSBFirst, expected); };
}
// A log record's received data, or "none" when nothing was logged.
auto loggedRx(const char* expected) {
  return [=](protocolFixture& f) {
    const QRegularExpression rx(QStringLiteral("RX \\(MISO\\): (.*)\n\n$"),
                                QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = rx.match(f.window.spiLog);
    EXPECT_EQ(match.hasMatch() ? match.captured(1) : QStringLiteral("none"), QString::fromUtf8(expected));
  };
}

const armCase kCases[] = {
    // Bit order.
    {"OrderSetOkQueries", A::spiOrderSet, "-OK", {}, {"SPI0 ORDER ?|47"}},
    {"OrderSetRefusedQueriesNothing", A::spiOrderSet, "-NG", {}, {}},
    {"OrderSetOtherQueriesNothing", A::spiOrderSet, "-SPI0 ORDER LSB", {}, {}},
    {"OrderQueryLsbStoredBeforePanel", A::spiOrderQuery, "-SPI0 ORDER LSBFIRST",
     {"updateSPIPanel(BITORDER, 1) lsb=1"}, {}, {}, lsbIs(1)},
    {"OrderQueryLsbLowerCase", A::spiOrderQuery, "-spi0 order lsbfirst", {"updateSPIPanel(BITORDER, 1) lsb=1"}},
    {"OrderQueryMsb", A::spiOrderQuery, "-SPI0 ORDER MSBFIRST", {"updateSPIPanel(BITORDER, 1) lsb=0"}, {},
     lsbFirst, lsbIs(0)},
    {"OrderQueryRefusedReportsError", A::spiOrderQuery, "-NG", {"updateSPIPanel(BITORDER, 0) lsb=1"}, {},
     lsbFirst, lsbIs(1)},
    {"OrderQueryWithSecondLineDoesNothing", A::spiOrderQuery, "-SPI0 ORDER LSBFIRST-OK\r\n", {}, {}, {}, lsbIs(0)},
    {"OrderQueryOtherDoesNothing", A::spiOrderQuery, "-SPI0 ORDER", {}, {}, lsbFirst, lsbIs(1)},

    // Clock query: Hz divided as a real number, cut, and only an exact list value moves the list.
    {"Clock24MHzSelectsRow0", A::spiClockQuery, "-SPI0 CLK 24000000", {"setSPIClockRow(0)"}, {}, {}, kHzIs(24000)},
    {"Clock800kHzSelectsRow8", A::spiClockQuery, "-SPI0 CLK 800000", {"setSPIClockRow(8)"}, {}, {}, kHzIs(800)},
    {"Clock500kHzSelectsRow9", A::spiClockQuery, "-spi0 clk 500000", {"setSPIClockRow(9)"}, {}, {}, kHzIs(500)},
    {"ClockOffListStoredRowKept", A::spiClockQuery, "-SPI0 CLK 12500000", {}, {}, {}, kHzIs(12500)},
    {"ClockJustBelow800kHzIs799", A::spiClockQuery, "-SPI0 CLK 799999", {}, {}, {}, kHzIs(799)},
    {"ClockWithFraction", A::spiClockQuery, "-SPI0 CLK 1000000.7", {"setSPIClockRow(7)"}, {}, {}, kHzIs(1000)},
    {"ClockWithoutNumberIsZero", A::spiClockQuery, "-OK", {}, {}, oldClock, kHzIs(0)},
    {"ClockHugeSaturates", A::spiClockQuery, "-SPI0 CLK 99999999999999999999999", {}, {}, {},
     kHzIs(std::numeric_limits<qint64>::max())},
    {"ClockRefusedKeepsValue", A::spiClockQuery, "-NG", {}, {}, oldClock, kHzIs(4321)},

    // Clock set: a refusal is shown, and only then is the clock asked for.
    {"ClockSetRefusedShowsMessageThenQueries", A::spiClockSet, "-NG",
     {"messageBox(Failed to set SPI clock frequency.) queued=0"}, {"SPI0 CLK ?|50"}},
    {"ClockSetOkDoesNothing", A::spiClockSet, "-OK", {}, {}},
    {"ClockSetOtherDoesNothing", A::spiClockSet, "-SPI0 CLK", {}, {}},

    // Bits per transfer and mode: numbers from characters 13 and 11.
    {"TxBits16", A::spiTxBitsQuery, "-SPI0 TXBITS 16", {"updateSPIPanel(BITSPERTRANSFER, 16) lsb=0"}},
    {"TxBitsShortReadsZero", A::spiTxBitsQuery, "-SPI0 TXBITS", {"updateSPIPanel(BITSPERTRANSFER, 0) lsb=0"}},
    {"TxBitsRefused", A::spiTxBitsQuery, "-NG", {}},
    {"Mode3", A::spiModeQuery, "-SPI0 MODE 3", {"updateSPIPanel(MODE, 3) lsb=0"}},
    {"ModeHugeSaturates", A::spiModeQuery, "-SPI0 MODE 99999999999999999999999",
     {"updateSPIPanel(MODE, " + QString::number(std::numeric_limits<qint64>::max()) + ") lsb=0"}},
    {"ModeRefused", A::spiModeQuery, "-ng", {}},

    // Transfers: one log record per answered transfer, data copied raw.
    {"WriteReadDataLogged", A::spiWriteRead, "-SPI0 RXD 0102", {}, {}, {}, loggedRx("0102")},
    {"WriteReadOkLogsEmptyData", A::spiWriteRead, "-OK", {}, {}, {}, loggedRx("")},
    {"WriteReadRefusedLogsNothing", A::spiWriteRead, "-NG", {}, {}, {}, loggedRx("none")},
    {"BufferReadFromCharacter7", A::bufferRead, "-BUF0 01 02", {}, {}, {}, loggedRx("01 02")},
    {"BufferReadShortLogsEmptyData", A::bufferRead, "-BUF0", {}, {}, {}, loggedRx("")},
    {"BufferReadTakesFollowingLines", A::bufferRead, "-BUF0 01-OK\r\n", {}, {}, {}, loggedRx("01-OK\r\n")},
    {"BufferReadRefusedLogsNothing", A::bufferRead, "-NG", {}, {}, {}, loggedRx("none")},

    // States without an arm.
    {"TxBitsSetHasNoArm", A::spiTxBitsSet, "-NG", {}},
    {"ModeSetHasNoArm", A::spiModeSet, "-NG", {}},
    {"TransferBufferHasNoArm", A::spiTransferBuffer, "-OK", {}},
    {"ChipSelectHasNoArm", A::chipSelectLow, "-OK", {}},
    {"BeginHasNoArm", A::spiBegin, "-OK", {}},
};

class tarvoHostAdapterSPIReplies : public armsTest, public ::testing::WithParamInterface<armCase> {};

TEST_P(tarvoHostAdapterSPIReplies, Arm) {
  const armCase& c = GetParam();
  run(c, [&](const RecordingWindow::Call& call) {
    // The log's own calls are checked through the log text.
    if (call.name.contains(QLatin1String("SPILog"))) return QString();
    return snapshotOf(*this)(call);
  });
}

INSTANTIATE_TEST_SUITE_P(Cases, tarvoHostAdapterSPIReplies, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

class tarvoHostAdapterSPILog : public armsTest {};

// Two answered transfers: each record is five lines ending in an empty one, CS and TX read when
// the reply arrives, and the view shows the newest record at the top from the second on.
TEST_F(tarvoHostAdapterSPILog, TwoRecordsAndTheirScroll) {
  window.spiChipSelect = 1;
  window.spiTransfer = QStringLiteral("0xAA 0xBB");
  window.spiLogScrollTop = -1;

  const QString before = replyGrammar::timeText();
  inFlight(A::spiWriteRead);
  receive(QStringLiteral("-SPI0 RXD AABB"));
  const QString first = window.spiLog;
  EXPECT_EQ(window.spiLogScrollTop, 0);

  window.spiChipSelect = 0;
  window.spiTransfer = QStringLiteral("01 02 03");
  inFlight(A::bufferRead);
  receive(QStringLiteral("-BUF0 0A 0B 0C"));
  const QString after = replyGrammar::timeText();
  EXPECT_EQ(window.spiLogScrollTop, 5);

  // Each record's time is taken between the two readings of the clock; the fixed form orders as text.
  auto expectRecord = [&](const QString& got, const char* cs, const char* tx, const char* rx) {
    const QString head = QStringLiteral("Time: ");
    const qsizetype timeEnd = got.indexOf(u'\n');
    const QString time = got.mid(head.size(), timeEnd - head.size());
    EXPECT_TRUE(got.startsWith(head) && before <= time && time <= after) << got.toStdString();
    EXPECT_EQ(got.mid(timeEnd), QStringLiteral("\nCS: ") + QLatin1String(cs) + QStringLiteral("\nTX (MOSI): ") +
                                    QLatin1String(tx) + QStringLiteral("\nRX (MISO): ") + QLatin1String(rx) +
                                    QStringLiteral("\n\n"));
  };
  expectRecord(first, "SS1/IO1", "0xAA 0xBB", "AABB");
  expectRecord(window.spiLog.mid(first.size()), "SS0/IO0", "01 02 03", "0A 0B 0C");
  EXPECT_EQ(window.callsNamed(QStringLiteral("appendSPILog")).size(), 2) << "one append per record";
}

}  // namespace
