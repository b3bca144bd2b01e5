#include <gtest/gtest.h>

#include "protocol/serialQueue.h"

namespace {

using State = tarvoHostAdapter::tarvoSerialCommManagerState;

std::shared_ptr<serialCommand> command(const QString& text, State state = tarvoHostAdapter::modeQuery) {
  return std::make_shared<serialCommand>(text, state, false);
}

// Queues the texts in order; the first `sent` of them are marked written.
void fill(serialQueue& queue, const QStringList& texts, int sent = 0) {
  for (int i = 0; i < texts.size(); ++i) {
    auto c = command(texts[i]);
    c->sent = i < sent;
    ASSERT_TRUE(queue.add(c));
  }
}

QStringList texts(serialQueue& queue) {
  QStringList out;
  while (auto c = queue.remove()) out << c->cmd;
  return out;
}

TEST(serialQueueTest, NewCommandHasDefaults) {
  serialCommand c;
  EXPECT_EQ(c.cmd, "None");
  EXPECT_EQ(c.cmdEnum, tarvoHostAdapter::idle);
  EXPECT_FALSE(c.sent);
  EXPECT_FALSE(c.sequence);
}

TEST(serialQueueTest, HoldsAtMostSixtyFourAndDropsTheRestSilently) {
  serialQueue queue;
  for (int i = 0; i < 63; ++i) ASSERT_TRUE(queue.add(command(QString::number(i))));
  EXPECT_EQ(queue.size(), 63);
  EXPECT_TRUE(queue.add(command("63")));
  EXPECT_EQ(queue.size(), 64);
  EXPECT_FALSE(queue.add(command("dropped")));
  EXPECT_EQ(queue.size(), 64);
  const QStringList held = texts(queue);
  EXPECT_EQ(held.size(), 64);
  EXPECT_EQ(held.first(), "0");
  EXPECT_EQ(held.last(), "63");
  EXPECT_FALSE(held.contains("dropped"));
}

TEST(serialQueueTest, PeekAndRemoveOnEmptyQueueGiveNullAndChangeNothing) {
  serialQueue queue;
  queue.setWaitForResponse(true);
  EXPECT_EQ(queue.peek(), nullptr);
  EXPECT_EQ(queue.remove(), nullptr);
  EXPECT_EQ(queue.size(), 0);
  EXPECT_TRUE(queue.waitForResponse());
}

TEST(serialQueueTest, RemoveTakesTheHeadAndTheSecondMovesUp) {
  serialQueue queue;
  fill(queue, {"A", "B", "C"});
  EXPECT_EQ(queue.peek()->cmd, "A");
  EXPECT_EQ(queue.size(), 3);  // peek leaves it in place
  EXPECT_EQ(queue.remove()->cmd, "A");
  EXPECT_EQ(queue.peek()->cmd, "B");
  EXPECT_EQ(queue.size(), 2);
}

struct RemoveAllCase {
  const char* name;
  bool all;
  int sent;  // leading entries marked written
  QStringList expected;
};

void PrintTo(const RemoveAllCase& c, std::ostream* os) { *os << c.name; }

class serialQueueRemoveAllTest : public ::testing::TestWithParam<RemoveAllCase> {};

TEST_P(serialQueueRemoveAllTest, RemovesUnsentOrEverythingAndClearsTheFlag) {
  const RemoveAllCase& c = GetParam();
  serialQueue queue;
  fill(queue, {"A", "B", "C"}, c.sent);
  queue.setWaitForResponse(true);
  queue.removeAll(c.all);
  EXPECT_FALSE(queue.waitForResponse());
  EXPECT_EQ(texts(queue), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, serialQueueRemoveAllTest,
    ::testing::Values(RemoveAllCase{"AllWithWrittenHead", true, 1, {}},
                      RemoveAllCase{"AllNothingWritten", true, 0, {}},
                      RemoveAllCase{"UnsentKeepsWrittenHead", false, 1, {"A"}},
                      RemoveAllCase{"UnsentNothingWritten", false, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(serialQueueTest, RetireHeadOnEmptyQueueHasNothingInFlight) {
  serialQueue queue;
  bool asked = false;
  const auto take = queue.retireHead([&](const serialCommand&) { return asked = true; });
  EXPECT_EQ(take.inFlight, nullptr);
  EXPECT_FALSE(take.retired);
  EXPECT_FALSE(asked);
}

struct RetireCase {
  const char* name;
  bool sent;
  bool answer;  // what the retire test says
  bool asked;   // whether the test is consulted at all
  bool retired;
};

void PrintTo(const RetireCase& c, std::ostream* os) { *os << c.name; }

class serialQueueRetireTest : public ::testing::TestWithParam<RetireCase> {};

TEST_P(serialQueueRetireTest, RetiresOnlyAWrittenHeadThatTheTestAccepts) {
  const RetireCase& c = GetParam();
  serialQueue queue;
  fill(queue, {"A", "B"}, c.sent ? 1 : 0);
  queue.setWaitForResponse(c.sent);
  bool asked = false;
  const auto take = queue.retireHead([&](const serialCommand& head) {
    asked = true;
    EXPECT_EQ(head.cmd, "A");
    return c.answer;
  });
  ASSERT_NE(take.inFlight, nullptr);
  EXPECT_EQ(take.inFlight->cmd, "A");  // the head is in flight whether retired or not
  EXPECT_EQ(asked, c.asked);
  EXPECT_EQ(take.retired, c.retired);
  EXPECT_EQ(queue.peek()->cmd, c.retired ? "B" : "A");
  EXPECT_EQ(queue.waitForResponse(), c.sent && !c.retired);
}

INSTANTIATE_TEST_SUITE_P(Cases, serialQueueRetireTest,
                         ::testing::Values(RetireCase{"WrittenAccepted", true, true, true, true},
                                           RetireCase{"WrittenRefused", true, false, true, false},
                                           RetireCase{"NotWrittenYet", false, true, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct LineBreakCase {
  const char* name;
  QString text;
  State state;
  bool queued;
};

void PrintTo(const LineBreakCase& c, std::ostream* os) { *os << c.name; }

class serialQueueLineBreakTest : public ::testing::TestWithParam<LineBreakCase> {};

// A command with its own line break would put a second command line on the wire.
TEST_P(serialQueueLineBreakTest, RefusesLineBreaksExceptInBridgeText) {
  const LineBreakCase& c = GetParam();
  serialQueue queue;
  EXPECT_EQ(queue.add(command(c.text, c.state)), c.queued);
  EXPECT_EQ(queue.size(), c.queued ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, serialQueueLineBreakTest,
    ::testing::Values(
        LineBreakCase{"Plain", "I2C0 CLK ?", tarvoHostAdapter::i2cClockQuery, true},
        LineBreakCase{"Lf", "I2C0 SCAN\n+RESET", tarvoHostAdapter::i2cScanBus, false},
        LineBreakCase{"Cr", "BUF0 WRITE 0 01\r+BTLDR", tarvoHostAdapter::bufferWrite, false},
        LineBreakCase{"Nul", QString("IO0 VALUE ") + QChar(u'\0'), tarvoHostAdapter::io0ValueSet,
                      false},
        LineBreakCase{"BridgeTextMayHoldLf", "hello\r\n", tarvoHostAdapter::uartBridgeData, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
