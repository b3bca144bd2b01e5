/*
 * Tests serialQueue, the bounded queue shared by the GUI side and the serial worker. It covers the
 * maxSize cap, head access, removeAll, retireHead with its wait-for-response flag, the text checks
 * add applies, whole-group adds, and replaceOrAdd for slider values. One threaded test blocks in
 * awaitReply and checks that each way of clearing the flag wakes it. Another runs a real
 * serialThread against the simulator while values are replaced and a third thread retires heads,
 * then checks the order of what the simulator received.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/SerialPort.h"
#include "protocol/serialQueue.h"
#include "protocol/serialThread.h"
#include "support/RecordingWindow.h"
#include "tools/vexo-sim/Simulator.h"

namespace {

using State = tarvoHostAdapter::tarvoSerialCommManagerState;

// An unsequenced command; the state defaults to modeQuery where it does not matter.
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

// Drains the queue head first, leaving it empty.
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

// The 65th add returns false. The queue keeps the first 64 in order, and the refused command
// appears nowhere.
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

// Peek and remove on an empty queue return null, and the wait flag stays set.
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

// removeAll(true) drops everything, and removeAll(false) drops only unsent commands, keeping a
// written head. Either way the wait flag ends up cleared.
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

// With nothing queued the retire test is never called and nothing is in flight.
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
  // What the keep-waiting test says of the retired head; none: no such test given.
  enum { none, no, yes } keepWaiting = none;
};

void PrintTo(const RetireCase& c, std::ostream* os) { *os << c.name; }

class serialQueueRetireTest : public ::testing::TestWithParam<RetireCase> {};

// retireHead consults the test only for a written head; a refused or unwritten head stays at the
// front. The head is reported in flight either way.
TEST_P(serialQueueRetireTest, RetiresOnlyAWrittenHeadThatTheTestAccepts) {
  const RetireCase& c = GetParam();
  serialQueue queue;
  fill(queue, {"A", "B"}, c.sent ? 1 : 0);
  queue.setWaitForResponse(c.sent);
  bool asked = false;
  std::function<bool(const serialCommand&)> keepWaiting;
  if (c.keepWaiting != RetireCase::none) {
    keepWaiting = [&](const serialCommand&) { return c.keepWaiting == RetireCase::yes; };
  }
  const auto take = queue.retireHead(
      [&](const serialCommand& head) {
        asked = true;
        EXPECT_EQ(head.cmd, "A");
        return c.answer;
      },
      keepWaiting);
  ASSERT_NE(take.inFlight, nullptr);
  EXPECT_EQ(take.inFlight->cmd, "A");  // the head is in flight whether retired or not
  EXPECT_EQ(asked, c.asked);
  EXPECT_EQ(take.retired, c.retired);
  EXPECT_EQ(queue.peek()->cmd, c.retired ? "B" : "A");
  // A retired head whose answer is still to be settled keeps the worker waiting until it is.
  const bool held = c.sent && (!c.retired || c.keepWaiting == RetireCase::yes);
  // Example: WrittenAcceptedHeldToSettle is written and retired with keepWaiting yes, so held is
  // true. WrittenRefusedHeld is held because the head stays, whatever keepWaiting says.
  EXPECT_EQ(queue.waitForResponse(), held);
  // With a short timeout, awaitReply returns whether the flag is still set when it gives up, so it
  // agrees with waitForResponse; once the flag is cleared it returns false.
  EXPECT_EQ(queue.awaitReply(std::chrono::milliseconds(1)), held);
  queue.setWaitForResponse(false);
  EXPECT_FALSE(queue.awaitReply(std::chrono::milliseconds(1)));
}

INSTANTIATE_TEST_SUITE_P(Cases, serialQueueRetireTest,
                         ::testing::Values(RetireCase{"WrittenAccepted", true, true, true, true},
                                           RetireCase{"WrittenRefused", true, false, true, false},
                                           RetireCase{"NotWrittenYet", false, true, false, false},
                                           RetireCase{"WrittenAcceptedHeldToSettle", true, true, true, true,
                                                      RetireCase::yes},
                                           RetireCase{"WrittenAcceptedNotHeld", true, true, true, true,
                                                      RetireCase::no},
                                           RetireCase{"WrittenRefusedHeld", true, false, true, false,
                                                      RetireCase::yes}),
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
  // add signals refusal by returning false and leaves the queue empty.
  EXPECT_EQ(queue.add(command(c.text, c.state)), c.queued);
  EXPECT_EQ(queue.size(), c.queued ? 1 : 0);
}

// LF, CR and NUL are refused in command text; only uartBridgeData text may hold line breaks, and
// it has no length cap. The command cap counts UTF-8 bytes. The prefix "BUF0 WRITE 0 " is 13
// bytes, so maxCommandBytes - 13 more bytes fit exactly and one more A is refused. U+00E9 takes
// two bytes in UTF-8, so maxCommandBytes/2 + 1 of them exceed the cap.
INSTANTIATE_TEST_SUITE_P(
    Cases, serialQueueLineBreakTest,
    ::testing::Values(
        LineBreakCase{"Plain", "I2C0 CLK ?", tarvoHostAdapter::i2cClockQuery, true},
        LineBreakCase{"Lf", "I2C0 SCAN\n+RESET", tarvoHostAdapter::i2cScanBus, false},
        LineBreakCase{"Cr", "BUF0 WRITE 0 01\r+BTLDR", tarvoHostAdapter::bufferWrite, false},
        LineBreakCase{"Nul", QString("IO0 VALUE ") + QChar(u'\0'), tarvoHostAdapter::io0ValueSet,
                      false},
        LineBreakCase{"BridgeTextMayHoldLf", "hello\r\n", tarvoHostAdapter::uartBridgeData, true},
        // A command line has a cap (in UTF-8 bytes); bridge text goes out in portions and has none.
        LineBreakCase{"LongestCommand", "BUF0 WRITE 0 " + QString(serialQueue::maxCommandBytes - 13, u'A'),
                      tarvoHostAdapter::bufferWrite, true},
        LineBreakCase{"CommandOneByteTooLong", "BUF0 WRITE 0 " + QString(serialQueue::maxCommandBytes - 12, u'A'),
                      tarvoHostAdapter::bufferWrite, false},
        LineBreakCase{"CommandTooLongInUtf8", QString(serialQueue::maxCommandBytes / 2 + 1, QChar(0x00E9)),
                      tarvoHostAdapter::bufferWrite, false},
        LineBreakCase{"LongBridgeText", QString(1 << 20, u'B'), tarvoHostAdapter::uartBridgeData, true}),
    [](const auto& info) { return std::string(info.param.name); });

// addGroup checks the whole group before adding any of it. With maxSize - 3 held, four commands
// are refused as full and three holding a line break as lineBreak, both leaving the size
// unchanged; three clean commands fill the queue exactly.
TEST(serialQueueTest, GroupIsQueuedWholeOrNotAtAll) {
  serialQueue queue;
  fill(queue, QStringList(serialQueue::maxSize - 3, "F"));
  const std::vector<std::shared_ptr<serialCommand>> four{command("A"), command("B"), command("C"), command("D")};
  EXPECT_EQ(queue.addGroup(four), serialQueue::refusal::full);
  EXPECT_EQ(queue.size(), serialQueue::maxSize - 3);
  EXPECT_EQ(queue.addGroup({command("A"), command("B\n"), command("C")}), serialQueue::refusal::lineBreak);
  EXPECT_EQ(queue.size(), serialQueue::maxSize - 3);
  EXPECT_EQ(queue.addGroup({command("A"), command("B"), command("C")}), serialQueue::refusal::none);
  EXPECT_EQ(texts(queue).mid(serialQueue::maxSize - 3), (QStringList{"A", "B", "C"}));
}

// Rows: what the queue holds (text, replaceable, sent), then a slider value of `state`.
struct ReplaceCase {
  const char* name;
  struct Entry {
    const char* text;
    State state;
    bool replaceable;
    bool sent;
  };
  std::vector<Entry> held;
  State state;
  QStringList expected;
};

void PrintTo(const ReplaceCase& c, std::ostream* os) { *os << c.name; }

class serialQueueReplaceTest : public ::testing::TestWithParam<ReplaceCase> {};

// replaceOrAdd looks back from the tail for an unsent, replaceable command of the same state and
// replaces it in place. It passes over replaceable entries of other states and stops at any
// non-replaceable one. A written entry is not replaced. With no match, the new command is
// appended.
TEST_P(serialQueueReplaceTest, ReplacesOnlyItsOwnUnsentCommandAtTheTail) {
  const ReplaceCase& c = GetParam();
  serialQueue queue;
  for (const auto& e : c.held) {
    auto cmd = command(e.text, e.state);
    cmd->replaceable = e.replaceable;
    cmd->sent = e.sent;
    ASSERT_TRUE(queue.add(cmd));
  }
  EXPECT_EQ(queue.replaceOrAdd(command("new", c.state)), serialQueue::refusal::none);
  EXPECT_EQ(texts(queue), c.expected);
}

constexpr State kLed = tarvoHostAdapter::ledSet;
constexpr State kValue1 = tarvoHostAdapter::io1ValueSet;
constexpr State kFreq1 = tarvoHostAdapter::io1PwmFreqSet;

INSTANTIATE_TEST_SUITE_P(
    Cases, serialQueueReplaceTest,
    ::testing::Values(
        ReplaceCase{"EmptyQueueAppends", {}, kLed, {"new"}},
        ReplaceCase{"OwnUnsentIsReplaced", {{"old", kLed, true, false}}, kLed, {"new"}},
        ReplaceCase{"WrittenHeadIsKept", {{"old", kLed, true, true}}, kLed, {"old", "new"}},
        ReplaceCase{"ButtonPressIsKept", {{"HIGH", kValue1, false, false}}, kValue1, {"HIGH", "new"}},
        ReplaceCase{"OtherKindAppends", {{"led", kLed, true, false}}, kValue1, {"led", "new"}},
        ReplaceCase{"ReachesPastOtherSliderSettings",
                    {{"old", kValue1, true, false}, {"freq", kFreq1, true, false}, {"led", kLed, true, false}},
                    kValue1, {"new", "freq", "led"}},
        ReplaceCase{"NeverOvertakesAPress",
                    {{"old", kValue1, true, false}, {"MODE", tarvoHostAdapter::io1ModeSet, false, false}},
                    kValue1, {"old", "MODE", "new"}},
        ReplaceCase{"NewestOfTwoIsReplaced",
                    {{"first", kLed, true, false}, {"press", kLed, false, false}, {"second", kLed, true, false}},
                    kLed, {"first", "press", "new"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The refusals match add's: a line break on an empty queue, then full at maxSize, with the size
// left unchanged.
TEST(serialQueueTest, ReplaceRefusesWhatAddRefuses) {
  serialQueue queue;
  EXPECT_EQ(queue.replaceOrAdd(command("+LED 1 2 3\n+RESET", kLed)), serialQueue::refusal::lineBreak);
  fill(queue, QStringList(serialQueue::maxSize, "F"));
  EXPECT_EQ(queue.replaceOrAdd(command("+LED 1 2 3", kLed)), serialQueue::refusal::full);
  EXPECT_EQ(queue.size(), serialQueue::maxSize);
}

// The worker's wait for a reply ends as soon as the flag is cleared, by whichever way.
TEST(serialQueueTest, AwaitReplyEndsWhenTheFlagIsCleared) {
  const struct {
    const char* name;
    std::function<void(serialQueue&)> clear;
  } cases[] = {
      {"retired", [](serialQueue& q) { q.retireHead([](const serialCommand&) { return true; }); }},
      {"emptied", [](serialQueue& q) { q.removeAll(true); }},
      {"flag cleared", [](serialQueue& q) { q.setWaitForResponse(false); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    serialQueue queue;
    fill(queue, {"A"}, 1);
    queue.setWaitForResponse(true);
    EXPECT_TRUE(queue.awaitReply(std::chrono::milliseconds(1)));  // times out while awaited
    // waiting is set just before awaitReply, so the flag may be cleared before the worker blocks;
    // awaitReply must then return false at once.
    std::atomic<bool> waiting{false};
    std::chrono::steady_clock::duration waited{};
    bool stillAwaited = true;
    std::thread worker([&] {
      const auto start = std::chrono::steady_clock::now();
      waiting = true;
      stillAwaited = queue.awaitReply(std::chrono::seconds(60));
      waited = std::chrono::steady_clock::now() - start;
    });
    while (!waiting) std::this_thread::yield();
    // Clears the flag by the case's way: retiring the written head, emptying the queue, or setting
    // it directly.
    c.clear(queue);
    worker.join();
    EXPECT_FALSE(stillAwaited);
    EXPECT_LT(waited, std::chrono::seconds(30));  // woken, not timed out
  }
}

// The GUI thread replaces slider values while the worker writes and another thread retires:
// every value reaches the adapter in order or is replaced by a newer one, and the last one
// always arrives. Also run under ThreadSanitizer.
TEST(serialQueueConcurrencyTest, SliderValuesReplacedWhileTheWorkerWrites) {
  sim::Simulator sim;
  SerialPort port;
  port.bind(sim.portEntry());
  ASSERT_TRUE(port.open());
  RecordingWindow window;
  auto adapter = std::make_shared<tarvoHostAdapter>("ttyACM90", "1.0");
  adapter->setUSBSerial(&port);
  // The worker is handed this holder, not the adapter itself; here it holds the adapter bound to
  // the simulated port.
  auto inUse = std::make_shared<adapterInUse>();
  inUse->set(adapter);
  std::atomic<bool> exitFlag{false};
  std::atomic<bool> done{false};
  // Retires whatever head is present every 300 microseconds, so the worker is not held waiting on
  // a written head for long.
  std::thread retirer([&] {
    while (!done) {
      window.queue->retireHead([](const serialCommand&) { return true; });
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
  });
  {
    serialThread worker(window.queue, inUse, exitFlag);
    worker.start();
    constexpr int kValues = 2000;
    // A 1 ms pause after every 50 values lets writes happen between bursts, while values inside a
    // burst can be replaced before they are written.
    for (int i = 1; i <= kValues; ++i) {
      ASSERT_EQ(window.queue->replaceOrAdd(command(QString("+LED %1 0 0").arg(i), kLed)), serialQueue::refusal::none);
      if (i % 50 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const QByteArray last = QString("+LED %1 0 0").arg(kValues).toUtf8();
    // Replacing may drop intermediate values, but the newest must always reach the simulator.
    EXPECT_TRUE(sim.waitForReceivedContaining(last + "\n", 10000));
    done = true;
    retirer.join();
    worker.stop();
  }
  int previous = 0;
  const QList<sim::ReceivedCommand> commands = sim.commands();
  ASSERT_FALSE(commands.isEmpty());
  // Each received line must read "+LED n 0 0" with n strictly increasing. An n that is equal to or
  // smaller than the one before means a stale value was written after a newer one.
  for (const sim::ReceivedCommand& c : commands) {
    const QList<QByteArray> words = c.text.split(' ');
    ASSERT_EQ(words.size(), 4) << c.text.toStdString();
    const int value = words[1].toInt();
    EXPECT_GT(value, previous) << "a stale value went out after a newer one";
    previous = value;
  }
  EXPECT_EQ(previous, 2000);
  // Fewer than 2000 lines shows that at least one value was replaced before it was written.
  EXPECT_LT(commands.size(), 2000) << "no value was ever replaced";
}

}  // namespace
