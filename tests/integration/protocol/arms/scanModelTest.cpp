// The simulated adapter's I2C scans and UART bridge, as the table answers them.
#include <gtest/gtest.h>

#include <functional>

#include "tools/vexo-sim/DeviceModel.h"

namespace {

// One command-table case: a list of commands run against a single fresh DeviceState, then the last
// reply's chunks and the bridge flag are checked.
struct ModelCase {
  const char* name;
  // May be empty; the test only calls it when it is set.
  std::function<void(sim::DeviceState&)> setup;
  QList<QByteArray> commands;  // sent in order; the last one's reply is checked
  QList<QByteArray> chunks;    // the reply's writes
  // Expected state.bridgeMode after the last command; false unless a case says otherwise.
  bool bridgeAfter = false;
};

void PrintTo(const ModelCase& c, std::ostream* os) { *os << c.name; }

void threeAddresses(sim::DeviceState& s) {
  s.i2cScanAddresses = {0x40, 0x42, 0xA0};  // 0x42 and 0xA0 answer
}

// In the single-address cases the address is decimal and echoed back in hex (160 gives 0xA0, 16
// gives 0x10); 256 is refused with "-NG".
const ModelCase kCases[] = {
    {"WholeBusInOneBurst", threeAddresses, {"I2C0 SCAN"},
     {"-I2C0 SCAN 0x40 NG\r\n-I2C0 SCAN 0x42 OK\r\n-I2C0 SCAN 0xA0 OK\r\n-I2C0 SCAN OK\r\n"}},
    {"WholeBusInThreeBursts",
     [](sim::DeviceState& s) {
       threeAddresses(s);
       s.i2cScanBursts = 3;
     },
     {"I2C0 SCAN"},
     {"-I2C0 SCAN 0x40 NG\r\n", "-I2C0 SCAN 0x42 OK\r\n", "-I2C0 SCAN 0xA0 OK\r\n-I2C0 SCAN OK\r\n"}},
    {"EndInABurstOfItsOwn",
     [](sim::DeviceState& s) {
       threeAddresses(s);
       s.i2cScanBursts = 2;
       s.i2cScanEndAlone = true;
     },
     {"I2C0 SCAN"},
     {"-I2C0 SCAN 0x40 NG\r\n-I2C0 SCAN 0x42 OK\r\n-I2C0 SCAN 0xA0 OK\r\n", "-I2C0 SCAN OK\r\n"}},
    {"EndCutSoABurstBeginsWithIt",
     [](sim::DeviceState& s) {
       // With lowerCase the reply comes back in lower case, and with i2cScanSplitEnd the end line
       // is cut after "-i2c0 ", so the first chunk ends mid-line.
       s.i2cScanAddresses = {0x42};
       s.i2cScanSplitEnd = true;
       s.lowerCase = true;
     },
     {"I2C0 SCAN"}, {"-i2c0 scan 0x42 ok\r\n-i2c0 ", "scan ok\r\n"}},
    {"WholeBusRefusedWithoutPullUps", [](sim::DeviceState& s) { s.i2cExternalPullUps = false; },
     {"I2C0 SCAN"}, {"-NG\r\n"}},
    {"InternalPullUpsAreEnough",
     [](sim::DeviceState& s) {
       // No external pull-ups, but the "I2C0 PULL EN" sent first lets the scan run; the case also
       // sends the scan command in lower case.
       s.i2cExternalPullUps = false;
       s.i2cScanAddresses = {0x42};
     },
     {"I2C0 PULL EN", "i2c0 scan"}, {"-I2C0 SCAN 0x42 OK\r\n-I2C0 SCAN OK\r\n"}},
    {"SingleAddressFound", {}, {"I2C0 SCAN 160"}, {"-I2C0 SCAN 0xA0 OK\r\n"}},
    {"SingleAddressNotFound", {}, {"I2C0 SCAN 16"}, {"-I2C0 SCAN 0x10 NG\r\n"}},
    {"SingleAddressRefusedWithoutPullUps", [](sim::DeviceState& s) { s.i2cExternalPullUps = false; },
     {"I2C0 SCAN 160"}, {"-NG\r\n"}},
    {"SingleAddressOutOfRange", {}, {"I2C0 SCAN 256"}, {"-NG\r\n"}},

    {"BridgeBegins", {}, {"UART0 BEGIN"}, {"-OK\r\n"}, true},
    {"BridgeRefused", [](sim::DeviceState& s) { s.bridgeRefused = true; }, {"UART0 BEGIN"}, {"-NG\r\n"}},
    {"EscapeLeavesBridge", {}, {"UART0 BEGIN", "+++UART0"}, {"-OK\r\n"}},
    {"RefusedEscapeKeepsBridge", [](sim::DeviceState& s) { s.bridgeExitReply = "-NG"; },
     {"UART0 BEGIN", "+++UART0"}, {"-NG\r\n"}, true},
    {"EscapeAnsweredWithData", [](sim::DeviceState& s) { s.bridgeExitReply = "abc"; },
     {"UART0 BEGIN", "+++UART0"}, {"abc\r\n"}},
};

class simDeviceModelScanBridge : public ::testing::TestWithParam<ModelCase> {};

TEST_P(simDeviceModelScanBridge, Answers) {
  const ModelCase& c = GetParam();
  // Every case builds its own table and state, so no case sees another's changes.
  const sim::CommandTable table = sim::defaultCommandTable();
  sim::DeviceState state;
  if (c.setup) c.setup(state);
  std::optional<sim::Reply> reply;
  // Each dispatch overwrites reply, so only the last command's reply is checked; the earlier ones
  // only change state, for example entering bridge mode.
  for (const QByteArray& command : c.commands) reply = table.dispatch(command, state);
  // The last command must produce a reply; an empty optional fails here.
  ASSERT_TRUE(reply.has_value());
  QList<QByteArray> chunks;
  for (const sim::Chunk& chunk : reply->chunks) chunks << chunk.bytes;
  EXPECT_EQ(chunks, c.chunks);
  // Every chunk after the first must be delayed by i2cScanGapMs; the first chunk's delay is not
  // checked, and single-chunk replies skip the loop entirely.
  for (size_t i = 1; i < reply->chunks.size(); ++i) EXPECT_EQ(reply->chunks[i].delayMs, state.i2cScanGapMs);
  EXPECT_EQ(state.bridgeMode, c.bridgeAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, simDeviceModelScanBridge, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(simLoopbackBridge, EchoesPayloadLater) {
  sim::DeviceState state;
  // The payload holds literal backslashes, not CR LF, and the echo must return those characters
  // unchanged as one chunk delayed by bridgeEchoDelayMs.
  const sim::Reply reply = sim::loopbackBridge("hello\\r\\n", state);
  ASSERT_EQ(reply.chunks.size(), 1u);
  EXPECT_EQ(reply.chunks[0].bytes, "hello\\r\\n");
  EXPECT_EQ(reply.chunks[0].delayMs, state.bridgeEchoDelayMs);
}

}  // namespace
