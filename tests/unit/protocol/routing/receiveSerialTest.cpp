/*
 * Tests how receiveSerial routes a batch to at most one consumer: the active sequence, the UART
 * bridge panel, or the arm for the head's state, which updates the window. It also checks whether
 * the queue head is retired or kept. Parameterised tables vary the state, sent flag, sequence
 * flag, running sequence, bridge and empty queue, and cover the separate traffic text used for
 * bridge display. The remaining tests follow whole-bus scan replies split across batches, the
 * follow-up commands some answers queue, and reentrancy: an arm's window call that nests another
 * receive, drops the adapter, or replaces the active sequence. The RecordingWindow logs every call
 * by name, so tests assert exactly which calls were made.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "platform/DelayedCall.h"
#include "protocol/commandSequence.h"
#include "protocol/versionSequence.h"
#include "support/wireFixture.h"
#include "unit/protocol/routing/protocolFixture.h"

namespace {

using State = tarvoHostAdapter::tarvoSerialCommManagerState;

// A sequence that only records what it is handed.
class recordingSequence : public commandSequence {
 public:
  // Starts in modeQuery rather than idle; completingSequence below sets idle to mark itself done.
  recordingSequence() : commandSequence(QStringLiteral("recording")) { state = tarvoHostAdapter::modeQuery; }
  // Only records the batch: it queues nothing and leaves its state alone.
  void handleResponse(const QString& response) override { responses << response; }
  QStringList responses;
};

class receiveSerialTest : public ::testing::Test, protected protocolFixture {};

// One routing case: the inputs, then which consumer must see the batch and whether the head must
// leave the queue.
struct RouteCase {
  const char* name;
  State state;
  bool sent;
  bool sequenceFlag;
  bool sequenceRuns;
  bool bridgeOpen;
  // With queueEmpty set nothing is queued, so sent and sequenceFlag have no effect.
  bool queueEmpty;
  const char* batch;
  // Expected
  const char* to;  // "sequence", "bridge", "arm", "nobody"
  bool retired;
};

// Names the case in gtest output instead of printing the struct's bytes.
void PrintTo(const RouteCase& c, std::ostream* os) { *os << c.name; }

// Read together, the rows say this. A batch reaches the sequence only when the head is written,
// flagged as a sequence command and a sequence runs. With the bridge open, an unwritten head or an
// empty queue makes the batch bridge traffic. An empty queue with the bridge closed reaches
// nobody. A closed bridge with an unwritten head still reaches the arm but keeps the head.
const RouteCase kRouteCases[] = {
    {"ReplyOfOtherCommandWhileSequenceRunsGoesByState", tarvoHostAdapter::modeQuery, true, false, true, false, false, "-MODE 0 I2C", "arm", true},
    {"ReplyOfSequenceCommandGoesToSequence", tarvoHostAdapter::modeQuery, true, true, true, false, false, "-MODE 0 I2C", "sequence", true},
    {"SequenceCommandWithoutSequenceGoesByState", tarvoHostAdapter::modeQuery, true, true, false, false, false, "-MODE 0 I2C", "arm", true},
    {"BridgeOpenQueueEmptyIsBridgeTraffic", tarvoHostAdapter::modeQuery, true, false, false, true, true, "hello\\n", "bridge", false},
    {"BridgeClosedQueueEmptyIsIgnored", tarvoHostAdapter::modeQuery, true, false, false, false, true, "-MODE 0 I2C", "nobody", false},
    {"BridgeClosedQueueEmptyIsIgnoredWhileSequenceRuns", tarvoHostAdapter::modeQuery, true, false, true, false, true, "-MODE 0 I2C", "nobody", false},
    {"BridgeOpenWithCommandInFlightGoesToItsArm", tarvoHostAdapter::modeQuery, true, false, false, true, false, "-MODE 0 I2C", "arm", true},
    // Text arriving before the head was written cannot answer it: with the bridge open it is
    // bridge traffic, and the head stays queued to be written later.
    {"BridgeOpenUnwrittenHeadIsBridgeTraffic", tarvoHostAdapter::modeQuery, false, false, false, true, false, "-MODE 0 I2C", "bridge", false},
    {"BridgeOpenUnwrittenSequenceHeadIsBridgeTraffic", tarvoHostAdapter::modeQuery, false, true, true, true, false, "-MODE 0 I2C", "bridge", false},
    {"BridgeClosedUnwrittenHeadGoesByStateAndStays", tarvoHostAdapter::modeQuery, false, false, false, false, false, "-MODE 0 I2C", "arm", false},
    {"EmptyBatchRetiresAndReachesNobody", tarvoHostAdapter::i2cClockQuery, true, false, false, false, false, "", "nobody", true},
    {"EmptyBatchForSequenceCommandReachesNobody", tarvoHostAdapter::modeQuery, true, true, true, false, false, "", "nobody", true},
    {"StateWithoutArmOnlyRetires", tarvoHostAdapter::io0ValueSet, true, false, false, false, false, "-OK", "nobody", true},
};

class receiveSerialRouteTest : public receiveSerialTest, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(receiveSerialRouteTest, RoutesTheBatchToExactlyOneConsumer) {
  const RouteCase& c = GetParam();
  // A recordingSequence is always made, so cases where none runs can check that it received
  // nothing.
  auto sequence = std::make_shared<recordingSequence>();
  if (c.sequenceRuns) adapter->activeSequence = sequence;
  adapter->uart0BridgeOpen = c.bridgeOpen;
  std::shared_ptr<serialCommand> head;
  if (!c.queueEmpty) head = inFlight(c.state, c.sent, c.sequenceFlag, QStringLiteral("HEAD"));
  // A second entry shows that only the head left: behind is at the front exactly when the head was
  // retired.
  auto behind = std::make_shared<serialCommand>(QStringLiteral("BEHIND"), tarvoHostAdapter::spiModeQuery, false);
  if (!c.queueEmpty) queue().add(behind);
  // A long delay keeps the time-out pending when receive runs, so the check below shows receive
  // cancelled it and did not let it fire.
  adapter->writeTimeoutCall().schedule(60000);  // armed by the worker's last write

  receive(c.batch);

  // Whatever the route, a batch first cancels the pending write time-out.
  EXPECT_FALSE(adapter->writeTimeoutCall().pending());

  const QStringList bridge = window.callsNamed("updateUARTPanel");
  const QStringList tabs = window.callsNamed("updateTabsBasedOnMode");
  const QString to = QString::fromLatin1(c.to);
  EXPECT_EQ(sequence->responses.size(), to == "sequence" ? 1 : 0);
  if (to == "sequence") {
    EXPECT_EQ(sequence->responses.first(), c.batch);
  }
  // The bridge panel receives the batch text unchanged, tagged RXDATA.
  EXPECT_EQ(bridge, to == "bridge" ? QStringList{QString("updateUARTPanel(RXDATA, 1, %1)").arg(c.batch)} : QStringList{});
  // Every arm row is modeQuery, whose arm calls updateTabsBasedOnMode once.
  EXPECT_EQ(tabs.size(), to == "arm" ? 1 : 0);
  if (to == "nobody") {
    // Nobody means no effect at all: the window recorded no call of any kind.
    EXPECT_TRUE(window.calls.isEmpty()) << window.callTexts().join("; ").toStdString();
  }

  if (!c.queueEmpty) {
    EXPECT_EQ(queue().peek() != head, c.retired);
    if (c.retired) {
      EXPECT_FALSE(queue().waitForResponse());
    }
    // The batch does not mark an unwritten head as sent, so it is still to be written.
    if (!c.sent) {
      EXPECT_FALSE(head->sent);
    }
    EXPECT_EQ(queue().peek() == behind, c.retired);
  } else {
    EXPECT_EQ(queue().size(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, receiveSerialRouteTest, ::testing::ValuesIn(kRouteCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Bridge traffic is shown with every line ending it arrived with, not in the reply form, which
// joins its first two lines; line endings alone answer no command.
struct TrafficCase {
  const char* name;
  bool bridgeOpen;
  const char* head;  // "none", "unwritten", "written"
  const char* batch;
  // traffic is the raw received text, passed as receiveSerial's third argument; batch is the
  // joined reply form.
  const char* traffic;
  const char* shown;  // nullptr: nothing reaches the view
};

// In the first row the batch "onetwo\r\n" has lost the line ending between its lines while the
// traffic keeps both, and the bridge shows the traffic. The empty-batch rows show line endings
// alone: they reach the view as traffic unless a written command is in flight, and reach nothing
// with the bridge closed.
const TrafficCase kTrafficCases[] = {
    {"TrafficKeepsTheLineEndingAfterItsFirstLine", true, "none", "onetwo\r\n", "one\r\ntwo\r\n", "one\r\ntwo\r\n"},
    {"LineEndingsAloneAreTraffic", true, "none", "", "\r\n", "\r\n"},
    {"LineEndingsAloneBeforeAnUnwrittenHeadAreTraffic", true, "unwritten", "", "\r\n\r\n", "\r\n\r\n"},
    {"LineEndingsAloneAnswerNoWrittenCommand", true, "written", "", "\r\n", nullptr},
    {"LineEndingsAloneWithTheBridgeClosedDoNothing", false, "written", "", "\r\n", nullptr},
};

void PrintTo(const TrafficCase& c, std::ostream* os) { *os << c.name; }

class receiveSerialTrafficTest : public receiveSerialTest, public ::testing::WithParamInterface<TrafficCase> {};

TEST_P(receiveSerialTrafficTest, ShowsTrafficAsReceivedAndLeavesTheCommandInFlight) {
  const TrafficCase& c = GetParam();
  adapter->uart0BridgeOpen = c.bridgeOpen;
  const QString head = QString::fromLatin1(c.head);
  std::shared_ptr<serialCommand> command;
  // With sent false, inFlight queues the head without setting waitForResponse, which is why the
  // flag check below matches whether it was written.
  if (head != "none") command = inFlight(tarvoHostAdapter::modeQuery, head == "written");
  adapter->receiveSerial(QString::fromLatin1(c.batch), window, QString::fromLatin1(c.traffic));
  EXPECT_EQ(window.callTexts(), c.shown ? QStringList{QString("updateUARTPanel(RXDATA, 1, %1)").arg(c.shown)} : QStringList{});
  if (command) {
    // In every row the head stays at the front and the wait flag is untouched.
    EXPECT_EQ(queue().peek(), command);
    EXPECT_EQ(queue().waitForResponse(), head == "written");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, receiveSerialTrafficTest, ::testing::ValuesIn(kTrafficCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each partial batch leaves the scan at the head and the worker waiting, so behind is never
// written; only the batch holding SCAN OK retires the scan.
TEST_F(receiveSerialTest, WholeBusScanStaysAtTheHeadUntilTheBatchThatEndsIt) {
  auto scan = inFlight(tarvoHostAdapter::i2cScanBus, true, false, QStringLiteral("I2C0 SCAN"));
  auto behind = std::make_shared<serialCommand>(QStringLiteral("I2C0 CLK ?"), tarvoHostAdapter::i2cClockQuery, false);
  queue().add(behind);

  // One line with no line ending, then two complete lines; neither batch is -NG or holds the SCAN
  // OK marker.
  const QString partial[] = {QStringLiteral("-I2C0 SCAN 0xA0 OK"), QStringLiteral("-I2C0 SCAN 0xA2 NG\r\n-I2C0 SCAN 0xA4 OK\r\n")};
  for (const QString& batch : partial) {
    receive(batch);
    EXPECT_EQ(queue().peek(), scan) << batch.toStdString();
    EXPECT_TRUE(queue().waitForResponse());
    EXPECT_FALSE(behind->sent);
  }
  receive(QStringLiteral("-I2C0 SCAN 0xA6 NG\r\n-I2C0 SCAN OK\r\n"));
  EXPECT_EQ(queue().peek(), behind);
  EXPECT_FALSE(queue().waitForResponse());
  // Every batch reached the scan's arm, which reports progress and then the result.
  EXPECT_FALSE(window.callsNamed("updateI2CPanel").isEmpty());
}

TEST_F(receiveSerialTest, WholeBusScanEnds) {
  // A scan ends on -NG alone in any case, or on SCAN OK anywhere in the batch in any case. A -NG
  // followed by more lines does not end it, and neither does -OK.
  const struct {
    const char* batch;
    bool ends;
  } cases[] = {
      {"-NG", true},
      {"-ng", true},
      {"-I2C0 SCAN OK", true},
      {"-i2c0 scan ok\r\n", true},
      {"SCAN OK\r\n", true},  // the last line split so that the marker opens the batch
      {"-I2C0 SCAN 0xA0 OK", false},
      {"-NG\r\n-I2C0 SCAN 0xA0 OK\r\n", false},
      {"-OK", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.batch);
    // Each case starts from an empty queue, so the new scan is the head.
    queue().removeAll(true);
    auto scan = inFlight(tarvoHostAdapter::i2cScanBus, true, false, QStringLiteral("I2C0 SCAN"));
    receive(c.batch);
    EXPECT_EQ(queue().peek() != scan, c.ends);
    EXPECT_EQ(queue().waitForResponse(), !c.ends);
  }
}

// The scan's reply cut into three batches at every pair of places (each batch in the form the
// reply assembly gives it): the scan ends exactly once, after its last piece, with every found
// address counted once, and the command behind it is then released.
TEST_F(receiveSerialTest, WholeBusScanCutAnywhereEndsOnceWithEveryAddressOnce) {
  // Four lines: one address answered NG, two answered OK, then the end marker; only the OK
  // addresses belong in the list.
  const QByteArray reply = "-I2C0 SCAN 0x40 NG\r\n-I2C0 SCAN 0x42 OK\r\n-I2C0 SCAN 0x44 OK\r\n-I2C0 SCAN OK\r\n";
  QStringList listAtEnd;
  // Records scanDeviceList at the moment SCANCOMPLETE is reported. An unset optional is recorded
  // as the single entry "null", so it cannot pass as the expected list.
  window.onCall = [&](const RecordingWindow::Call& call) {
    if (call.text() == "updateI2CPanel(SCANCOMPLETE, 1)") listAtEnd = adapter->scanDeviceList.value_or(QStringList{"null"});
  };
  // first starts at 1 and second is at most size-1, so the first and last pieces are never empty;
  // the middle piece is empty when second equals first. A reply of n bytes gives n(n-1)/2 cuts.
  for (qsizetype first = 1; first < reply.size(); ++first) {
    for (qsizetype second = first; second < reply.size(); ++second) {
      const QByteArray pieces[] = {reply.left(first), reply.mid(first, second - first), reply.mid(second)};
      SCOPED_TRACE(QString::fromLatin1(pieces[0] + "|" + pieces[1] + "|" + pieces[2]).toStdString());
      queue().removeAll(true);
      window.clearCalls();
      listAtEnd.clear();
      // Does by hand what the worker does when it writes: it marks the scan sent and sets the wait
      // flag.
      adapter->scanI2C(QString());
      ASSERT_EQ(queue().size(), 1);
      queue().peek()->sent = true;
      queue().setWaitForResponse(true);
      // Queues the clock query behind the scan; it must be the only entry left at the end.
      adapter->getI2CFrequencyKHz();
      for (int i = 0; i < 3; ++i) {
        // batchOf turns raw bytes into the form the reply assembly hands on, and that form may be
        // empty.
        const QString batch = wireFixture::batchOf(pieces[i]);
        if (batch.isEmpty()) continue;  // the reply assembly hands on no empty batch
        // Two entries before each batch prove the scan did not end on an earlier piece.
        ASSERT_EQ(queued().size(), 2) << "ended early, at piece " << i;
        receive(batch);
      }
      EXPECT_EQ(queued(), QStringList{"I2C0 CLK ?|32"});
      // Exactly one SCANCOMPLETE per cut, with 0x42 and 0x44 listed once each and 0x40 left out
      // for its NG.
      EXPECT_EQ(window.callsNamed("updateI2CPanel").count("updateI2CPanel(SCANCOMPLETE, 1)"), 1);
      EXPECT_EQ(listAtEnd, (QStringList{"0x42", "0x44"}));
    }
  }
}

// A mode set is followed by a queued mode query, whatever the batch says, even garbage or two
// acknowledgements, and it makes no window call of its own.
TEST_F(receiveSerialTest, ModeSetAnsweredWithAnythingQueuesTheModeQuery) {
  for (const char* batch : {"-OK", "-NG", "-ok", "-ng", "what?", "-OK\r\n-OK\r\n"}) {
    SCOPED_TRACE(batch);
    queue().removeAll(true);
    window.clearCalls();
    inFlight(tarvoHostAdapter::modeSet, true, false, QStringLiteral("+MODE 0 SPI"));
    receive(batch);
    // The number after the bar is the queued command's cmdEnum, as queued() formats it.
    EXPECT_EQ(queued(), QStringList{"+MODE 0 ?|3"});
    EXPECT_TRUE(window.calls.isEmpty()) << window.callTexts().join("; ").toStdString();
  }
}

// The mode is the text after "-MODE 0" with nothing trimmed, so a failed or empty answer gives an
// empty mode. updateTabsBasedOnMode runs while operationMode still holds the old value; the new
// value is stored after it, and the footer is set last.
TEST_F(receiveSerialTest, ModeQueryUpdatesTabsBeforeStoringThenShowsTheFooter) {
  const struct {
    const char* batch;
    const char* mode;
  } cases[] = {
      {"-MODE 0 I2C", "I2C"},
      {"-mode 0 uart", "uart"},
      {"-NG", ""},
      {"-MODE 0 ", ""},
      // A second line in the same batch: the word carries the whole tail.
      {"-MODE 0 SPI\r\n-OK\r\n", "SPI\r\n-OK\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.batch);
    // Reset to None each case, so storedDuringTabs can tell the old value from the new one.
    adapter->operationMode = QStringLiteral("None");
    window.clearCalls();
    std::optional<QString> storedDuringTabs;
    window.onCall = [&](const RecordingWindow::Call& call) {
      if (call.name == "updateTabsBasedOnMode") storedDuringTabs = adapter->operationMode;
    };
    inFlight(tarvoHostAdapter::modeQuery, true, false, QStringLiteral("+MODE 0 ?"));
    receive(c.batch);
    window.onCall = nullptr;
    const QString mode = QString::fromLatin1(c.mode);
    EXPECT_EQ(window.callTexts(), (QStringList{"updateTabsBasedOnMode(" + mode + ")", "setModeFooterText(Mode: " + mode + ")"}));
    EXPECT_EQ(storedDuringTabs, QString("None"));
    EXPECT_EQ(adapter->operationMode, mode);
    EXPECT_EQ(window.modeFooter, "Mode: " + mode);
  }
}

// Each iteration queues one ledSet and expects it retired with nothing shown, so the queue is
// empty before the next iteration.
TEST_F(receiveSerialTest, LedAnswerChangesNothing) {
  for (const char* batch : {"-OK", "-NG"}) {
    inFlight(tarvoHostAdapter::ledSet, true, false, QStringLiteral("+LED 1 2 3"));
    receive(batch);
    EXPECT_TRUE(window.calls.isEmpty());
    EXPECT_EQ(queue().size(), 0);
  }
}

TEST_F(receiveSerialTest, LowerCaseAcknowledgementCounts) {
  inFlight(tarvoHostAdapter::io2ModeSet, true, false, QStringLiteral("IO2 MODE DOUT"));
  receive(QStringLiteral("-ok"));
  // A lower-case -ok acknowledges the io2 mode set, which is followed by the IO2 mode query.
  EXPECT_EQ(queued(), QStringList{"IO2 MODE ?|13"});
}

// The outer call retires its mode query before the arm runs, so the nested -OK finds the mode set
// at the head and retires it. The outer arm then still stores I2C and sets the footer. Only the
// nested mode set's follow-up query remains, so the outer call retired nothing more after the
// inner one.
TEST_F(receiveSerialTest, NestedCallFromInsideAnArmHandlesItsOwnBatch) {
  inFlight(tarvoHostAdapter::modeQuery, true, false, QStringLiteral("+MODE 0 ?"));
  auto second = std::make_shared<serialCommand>(QStringLiteral("+MODE 0 IO"), tarvoHostAdapter::modeSet, false);
  queue().add(second);
  bool nested = false;
  window.onCall = [&](const RecordingWindow::Call& call) {
    if (call.name != "updateTabsBasedOnMode" || nested) return;
    nested = true;  // a modal window runs the event loop, and the next reply arrives
    second->sent = true;
    receive(QStringLiteral("-OK"));
  };
  receive(QStringLiteral("-MODE 0 I2C"));
  window.onCall = nullptr;
  EXPECT_TRUE(nested);
  EXPECT_EQ(adapter->operationMode, "I2C");
  EXPECT_EQ(window.modeFooter, "Mode: I2C");
  EXPECT_EQ(queued(), QStringList{"+MODE 0 ?|3"});  // the nested modeSet's follow-up
}

// Both owners drop the adapter inside the arm, so the call runs through raw. The object must live
// until receiveSerial returns: the footer shows the reply was fully handled, and watch shows it
// was freed afterwards.
TEST_F(receiveSerialTest, AdapterDroppedByTheWindowDuringAnArmLivesUntilTheCallEnds) {
  // Not made with make_shared, so that the weak reference below does not keep its memory.
  adapter.reset(new tarvoHostAdapter(QStringLiteral("ttyACM90"), QStringLiteral("1.0")));
  adapter->setUSBSerial(&port);
  window.adapter = adapter;
  inFlight(tarvoHostAdapter::modeQuery, true, false, QStringLiteral("+MODE 0 ?"));
  std::weak_ptr<tarvoHostAdapter> watch = adapter;
  tarvoHostAdapter* raw = adapter.get();
  window.onCall = [&](const RecordingWindow::Call& call) {
    if (call.name != "updateTabsBasedOnMode") return;
    window.adapter.reset();  // a rescan replaces the adapter objects
    adapter.reset();
  };
  raw->receiveSerial(QStringLiteral("-MODE 0 SPI"), window);
  window.onCall = nullptr;
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(window.modeFooter, "Mode: SPI");
}

// After its three version replies, only the adapter holds the sequence. The arm then clears
// activeSequence in the middle of the mode reply. The sequence must still finish that reply: the
// firmware is reported once and the footer is set, and the sequence is freed afterwards.
TEST_F(receiveSerialTest, SequenceDroppedWhileItHandlesItsReplyFinishesTheReply) {
  // Not made with make_shared, so that the weak reference below does not keep its memory.
  std::shared_ptr<versionSequence> sequence(new versionSequence);
  adapter->activeSequence = sequence;
  sequence->beginSequence();
  // Each reply answers the head the sequence queued; marking that head sent lets it be retired.
  for (const char* reply : {"-FWVER 1.0.3", "-HWVER 1.0", "-CMDVER 1.0"}) {
    queue().peek()->sent = true;
    receive(reply);
  }
  std::weak_ptr<commandSequence> watch = sequence;
  sequence.reset();
  window.onCall = [&](const RecordingWindow::Call& call) {
    if (call.name == "updateTabsBasedOnMode") adapter->activeSequence = nullptr;
  };
  queue().peek()->sent = true;
  receive(QStringLiteral("-MODE 0 IO"));
  window.onCall = nullptr;
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(window.callsNamed("updateDeviceFirmware"), QStringList{"updateDeviceFirmware(true)"});
  EXPECT_EQ(window.modeFooter, "Mode: IO");
}

// Completes on the first reply it is handed; `during` runs while it handles it.
class completingSequence : public recordingSequence {
 public:
  // Runs after the reply is recorded and before the state turns idle, where a nested event loop
  // could start a new sequence.
  std::function<void()> during;
  void handleResponse(const QString& r) override {
    recordingSequence::handleResponse(r);
    if (during) during();
    state = tarvoHostAdapter::idle;
  }
};

// After a sequence completes, the adapter clears activeSequence only if it still points at that
// sequence; a sequence started inside its handler is kept.
TEST_F(receiveSerialTest, SequenceStartedDuringTheLastReplyIsNotCleared) {
  auto completing = std::make_shared<completingSequence>();
  auto next = std::make_shared<recordingSequence>();
  // While the last reply is handled (a nested event loop), the user starts a new sequence.
  completing->during = [&] { adapter->activeSequence = next; };
  adapter->activeSequence = completing;
  // A written head flagged as a sequence command, so the reply goes to the active sequence.
  inFlight(tarvoHostAdapter::modeQuery, true, true);
  receive(QStringLiteral("-OK"));
  EXPECT_EQ(completing->responses, QStringList{"-OK"});
  EXPECT_EQ(adapter->activeSequence, next);

  // Without a replacement the completed sequence is cleared.
  completing->during = nullptr;
  adapter->activeSequence = completing;
  inFlight(tarvoHostAdapter::modeQuery, true, true);
  receive(QStringLiteral("-OK"));
  EXPECT_EQ(adapter->activeSequence, nullptr);
}

}  // namespace
