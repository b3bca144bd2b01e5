#include <gtest/gtest.h>

#include <functional>

#include "unit/protocol/routing/protocolFixture.h"

namespace {

using State = tarvoHostAdapter::tarvoSerialCommManagerState;
using Builder = std::function<void(tarvoHostAdapter&)>;

const QString kOpenFailed = QStringLiteral("Unable to open serial port, please check connection");
const QString kQueueFull = QStringLiteral("Too many commands are waiting for the adapter. Please try again.");

class tarvoHostAdapterCommandsTest : public ::testing::Test, protected protocolFixture {
 protected:
  void fillQueue(int count) {
    for (int i = 0; i < count; ++i)
      queue().add(std::make_shared<serialCommand>(QStringLiteral("F"), tarvoHostAdapter::idle, false));
  }
  QStringList queuedAfter(int skip) { return queued().mid(skip); }
};

TEST_F(tarvoHostAdapterCommandsTest, GuardsThatDoNotHoldQueueAndShowNothing) {
  const struct {
    const char* name;
    Builder build;
  } cases[] = {
      {"request without address", [](auto& a) { a.requestBytesI2C("", 4); }},
      {"request of zero bytes", [](auto& a) { a.requestBytesI2C("0xA0", 0); }},
      {"request of fewer than zero bytes", [](auto& a) { a.requestBytesI2C("0xA0", -3); }},
      {"register read without address", [](auto& a) { a.readRegisterI2C("", "0x00", "0x10", "2", true); }},
      {"register read without count", [](auto& a) { a.readRegisterI2C("0xA0", "0x00", "0x10", "", false); }},
      {"buffered write without address", [](auto& a) { a.writeBytesI2C("", "01 02", false); }},
      {"buffered write without bytes", [](auto& a) { a.writeBytesI2C("0xA0", "", true); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.build(*adapter);
    EXPECT_EQ(queue().size(), 0);
    EXPECT_TRUE(window.calls.isEmpty());
  }
}

TEST_F(tarvoHostAdapterCommandsTest, WholeBusScanStartsANewDeviceListSingleAddressKeepsIt) {
  adapter->scanDeviceList = QStringList{"160"};
  adapter->scanI2C("66");
  EXPECT_EQ(adapter->scanDeviceList, QStringList{"160"});
  fillQueue(serialQueue::maxSize);  // the scan command itself is dropped
  adapter->scanI2C("");
  ASSERT_TRUE(adapter->scanDeviceList.has_value());
  EXPECT_TRUE(adapter->scanDeviceList->isEmpty());
}

TEST_F(tarvoHostAdapterCommandsTest, WithoutSerialPortNothingIsQueuedOrShown) {
  adapter->setUSBSerial(nullptr);
  adapter->getOperationMode();
  adapter->setIOpinOpMode(0, "DIN");
  adapter->setIOpinValue(0, "HIGH");
  adapter->readRegisterI2C("0xA0", "0x00", "0x10", "2", true);
  EXPECT_EQ(queue().size(), 0);
  EXPECT_TRUE(window.services.messages.isEmpty());
}

TEST_F(tarvoHostAdapterCommandsTest, PortThatDoesNotOpenShowsTheBoxOncePerCommandExceptForPinMode) {
  port.bind({"ttyACM90", "/nonexistent/ttyACM90"});
  const struct {
    const char* name;
    Builder build;
    int boxes;
  } cases[] = {
      {"pin mode is silent", [](auto& a) { a.setIOpinOpMode(2, "DOUT"); }, 0},
      {"pin value", [](auto& a) { a.setIOpinValue(2, "LOW"); }, 1},
      {"mode query", [](auto& a) { a.getOperationMode(); }, 1},
      {"16-bit register read", [](auto& a) { a.readRegisterI2C("0xA0", "0x00", "0x10", "2", true); }, 5},
      {"8-bit register read", [](auto& a) { a.readRegisterI2C("0xA0", "0x00", "0x10", "2", false); }, 4},
      {"chip select: silent mode, then the value", [](auto& a) { a.setSPIChipSelectPin(); }, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    window.services.messages.clear();
    c.build(*adapter);
    EXPECT_EQ(queue().size(), 0);
    EXPECT_EQ(window.services.messages, QStringList(c.boxes, kOpenFailed));
  }
}

struct ChipSelectCase {
  int row;
  const char* polarity;
  QStringList queued;
  int chosenRow;
};

TEST_F(tarvoHostAdapterCommandsTest, ChipSelectPinBecomesAnOutputAtItsIdleLevel) {
  const ChipSelectCase cases[] = {
      {-1, "Active Low", {"IO0 MODE DOUT|6", "IO0 VALUE HIGH|17"}, 0},
      {0, "Active High", {"IO0 MODE DOUT|6", "IO0 VALUE LOW|17"}, 0},
      {1, "active low", {"IO1 MODE DOUT|7", "IO1 VALUE HIGH|18"}, 1},
      {1, "Active High", {"IO1 MODE DOUT|7", "IO1 VALUE LOW|18"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + c.polarity);
    queue().removeAll(true);
    window.clearCalls();
    window.spiChipSelect = c.row;
    window.spiPolarity = c.polarity;
    adapter->setSPIChipSelectPin();
    EXPECT_EQ(queued(), c.queued);
    EXPECT_EQ(window.spiChipSelect, c.chosenRow);
    EXPECT_EQ(window.callsNamed("updateIOPinChipSelect"), QStringList{QString("updateIOPinChipSelect(%1)").arg(c.chosenRow)});
  }
}

TEST_F(tarvoHostAdapterCommandsTest, CommandTextWithLineBreakOrNulIsNotQueued) {
  const struct {
    const char* name;
    Builder build;
  } cases[] = {
      {"mode word with a second command", [](auto& a) { a.setOperationMode("IO\r\n+RESET"); }},
      {"pin value with LF", [](auto& a) { a.setIOpinValue(0, "HIGH\n+BTLDR"); }},
      {"pull-up word with CR", [](auto& a) { a.setI2CPullUps("EN\r"); }},
      {"bit order with NUL", [](auto& a) { a.setSPIBitOrder(QString("LSB") + QChar(0)); }},
      {"scan address with LF", [](auto& a) { a.scanI2C("66\nI2C0 SCAN"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.build(*adapter);
    EXPECT_EQ(queue().size(), 0);
  }
  // Bridge text is the user's own data and is written as typed.
  adapter->sendSerial("line\nnext", tarvoHostAdapter::uartBridgeData);
  EXPECT_EQ(queued(), QStringList{"line\nnext|71"});
}

TEST_F(tarvoHostAdapterCommandsTest, MultiCommandBuilderQueuesAllOrNothing) {
  const struct {
    const char* name;
    Builder build;
    int commands;
  } cases[] = {
      {"16-bit register read", [](auto& a) { a.readRegisterI2C("0xA0", "0x00", "0x10", "2", true); }, 5},
      {"8-bit register read", [](auto& a) { a.readRegisterI2C("0xA0", "0x00", "0x10", "2", false); }, 4},
      {"buffered write", [](auto& a) { a.writeBytesI2C("0xA0", "01 02", false); }, 5},
      {"chip select", [](auto& a) { a.setSPIChipSelectPin(); }, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int free = c.commands - 1;
    queue().removeAll(true);
    window.clearCalls();
    window.services.messages.clear();
    fillQueue(serialQueue::maxSize - free);
    c.build(*adapter);
    EXPECT_EQ(queue().size(), serialQueue::maxSize - free);
    EXPECT_EQ(window.services.messages, QStringList{kQueueFull});
    EXPECT_TRUE(window.callsNamed("updateIOPinChipSelect").isEmpty());

    queue().removeAll(true);
    window.services.messages.clear();
    fillQueue(serialQueue::maxSize - c.commands);
    c.build(*adapter);
    EXPECT_EQ(queue().size(), serialQueue::maxSize);
    EXPECT_TRUE(window.services.messages.isEmpty());
  }
}

}  // namespace
