/*
 * Tests tarvoHostAdapter's command builders through the protocol fixture. Each builder is called
 * directly on the adapter, and the outcome is read from queued(), the window's recorded calls and
 * the services' message list. Cases cover arguments the builders drop without a word, a missing or
 * unopenable serial port, text with line breaks or NUL, and a nearly full queue where a
 * multi-command group goes in whole or not at all. Other cases cover slider values that replace
 * their own unsent command. kOpenFailed and kQueueFull are the exact message texts the builders
 * are expected to show.
 */
#include <gtest/gtest.h>

#include <functional>

#include "unit/protocol/routing/protocolFixture.h"

namespace {

using State = tarvoHostAdapter::tarvoSerialCommManagerState;
using Builder = std::function<void(tarvoHostAdapter&)>;

// Expected once for each builder call, not once for each command, when the port cannot be opened.
const QString kOpenFailed = QStringLiteral("Unable to open serial port, please check connection");
const QString kQueueFull = QStringLiteral("Too many commands are waiting for the adapter. Please try again.");

class tarvoHostAdapterCommandsTest : public ::testing::Test, protected protocolFixture {
 protected:
  // Adds filler commands in the idle state; the result of add is not checked here.
  void fillQueue(int count) {
    for (int i = 0; i < count; ++i)
      queue().add(std::make_shared<serialCommand>(QStringLiteral("F"), tarvoHostAdapter::idle, false));
  }
  QStringList queuedAfter(int skip) { return queued().mid(skip); }
};

// Each call has an empty address, a count below one or an empty byte list. The builder must return
// before it queues anything or touches the window.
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
  // Nothing is reset between cases, so each case must leave the queue and the window empty.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.build(*adapter);
    EXPECT_EQ(queue().size(), 0);
    EXPECT_TRUE(window.calls.isEmpty());
  }
}

// A scan of one address keeps the existing device list. A whole-bus scan (empty address) replaces
// it with an empty list, even when the scan command itself cannot be queued.
TEST_F(tarvoHostAdapterCommandsTest, WholeBusScanStartsANewDeviceListSingleAddressKeepsIt) {
  adapter->scanDeviceList = QStringList{"160"};
  adapter->scanI2C("66");
  EXPECT_EQ(adapter->scanDeviceList, QStringList{"160"});
  fillQueue(serialQueue::maxSize);  // the scan command itself is dropped
  adapter->scanI2C("");
  ASSERT_TRUE(adapter->scanDeviceList.has_value());
  EXPECT_TRUE(adapter->scanDeviceList->isEmpty());
}

// With no serial port set, the builders return quietly: no command is queued and no box is shown.
TEST_F(tarvoHostAdapterCommandsTest, WithoutSerialPortNothingIsQueuedOrShown) {
  adapter->setUSBSerial(nullptr);
  adapter->getOperationMode();
  adapter->setIOpinOpMode(0, "DIN");
  adapter->setIOpinValue(0, "HIGH");
  adapter->readRegisterI2C("0xA0", "0x00", "0x10", "2", true);
  EXPECT_EQ(queue().size(), 0);
  EXPECT_TRUE(window.services.messages.isEmpty());
}

