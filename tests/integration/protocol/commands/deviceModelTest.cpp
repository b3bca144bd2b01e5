// The simulated adapter's default answers to every command the program sends.
#include <gtest/gtest.h>

#include "tools/vexo-sim/DeviceModel.h"

namespace {

// One command and the single line the simulator should answer it with; the test adds the "\r\n"
// ending before comparing.
struct Exchange {
  QByteArray command;
  QByteArray reply;  // one line, without its ending
};

// Dispatches `command` against `state`, which the table may change, so a set earlier in a
// conversation is seen by the query after it. All chunks of a reply are joined and their delays
// ignored, so a reply written in pieces compares as one string.
QByteArray ask(const sim::CommandTable& table, sim::DeviceState& state, const QByteArray& command) {
  const std::optional<sim::Reply> reply = table.dispatch(command, state);
  if (!reply) return state.unknownReply + "\r\n";  // what the simulator sends when no entry matches
  QByteArray bytes;
  // Concatenating chunk bytes means the expected text is the whole reply, whatever way the entry
  // splits it into writes.
  for (const sim::Chunk& chunk : reply->chunks) bytes += chunk.bytes;
  return bytes;
}

// Conversations in order, each against one fresh adapter: sets are checked by the query after.
const QList<QList<Exchange>> kConversations = {
    {{"+LED 255 0 16", "-OK"}, {"+LED 256 0 0", "-NG"}, {"+LED 1 2", "-NG"}},
    {{"IO3 MODE ?", "-IO3 MODE DIN"}, {"IO3 MODE DOUT", "-OK"}, {"IO3 MODE ?", "-IO3 MODE DOUT"},
     {"IO3 VALUE HIGH", "-OK"}, {"IO3 VALUE ?", "-IO3 VALUE HIGH"}, {"IO3 VALUE 512", "-OK"},
     {"IO3 MODE AOUT", "-NG"}, {"IO3 MODE SOMETHING", "-NG"}, {"IO3 PWMFREQ 1000", "-OK"},
     {"IO3 PWMFREQ x", "-NG"}},
    {{"IO1 MODE AOUT", "-OK"}, {"IO1 MODE PWM", "-NG"}, {"IO0 VALUE ?", "-IO0 VALUE HIGH"},
     {"IO4 MODE AIN", "-OK"}, {"IO4 VALUE ?", "-IO4 VALUE 2048 1.65"}, {"IO7 MODE ?", "-NG"}},
    {{"I2C0 CLK ?", "-I2C0 CLK 400000"}, {"I2C0 CLK 100000", "-OK"}, {"I2C0 CLK ?", "-I2C0 CLK 100000"},
     {"I2C0 CLK fast", "-NG"}, {"I2C0 PULL ?", "-I2C0 PULL DISABLED"}, {"I2C0 PULL EN", "-OK"},
     {"I2C0 PULL ?", "-I2C0 PULL ENABLED"}, {"I2C0 PULL ON", "-NG"}},
    // A register write then a register read, both ways the program does them.
    {{"I2C0 START 0xA0", "-OK"}, {"I2C0 WRITE 0x10", "-OK"}, {"I2C0 WRITE 0b1010", "-OK"},
     {"I2C0 WRITE 255", "-OK"}, {"I2C0 END", "-OK"},
     {"I2C0 START 0xA0", "-OK"}, {"I2C0 WRITE 16", "-OK"}, {"I2C0 END R ", "-OK"},
     {"I2C0 REQ 0xA0 3", "-I2C0 RXD 0A FF 00"},
     {"I2C0 WHR 0xA0 0 2 1 10", "-I2C0 RXD 0A FF"}, {"I2C0 WHR 0xA0 1 0 2 2055", "-OK"},
     {"I2C0 REQ 0xA0 1", "-I2C0 RXD 00"}, {"I2C0 WHR 0xA0 1 1 1 20", "-I2C0 RXD 55"},
     {"I2C0 START 0x50", "-NG"}, {"I2C0 REQ 0x50 1", "-NG"}, {"I2C0 REQ 0xA0 0", "-NG"}},
    // The buffered write: the bytes go through the buffer.
    {{"BUF0 CLEAR", "-OK"}, {"BUF0 WRITE 0 10 AB CD", "-OK"}, {"I2C0 START 0x42", "-OK"},
     {"I2C0 WRITE BUF0 3", "-OK"}, {"I2C0 END R", "-OK"}, {"I2C0 WHR 0x42 1 2 1 10", "-I2C0 RXD AB CD"},
     {"BUF0 READ 4", "-BUF0 10 AB CD 00"}, {"BUF0 WRITE x 01", "-NG"}, {"I2C0 WRITE BUF0 1", "-NG"}},
    {{"SPI0 ORDER ?", "-SPI0 ORDER MSBFIRST"}, {"SPI0 ORDER LSB", "-OK"}, {"SPI0 ORDER ?", "-SPI0 ORDER LSBFIRST"},
     {"SPI0 CLK ?", "-SPI0 CLK 1000000"}, {"SPI0 CLK 24000000", "-OK"}, {"SPI0 CLK ?", "-SPI0 CLK 24000000"},
     {"SPI0 CLK 12500000", "-NG"}, {"SPI0 TXBITS ?", "-SPI0 TXBITS 8"}, {"SPI0 TXBITS 16", "-OK"},
     {"SPI0 TXBITS 12", "-NG"}, {"SPI0 MODE ?", "-SPI0 MODE 0"}, {"SPI0 MODE 3", "-OK"}, {"SPI0 MODE 4", "-NG"},
     {"SPI0 BEGIN", "-OK"}, {"SPI0 WHR 0 2 A55A", "-SPI0 RXD A5 5A"}, {"SPI0 WHR 0 3 A55A", "-NG"},
     {"BUF0 WRITE 0 01 02", "-OK"}, {"SPI0 TXRX BUF0 2", "-OK"}, {"BUF0 READ 2", "-BUF0 01 02"}, {"SPI0 END", "-OK"}},
    {{"UART0 BAUD ?", "-UART0 BAUD 115200"}, {"UART0 BAUD 9600", "-OK"}, {"UART0 BAUD ?", "-UART0 BAUD 9600"},
     {"UART0 BAUD 1,000", "-NG"}, {"UART0 DATABITS ?", "-UART0 DATABITS 8"}, {"UART0 DATABITS 7", "-OK"},
     {"UART0 DATABITS 9", "-NG"}, {"UART0 PARITY ?", "-UART0 PARITY None"}, {"UART0 PARITY Even", "-OK"},
     {"UART0 PARITY ?", "-UART0 PARITY Even"}, {"UART0 STOPBITS ?", "-UART0 STOPBITS 1"},
     {"UART0 STOPBITS 2", "-OK"}, {"UART0 STOPBITS 3", "-NG"}},
};

// The table is built once and shared, while the state is recreated per conversation, so the order
// of conversations in kConversations cannot affect any answer.
TEST(deviceModelTest, AnswersEveryCommandOfTheProgramAsTheAdapterWould) {
  const sim::CommandTable table = sim::defaultCommandTable();
  for (const QList<Exchange>& conversation : kConversations) {
    // A fresh adapter state per conversation keeps, for example, the DOUT mode set on IO3 from
    // leaking into the I2C or SPI conversations.
    sim::DeviceState state;
    for (const Exchange& e : conversation) {
      // Names the failing command in the failure output, since one test walks every exchange.
      SCOPED_TRACE(e.command.toStdString());
      // Every reply must end in exactly "\r\n"; for example "+LED 256 0 0" must yield "-NG\r\n",
      // not a bare "-NG" or a doubled ending.
      EXPECT_EQ(ask(table, state, e.command), e.reply + "\r\n");
    }
  }
}

}  // namespace
