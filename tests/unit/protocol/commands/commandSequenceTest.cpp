/*
 * Tests the step-by-step command sequences against the protocol fixture's queue and recording
 * window: a plain commandSequence, the four-query versionSequence and the five-step
 * writeBytesI2CSequence. Most tests install the sequence as adapter->activeSequence, call
 * beginSequence, and then play the adapter's side through answer(). answer() marks the queue head
 * as written and feeds a reply batch, after which the test checks what the sequence queued next.
 * Results are read back from queued(), the adapter's stored values, the window's recorded calls
 * and I2C log, and the services' message list. The last two tests use a full queue or a payload
 * with a line break, so that a step is refused, and check that the sequence then ends and
 * activeSequence is cleared.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <functional>
#include <optional>

#include "protocol/commandSequence.h"
#include "protocol/versionSequence.h"
#include "protocol/writeBytesI2CSequence.h"
#include "unit/protocol/routing/protocolFixture.h"

namespace {

using State = tarvoHostAdapter::tarvoSerialCommManagerState;

// Combines gtest's fixture with protocolFixture, so every test starts with its own adapter, queue,
// window and port; the parameterized suites below derive from it to reuse answer().
class commandSequenceTest : public ::testing::Test, protected protocolFixture {
 protected:
  // Answers the command in flight as the worker and the reply assembly would: written, then the batch.
  void answer(const QString& batch) {
    // ASSERT in a void helper returns only from answer itself; without the check, a reply with
    // nothing in flight would dereference a null head.
    ASSERT_NE(queue().peek(), nullptr) << "nothing in flight for " << batch.toStdString();
    // The head is marked written before the reply is fed, which is the order in which the worker
    // and the reply assembly would see them.
    queue().peek()->sent = true;
    receive(batch);
  }
};

// Each sendNextCommand queues the next unsent command and returns its index, so two commands give
// 0, then 1, then -1 once the index runs past the last one.
TEST_F(commandSequenceTest, QueuesOneCommandAtATimeAndEndsPastTheLast) {
  commandSequence sequence(QStringLiteral("test"));
  sequence.addCommand(std::make_shared<serialCommand>(QStringLiteral("A"), tarvoHostAdapter::bufferClear, false));
  sequence.addCommand(std::make_shared<serialCommand>(QStringLiteral("B"), tarvoHostAdapter::i2cEnd, false));
  EXPECT_TRUE(sequence.isComplete());  // built, not begun
  EXPECT_EQ(queue().size(), 0);

  // Only A goes out; B waits until it is asked for. The queued entry carries the sequence flag,
  // and its text after the bar follows the state it was built with.
  EXPECT_EQ(sequence.sendNextCommand(), 0);
  EXPECT_EQ(queued(), QStringList{"A|44"});
  EXPECT_TRUE(queue().peek()->sequence);
  // The sequence's state follows the command just queued, bufferClear for A; its sent flag is set
  // and its processed flag is still clear.
  EXPECT_EQ(sequence.state, tarvoHostAdapter::bufferClear);
  EXPECT_EQ(sequence.getFlagSent(0), 1);
  EXPECT_EQ(sequence.getFlagSent(1), 0);
  EXPECT_EQ(sequence.getFlagProcessed(0), 0);
  EXPECT_FALSE(sequence.isComplete());

  EXPECT_EQ(sequence.sendNextCommand(), 1);
  EXPECT_EQ(queued(), (QStringList{"A|44", "B|42"}));
  // Past the last index, the sequence returns -1, goes back to idle and counts as complete again.
  // Both queued commands stay in the queue, because ending the sequence does not withdraw them.
  EXPECT_EQ(sequence.sendNextCommand(), -1);
  EXPECT_TRUE(sequence.isComplete());
  EXPECT_EQ(sequence.state, tarvoHostAdapter::idle);
  EXPECT_EQ(sequence.getFlagSent(0), 0);  // flags went with the commands
  EXPECT_EQ(sequence.sendNextCommand(), -1);  // an ended sequence stays ended
  EXPECT_EQ(queue().size(), 2);
  // No command was refused or repeated, so no message was shown.
  EXPECT_TRUE(window.services.messages.isEmpty());
}

// A command already flagged as sent is skipped with a message rather than queued again.
TEST_F(commandSequenceTest, CommandMarkedSentIsNotQueuedTwice) {
  commandSequence sequence(QStringLiteral("test"));
  sequence.addCommand(std::make_shared<serialCommand>(QStringLiteral("A"), tarvoHostAdapter::bufferClear, false));
  sequence.addCommand(std::make_shared<serialCommand>(QStringLiteral("B"), tarvoHostAdapter::i2cEnd, false));
  sequence.setFlagSent(0);
  sequence.setFlagProcessed(0);
  EXPECT_EQ(sequence.getFlagProcessed(0), 1);
  // Index 0 is still returned although nothing was queued, so the sequence moves on to B; the
  // message names the command text.
  EXPECT_EQ(sequence.sendNextCommand(), 0);
  EXPECT_EQ(window.services.messages, QStringList{"command already sent: A"});
  EXPECT_EQ(queue().size(), 0);
  EXPECT_EQ(sequence.sendNextCommand(), 1);
  EXPECT_EQ(queued(), QStringList{"B|42"});
  // Flags of indexes the sequence does not have read as clear and cannot be set.
  sequence.setFlagSent(7);
  EXPECT_EQ(sequence.getFlagSent(7), 0);
  EXPECT_EQ(sequence.getFlagSent(-1), 0);
}

// One parameter row: four reply batches, one for each version query, and the firmware, hardware,
// command version and mode texts the adapter should store.
struct VersionCase {
  const char* name;
  const char* replies[4];
  const char* fw;
  const char* hw;
  const char* cmd;
  const char* mode;
};

// gtest prints each case by its name instead of by its raw pointers.
void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.name; }

// In the Answered row, "-FWVER 1.0.3" is stored as " 1.0.3" with its leading blank kept, and
// "-MODE 0 I2C" is stored as "I2C". In the Refused row, "-NG" is stored whole for firmware and
// hardware, as "0" for the command version and as an empty mode.
const VersionCase kVersionCases[] = {
    {"Answered", {"-FWVER 1.0.3", "-HWVER 1.0", "-CMDVER 1.1", "-MODE 0 I2C"}, " 1.0.3", " 1.0", " 1.1", "I2C"},
    {"Refused", {"-NG", "-NG", "-NG", "-NG"}, "-NG", "-NG", "0", ""},
    {"RefusedInLowerCase", {"-ng", "-ng", "-ng", "-ng"}, "-ng", "-ng", "0", ""},
    {"NoBlankPassesTheWholeReply", {"-FWVER", "1.0", "-CMDVER 2.0 beta", "-MODE 0 IO"}, "-FWVER", "1.0", " 2.0 beta", "IO"},
    {"ModeReplyWithASecondLine", {"-FWVER 1.0.3", "-HWVER 1.0", "-CMDVER 1.1", "-MODE 0 SPI\r\n-OK\r\n"}, " 1.0.3", " 1.0", " 1.1", "SPI\r\n-OK\r\n"},
};

// Runs the fixture's helpers over each kVersionCases row.
class versionSequenceTest : public commandSequenceTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(versionSequenceTest, AsksOneAfterAnotherAndShowsTheResultOnce) {
  const VersionCase& c = GetParam();
  // The queue text expected at each of the four steps, in the order the versionSequence issues
  // them.
  const QStringList commands = {"+FWVER|0", "+HWVER|1", "+CMDVER|2", "+MODE 0 ?|3"};
  auto sequence = std::make_shared<versionSequence>();
  // The adapter holds the sequence before it begins; the checks after the loop expect the adapter
  // to have dropped it once the fourth reply is in.
  adapter->activeSequence = sequence;
  sequence->beginSequence();

  // Records operationMode at the moment the window is asked to update its tabs, which proves the
  // mode was stored before that call.
  std::optional<QString> storedDuringTabs;
  window.onCall = [&](const RecordingWindow::Call& call) {
    if (call.name == "updateTabsBasedOnMode") storedDuringTabs = adapter->operationMode;
  };
  // Each reply releases the next query, so exactly one command is queued at every step, and the
  // firmware callback has not fired before the last reply.
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(c.replies[i]);
    ASSERT_EQ(queued(), QStringList{commands[i]});  // each only after the previous reply
    EXPECT_TRUE(queue().peek()->sequence);
    EXPECT_TRUE(window.callsNamed("updateDeviceFirmware").isEmpty());
    answer(c.replies[i]);
  }
  // The hook is removed before the checks, so later window calls cannot change storedDuringTabs.
  window.onCall = nullptr;

  const QString mode = QString::fromLatin1(c.mode);
  // After the fourth reply nothing is left queued, and the adapter no longer refers to the
  // sequence.
  EXPECT_EQ(queue().size(), 0);
  EXPECT_EQ(adapter->activeSequence, nullptr);
  EXPECT_EQ(adapter->getFWVersion(), c.fw);
  EXPECT_EQ(adapter->getHWVersion(), c.hw);
  EXPECT_EQ(adapter->getCMDVersion(), c.cmd);
  EXPECT_EQ(adapter->operationMode, mode);
  EXPECT_EQ(storedDuringTabs, mode);  // stored before the tabs are updated
  // The window sees one fixed order, each call once: the tabs, the three version texts, the mode
  // footer and finally updateDeviceFirmware(true).
  EXPECT_EQ(window.callTexts(), (QStringList{
                                    "updateTabsBasedOnMode(" + mode + ")",
                                    QString("setFWVersionText(%1)").arg(c.fw),
                                    QString("setHWVersionText(%1)").arg(c.hw),
                                    QString("setCMDVersionText(%1)").arg(c.cmd),
                                    "setModeFooterText(Mode: " + mode + ")",
                                    "updateDeviceFirmware(true)",
                                }));
}

// Each instantiation is named after its row's name field, so a failure names the case.
INSTANTIATE_TEST_SUITE_P(Cases, versionSequenceTest, ::testing::ValuesIn(kVersionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A command queued in the middle of the sequence keeps its own state. Its "-OK" is handled as that
// command's reply, and the sequence goes on only with its own answers.
TEST_F(commandSequenceTest, OtherRepliesBetweenSequenceStepsGoByTheirState) {
  auto sequence = std::make_shared<versionSequence>();
  adapter->activeSequence = sequence;
  sequence->beginSequence();
  // The user changes the mode while "+FWVER" waits: its reply must not feed the sequence.
  answer("-FWVER 1.0.3");
  // The FWVER reply has already released "+HWVER", so the mode change lands behind it in the
  // queue.
  adapter->setOperationMode("SPI");
  ASSERT_EQ(queued(), (QStringList{"+HWVER|1", "+MODE 0 SPI|4"}));
  answer("-HWVER 1.0");
  answer("-OK");  // to the mode change: its follow-up query is queued behind the sequence's next
  EXPECT_EQ(queued(), (QStringList{"+CMDVER|2", "+MODE 0 ?|3"}));
  // The HWVER reply still reached the sequence: the version was stored and the sequence stays
  // active, waiting for CMDVER.
  EXPECT_EQ(adapter->getHWVersion(), " 1.0");
  EXPECT_EQ(adapter->activeSequence, sequence);
}

// One write scenario: whether the end step uses a repeated start, which address form the window
// shows when the last reply comes, the five step replies and the address expected in the log row.
struct WriteCase {
  const char* name;
  bool repeatedStart;
  bool sevenBitAtEnd;
  const char* replies[5];
  const char* addressCell;  // nullptr: no row, the write is reported failed
  const char* target = "0x42";  // targetDeviceAddress, the 8-bit form of the 7-bit 0x21
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

// The target is stored as given in the start command. The log row shows the 7-bit form when
// sevenBitAtEnd is set: 0x42 shifted right by one gives 0x21, and 0xF4 gives 0x7A.
const WriteCase kWriteCases[] = {
    {"SevenBitAtTheEnd", false, true, {"-OK", "-OK", "-OK", "-OK", "-OK"}, "0x21"},
    {"EightBitAtTheEnd", true, false, {"-OK", "-OK", "-OK", "-OK", "-OK"}, "0x42"},
    {"LowerCaseAcknowledgements", false, true, {"-ok", "-ok", "-ok", "-ok", "-ok"}, "0x21"},
    {"UnexpectedTextStillAdvances", false, true, {"-OK", "?", "-OK", "-OK", "-OK"}, "0x21"},
    // The address cell takes the same upper-case hexadecimal digits as the start command.
    {"HexLettersInUpperCase", false, true, {"-OK", "-OK", "-OK", "-OK", "-OK"}, "0x7A", "0xF4"},
    // A refused step: every step is still sent, but nothing claims the bytes were written.
    {"RefusedStart", false, true, {"-OK", "-OK", "-NG", "-OK", "-OK"}, nullptr},
    {"AllRefused", true, true, {"-NG", "-NG", "-NG", "-NG", "-ng"}, nullptr},
};

class writeBytesI2CSequenceTest : public commandSequenceTest, public ::testing::WithParamInterface<WriteCase> {};

// Runs all five steps. A log row is added and selected only when no step was refused; otherwise
// the panel is told that zero bytes were sent.
TEST_P(writeBytesI2CSequenceTest, SendsFiveStepsThenLogsTheWrite) {
  const WriteCase& c = GetParam();
  // A row is placed in the log first, so a new row must land at index 1 and be selected there.
  window.i2cLog = {{"t", "0x10", "R", "1", " 00"}};
  auto sequence = std::make_shared<writeBytesI2CSequence>(QStringLiteral("writeBytesI2C"));
  sequence->targetDeviceAddress = QString::fromLatin1(c.target);
  sequence->payloadBytesString = QStringLiteral("01 02 03");
  // The count is set apart from the text; the I2C write step carries it, as in "I2C0 WRITE BUF0
  // 3".
  sequence->payloadBytesCount = 3;
  sequence->addWriteCommands(c.repeatedStart);
  adapter->activeSequence = sequence;
  sequence->beginSequence();

  // The end step gains " R" only for a repeated start.
  const QStringList commands = {"BUF0 CLEAR|44", "BUF0 WRITE 0 01 02 03|45",
                                QString("I2C0 START %1|40").arg(c.target),
                                "I2C0 WRITE BUF0 3|41",
                                c.repeatedStart ? "I2C0 END R|42" : "I2C0 END|42"};
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(queued(), QStringList{commands[i]});
    if (i == 4) window.address7bit = c.sevenBitAtEnd;  // the form chosen when the last reply comes
    answer(c.replies[i]);
  }
  EXPECT_EQ(queue().size(), 0);
  EXPECT_EQ(adapter->activeSequence, nullptr);

  // Refused rows: the log keeps only its first row and the panel reports zero transmitted bytes.
  if (c.addressCell == nullptr) {
    EXPECT_EQ(window.i2cLog.size(), 1);
    EXPECT_EQ(window.callTexts(), QStringList{"updateI2CPanel(TXDBytes, 0)"});
    return;
  }
  ASSERT_EQ(window.i2cLog.size(), 2);
  const QStringList row = window.i2cLog.last();
  // Column 0 is the timestamp and is checked separately; the rest are the address, direction W,
  // count 3 and the payload as typed.
  EXPECT_EQ(row.mid(1), (QStringList{c.addressCell, "W", "3", "01 02 03"}));
  // The timestamp must parse in the millisecond format, and the raw text is printed if it does
  // not.
  EXPECT_TRUE(QDateTime::fromString(row.first(), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).isValid()) << row.first().toStdString();
  EXPECT_EQ(window.i2cSelectedRow, 1);
  EXPECT_TRUE(window.callsNamed("updateI2CPanel").isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, writeBytesI2CSequenceTest, ::testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A step the queue refuses gets no reply, so the sequence must end there instead of stalling with
// activeSequence set; the user is told, and a write logs no row.
TEST_F(commandSequenceTest, RefusedFirstStepEndsTheSequence) {
  // Fills the queue to its limit with filler, so the first step of each sequence below is refused.
  for (int i = 0; i < serialQueue::maxSize; ++i)
    ASSERT_TRUE(queue().add(std::make_shared<serialCommand>(QStringLiteral("F"), tarvoHostAdapter::idle, false)));
  // Each case builds its own sequence and lists what a refused first step should show: the write
  // reports a zero-byte transmit with no message, and the version query shows the queue-full
  // refusal text.
  const struct {
    const char* name;
    std::function<std::shared_ptr<commandSequence>()> make;
    QStringList panelCalls;
    QStringList messages;
  } cases[] = {
      {"write",
       [] {
         auto s = std::make_shared<writeBytesI2CSequence>(QStringLiteral("writeBytesI2C"));
         s->setParams(QStringLiteral("0x42"), QStringLiteral("01"), 1);
         s->addWriteCommands(false);
         return s;
       },
       {"updateI2CPanel(TXDBytes, 0)"},
       {}},
      {"version", [] { return std::make_shared<versionSequence>(); }, {},
       {serialQueue::refusalText(serialQueue::refusal::full)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    window.clearCalls();
    window.services.messages.clear();
    // The weak pointer outlives the block; once the block's shared_ptr is gone it expires only if
    // the adapter has also let go of the sequence.
    std::weak_ptr<commandSequence> weak;
    {
      auto sequence = c.make();
      weak = sequence;
      adapter->activeSequence = sequence;
      sequence->beginSequence();
      // beginSequence has already ended the sequence, so it is complete and a further send returns
      // -1.
      EXPECT_TRUE(sequence->isComplete());
      EXPECT_EQ(sequence->sendNextCommand(), -1);
    }
    EXPECT_EQ(adapter->activeSequence, nullptr);
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(window.callsNamed("updateI2CPanel"), c.panelCalls);
    EXPECT_TRUE(window.callsNamed("updateDeviceFirmware").isEmpty());
    EXPECT_EQ(window.services.messages, c.messages);
    // The filler is untouched and nothing was added after it.
    EXPECT_EQ(queue().size(), serialQueue::maxSize);
    EXPECT_TRUE(window.i2cLog.isEmpty());
  }
}

// The clear step is accepted; the buffer step that follows it carries a line break and is refused
// when the clear's reply asks for it.
TEST_F(commandSequenceTest, RefusedLaterStepOfAWriteEndsItWithTheFailureAndNoRow) {
  auto sequence = std::make_shared<writeBytesI2CSequence>(QStringLiteral("writeBytesI2C"));
  // A payload with a line break: its buffer command is refused once the clear has been answered.
  sequence->setParams(QStringLiteral("0x42"), QStringLiteral("01\n+RESET"), 2);
  sequence->addWriteCommands(false);
  adapter->activeSequence = sequence;
  sequence->beginSequence();
  ASSERT_EQ(queued(), QStringList{"BUF0 CLEAR|44"});

  // The clear's reply makes the sequence try the buffer step. That step's refusal empties the
  // queue, releases the sequence, marks it complete and reports a zero-byte transmit.
  answer(QStringLiteral("-OK"));
  EXPECT_EQ(queue().size(), 0);
  EXPECT_EQ(adapter->activeSequence, nullptr);
  EXPECT_TRUE(sequence->isComplete());
  EXPECT_EQ(window.callTexts(), QStringList{"updateI2CPanel(TXDBytes, 0)"});
  EXPECT_TRUE(window.i2cLog.isEmpty());
  // Nothing more goes out for it, whatever arrives later.
  receive(QStringLiteral("-OK"));
  EXPECT_EQ(queue().size(), 0);
  EXPECT_EQ(window.callTexts(), QStringList{"updateI2CPanel(TXDBytes, 0)"});
}

}  // namespace