// A group of commands opens the port once, so it shows the box once.
TEST_F(tarvoHostAdapterCommandsTest, PortThatDoesNotOpenShowsTheBoxOncePerBuilderExceptForPinMode) {
  // Binds a device path that does not exist, so every attempt to open the port fails.
  port.bind({"ttyACM90", "/nonexistent/ttyACM90"});
  // boxes is the number of open-failure messages expected. enterSPIMode queues seven commands yet
  // shows one box, and setIOpinOpMode shows none.
  const struct {
    const char* name;
    Builder build;
    int boxes;
  } cases[] = {
      {"pin mode is silent", [](auto& a) { a.setIOpinOpMode(2, "DOUT"); }, 0},
      {"pin value", [](auto& a) { a.setIOpinValue(2, "LOW"); }, 1},
      {"mode query", [](auto& a) { a.getOperationMode(); }, 1},
      {"16-bit register read", [](auto& a) { a.readRegisterI2C("0xA0", "0x00", "0x10", "2", true); }, 1},
      {"8-bit register read", [](auto& a) { a.readRegisterI2C("0xA0", "0x00", "0x10", "2", false); }, 1},
      {"chip select", [](auto& a) { a.setSPIChipSelectPin(); }, 1},
      {"SPI mode with its queries and chip select", [](auto& a) { a.enterSPIMode(); }, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    window.services.messages.clear();
    c.build(*adapter);
    EXPECT_EQ(queue().size(), 0);
    EXPECT_EQ(window.services.messages, QStringList(c.boxes, kOpenFailed));
  }
}

// A chip-select row taken from the window (-1 when none is chosen), its polarity text, the two
// commands expected and the row the window should end up with.
struct ChipSelectCase {
  int row;
  const char* polarity;
  QStringList queued;
  int chosenRow;
};

TEST_F(tarvoHostAdapterCommandsTest, ChipSelectPinBecomesAnOutputAtItsIdleLevel) {
  // Row -1 falls back to pin 0, and that row is written back to the window. The idle level is HIGH
  // for active low and LOW for active high, and "active low" in lower case still gives HIGH.
  const ChipSelectCase cases[] = {
      {-1, "Active Low", {"IO0 MODE DOUT|6", "IO0 VALUE HIGH|17"}, 0},
      {0, "Active High", {"IO0 MODE DOUT|6", "IO0 VALUE LOW|17"}, 0},
      {1, "active low", {"IO1 MODE DOUT|7", "IO1 VALUE HIGH|18"}, 1},
      {1, "Active High", {"IO1 MODE DOUT|7", "IO1 VALUE LOW|18"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + c.polarity);
    // Each case starts from an empty queue and a clean call record.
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

// A CR, LF or NUL in an argument would let one field carry a second command line, as in
// "IO\r\n+RESET", so the whole command is dropped.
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

// A group of n commands is tried twice. With n-1 slots free, nothing is queued and the queue-full
// box is shown once; with exactly n free, all n go in and nothing is shown.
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
      {"SPI mode with its queries and chip select", [](auto& a) { a.enterSPIMode(); }, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // For example, the 8-bit register read needs 4 slots, so the queue is filled to maxSize-3 for
    // the refusal and to maxSize-4 for the success.
    const int free = c.commands - 1;
    queue().removeAll(true);
    window.clearCalls();
    window.services.messages.clear();
    fillQueue(serialQueue::maxSize - free);
    c.build(*adapter);
    EXPECT_EQ(queue().size(), serialQueue::maxSize - free);
    EXPECT_EQ(window.services.messages, QStringList{kQueueFull});
    // A refused chip-select group must not update the window's chip-select pin.
    EXPECT_TRUE(window.callsNamed("updateIOPinChipSelect").isEmpty());

    queue().removeAll(true);
    window.services.messages.clear();
    fillQueue(serialQueue::maxSize - c.commands);
    c.build(*adapter);
    EXPECT_EQ(queue().size(), serialQueue::maxSize);
    EXPECT_TRUE(window.services.messages.isEmpty());
  }
}

// One command of a group that is not a command line refuses the whole group: a register read
// must never go out without its register byte, and the user is told once.
TEST_F(tarvoHostAdapterCommandsTest, GroupWithOneRefusedTextQueuesNothing) {
  // The expected texts are taken from the queue's own refusal texts; NUL is refused under the
  // line-break refusal.
  const QString lineBreak = serialQueue::refusalText(serialQueue::refusal::lineBreak);
  const QString tooLong = serialQueue::refusalText(serialQueue::refusal::tooLong);
  // The too-long case uses maxCommandBytes payload characters; the "BUF0 WRITE" prefix then pushes
  // the command text past the limit.
  const struct {
    const char* name;
    std::function<bool(tarvoHostAdapter&)> build;
    QString message;
  } cases[] = {
      {"register low byte with LF",
       [](auto& a) { return a.readRegisterI2C("0xA0", "0x01", "0x10\n", "2", true); }, lineBreak},
      {"register high byte with CR",
       [](auto& a) { return a.readRegisterI2C("0xA0", "0x01\r", "0x10", "2", true); }, lineBreak},
      {"register count with NUL",
       [](auto& a) { return a.readRegisterI2C("0xA0", "0x01", "0x10", QString("2") + QChar(0), false); },
       lineBreak},
      {"buffered write bytes with LF", [](auto& a) { return a.writeBytesI2C("0xA0", "01\n02", false); },
       lineBreak},
      {"buffered write bytes too long",
       [](auto& a) { return a.writeBytesI2C("0xA0", QString(serialQueue::maxCommandBytes, u'1'), false); },
       tooLong},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    window.services.messages.clear();
    // The builder reports the refusal through its false return as well as the message.
    EXPECT_FALSE(c.build(*adapter));
    EXPECT_EQ(queue().size(), 0);
    EXPECT_EQ(window.services.messages, QStringList{c.message});
  }
}

// Only real words are counted: a trailing or doubled blank must not make the adapter write a
// stale buffer byte.
TEST_F(tarvoHostAdapterCommandsTest, BufferedWriteCountsOnlyNonEmptyWords) {
  // Each row pairs a payload with the count the I2C write step must carry. " 01  02\t03 " has
  // three real words, so its count is 3, and the buffer step keeps the payload exactly as typed.
  const struct {
    const char* bytes;
    const char* count;
  } cases[] = {{"01 02", "2"}, {"01 02 ", "2"}, {" 01  02\t03 ", "3"}, {"AA", "1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    queue().removeAll(true);
    ASSERT_TRUE(adapter->writeBytesI2C("0xA0", c.bytes, false));
    const QStringList q = queued();
    ASSERT_EQ(q.size(), 5);
    // Of the five steps, q[1] is the buffer write and q[3] is the I2C write.
    EXPECT_EQ(q[1], QString("BUF0 WRITE %1|45").arg(c.bytes));
    EXPECT_EQ(q[3], QString("I2C0 WRITE BUF0 %1|41").arg(c.count));
  }
}

// A slider's value replaces its own unsent command of the same kind (per pin); a button press is
// a command of its own and is neither replaced nor overtaken.
TEST_F(tarvoHostAdapterCommandsTest, SliderSettingsReplaceTheirOwnUnsentCommand) {
  // Calls with true as the last argument are slider settings; those without it are presses that
  // always add a command of their own.
  const struct {
    const char* name;
    std::function<void(tarvoHostAdapter&)> steps;
    QStringList queued;
  } cases[] = {
      {"LED drag leaves the last value",
       [](auto& a) {
         // Three drag values of the LED collapse into the last one, 3 4 5.
         a.setLEDRGB(1, 0, 0, true);
         a.setLEDRGB(2, 0, 0, true);
         a.setLEDRGB(3, 4, 5, true);
       },
       {"+LED 3 4 5|5"}},
      {"PWM duty and frequency of one pin each keep one command",
       [](auto& a) {
         // Duty and frequency of pin 2 are separate kinds, so each keeps only its latest value, in
         // the order each kind first arrived.
         a.setIOpinValue(2, "10", true);
         a.setIOpinPWMFreq(2, 1000, true);
         a.setIOpinValue(2, "20", true);
         a.setIOpinPWMFreq(2, 2000, true);
       },
       {"IO2 VALUE 20|19", "IO2 PWMFREQ 2000|29"}},
      {"other pins are other kinds",
       [](auto& a) {
         a.setIOpinValue(1, "10", true);
         a.setIOpinValue(3, "30", true);
         a.setIOpinValue(1, "11", true);
       },
       {"IO1 VALUE 11|18", "IO3 VALUE 30|20"}},
      {"a button press is kept and the slider value goes after it",
       [](auto& a) {
         // The 120 value does not replace 100 across the HIGH press, so it is queued after the
         // press; the two LOW presses both stay.
         a.setIOpinValue(0, "100", true);
         a.setIOpinValue(0, "HIGH");
         a.setIOpinValue(0, "120", true);
         a.setIOpinValue(0, "LOW");
         a.setIOpinValue(0, "LOW");
       },
       {"IO0 VALUE 100|17", "IO0 VALUE HIGH|17", "IO0 VALUE 120|17", "IO0 VALUE LOW|17",
        "IO0 VALUE LOW|17"}},
      {"a mode change is never overtaken",
       [](auto& a) {
         // The value 2 cannot replace 1 across the mode change, so it is queued after the change,
         // and 3 then replaces 2.
         a.setIOpinValue(4, "1", true);
         a.setIOpinOpMode(4, "PWM");
         a.setIOpinValue(4, "2", true);
         a.setIOpinValue(4, "3", true);
       },
       {"IO4 VALUE 1|21", "IO4 MODE PWM|10", "IO4 VALUE 3|21"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    queue().removeAll(true);
    c.steps(*adapter);
    EXPECT_EQ(queued(), c.queued);
    EXPECT_TRUE(window.services.messages.isEmpty());
  }
}

// Once the head is marked written, the next value goes behind it as a new command, and the value
// after that replaces the new command.
TEST_F(tarvoHostAdapterCommandsTest, SliderValueNeverRewritesTheWrittenHead) {
  ASSERT_TRUE(adapter->setLEDRGB(1, 1, 1, true));
  queue().peek()->sent = true;  // the worker has written it
  ASSERT_TRUE(adapter->setLEDRGB(2, 2, 2, true));
  ASSERT_TRUE(adapter->setLEDRGB(3, 3, 3, true));
  EXPECT_EQ(queued(), (QStringList{"+LED 1 1 1|5", "+LED 3 3 3|5"}));
}

// With a full queue the slider's pending command still takes the newest value, so the last value
// always reaches the adapter; without one the value is refused like any command.
TEST_F(tarvoHostAdapterCommandsTest, SliderValueIntoAFullQueue) {
  // Leaves one free slot, which the first frequency value takes.
  fillQueue(serialQueue::maxSize - 1);
  ASSERT_TRUE(adapter->setIOpinPWMFreq(1, 500, true));
  // The queue is now full, but the second value still succeeds by taking the place of the pending
  // frequency command.
  EXPECT_TRUE(adapter->setIOpinPWMFreq(1, 600, true));
  EXPECT_EQ(queued().last(), "IO1 PWMFREQ 600|28");
  EXPECT_TRUE(window.services.messages.isEmpty());

  // The LED has no pending command of its own, so it needs a new slot and is refused with the
  // queue-full box.
  EXPECT_FALSE(adapter->setLEDRGB(9, 9, 9, true));
  EXPECT_EQ(queue().size(), serialQueue::maxSize);
  EXPECT_EQ(window.services.messages, QStringList{kQueueFull});
}

}  // namespace
