// The simulated adapter's SPI target: looped back, or sending scripted bytes.
#include <gtest/gtest.h>

#include "tools/vexo-sim/DeviceModel.h"

namespace {

QByteArray ask(const sim::CommandTable& table, sim::DeviceState& state, const QByteArray& command) {
  const std::optional<sim::Reply> reply = table.dispatch(command, state);
  QByteArray bytes;
  if (reply) {
    for (const sim::Chunk& chunk : reply->chunks) bytes += chunk.bytes;
  }
  return bytes.trimmed();
}

TEST(spiModelTest, BufferedTransferReadsBackTwoDigitBytesWhateverWasWritten) {
  const sim::CommandTable table = sim::defaultCommandTable();
  sim::DeviceState state;
  EXPECT_EQ(ask(table, state, "BUF0 WRITE 0 0x1f, 0X2 a5"), "-OK");
  EXPECT_EQ(ask(table, state, "SPI0 TXRX BUF0 3"), "-OK");
  EXPECT_EQ(ask(table, state, "BUF0 READ 3"), "-BUF0 1F 02 A5");
}

TEST(spiModelTest, ScriptedTargetAnswersBothFormsThenLoopsBack) {
  const sim::CommandTable table = sim::defaultCommandTable();
  sim::DeviceState state;
  state.spiMiso = {0xA5, 0x5A, 0x01};
  EXPECT_EQ(ask(table, state, "SPI0 WHR 0 2 1020"), "-SPI0 RXD A5 5A");
  EXPECT_EQ(ask(table, state, "BUF0 WRITE 0 0x30 0x40"), "-OK");
  EXPECT_EQ(ask(table, state, "SPI0 TXRX BUF0 2"), "-OK");
  EXPECT_EQ(ask(table, state, "BUF0 READ 2"), "-BUF0 01 40");
  EXPECT_EQ(ask(table, state, "SPI0 WHR 0 1 77"), "-SPI0 RXD 77");
}

TEST(spiModelTest, RefusesTransfersWithoutBytes) {
  const sim::CommandTable table = sim::defaultCommandTable();
  sim::DeviceState state;
  for (const QByteArray command : {"SPI0 WHR 0 0 ", "SPI0 TXRX BUF0 0", "BUF0 READ 0", "SPI0 WHR 0 1 GG"}) {
    EXPECT_EQ(ask(table, state, command), "-NG") << command.constData();
  }
}

}  // namespace
