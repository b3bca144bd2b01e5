// The simulated adapter's SPI target: looped back, or sending scripted bytes.
#include <gtest/gtest.h>

#include "tools/vexo-sim/DeviceModel.h"

namespace {

struct Exchange {
  QByteArray command;
  QByteArray reply;  // one line, without its ending
};

struct Conversation {
  const char* name;
  QList<int> miso;  // scripted target bytes
  QList<Exchange> exchanges;
};

void PrintTo(const Conversation& c, std::ostream* os) { *os << c.name; }

class spiModelTest : public ::testing::TestWithParam<Conversation> {};

// Dispatches straight through the default command table with no terminal. A missing reply yields
// no bytes, so it fails against the expected line.
TEST_P(spiModelTest, AnswersInOrder) {
  const sim::CommandTable table = sim::defaultCommandTable();
  sim::DeviceState state;
  // Scripted bytes are what the target sends back; with none, it loops back what it receives.
  state.spiMiso = GetParam().miso;
  for (const Exchange& e : GetParam().exchanges) {
    const std::optional<sim::Reply> reply = table.dispatch(e.command, state);
    QByteArray bytes;
    for (const sim::Chunk& chunk : reply.value_or(sim::Reply{}).chunks) bytes += chunk.bytes;
    EXPECT_EQ(bytes, e.reply + "\r\n") << e.command.constData();
  }
}

// In the scripted case, WHR takes A5 5A, TXRX takes 01 and then loops back the second written byte
// 40, and the later WHR loops back 77. Zero counts and non-hex bytes are refused.
INSTANTIATE_TEST_SUITE_P(
    Targets, spiModelTest,
    ::testing::Values(
        Conversation{"looped back: the buffer reads back as two-digit bytes however written",
                     {},
                     {{"BUF0 WRITE 0 0x1f, 0X2 a5", "-OK"}, {"SPI0 TXRX BUF0 3", "-OK"}, {"BUF0 READ 3", "-BUF0 1F 02 A5"}}},
        Conversation{"scripted: both forms take the target's bytes, then it loops back again",
                     {0xA5, 0x5A, 0x01},
                     {{"SPI0 WHR 0 2 1020", "-SPI0 RXD A5 5A"}, {"BUF0 WRITE 0 0x30 0x40", "-OK"},
                      {"SPI0 TXRX BUF0 2", "-OK"}, {"BUF0 READ 2", "-BUF0 01 40"}, {"SPI0 WHR 0 1 77", "-SPI0 RXD 77"}}},
        Conversation{"no bytes, or bytes that are none: refused",
                     {},
                     {{"SPI0 WHR 0 0 ", "-NG"}, {"SPI0 TXRX BUF0 0", "-NG"}, {"BUF0 READ 0", "-NG"},
                      {"SPI0 WHR 0 1 GG", "-NG"}}}));

}  // namespace
