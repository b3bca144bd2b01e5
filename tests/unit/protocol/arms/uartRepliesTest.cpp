#include <limits>

#include "support/EventWait.h"
#include "support/FakeReplyClock.h"
#include "unit/protocol/arms/armsFixture.h"

namespace {

using A = tarvoHostAdapter;

auto bridgeOpenIs(bool open) {
  return [=](protocolFixture& f) { EXPECT_EQ(f.adapter->uart0BridgeOpen, open); };
}
auto bridgeWith(const char* action) {
  return [=](protocolFixture& f) {
    f.adapter->uart0BridgeOpen = true;
    f.adapter->ActivateModeAfterUARTBridgeStop = QString::fromLatin1(action);
  };
}
// The bridge flag and the pending action after the reply.
auto afterwards(bool open, const char* action) {
  return [=](protocolFixture& f) {
    EXPECT_EQ(f.adapter->uart0BridgeOpen, open);
    EXPECT_EQ(f.adapter->ActivateModeAfterUARTBridgeStop, QString::fromLatin1(action));
  };
}

const QString kMax = QString::number(std::numeric_limits<qint64>::max());

// The texts handed to the traffic view, in order.
QStringList shownTraffic(const RecordingWindow& window) {
  QStringList shown;
  for (const RecordingWindow::Call& call : window.calls) {
    if (call.name == QLatin1String("updateUARTPanel")) shown << call.args.value(2).toString();
  }
  return shown;
}

const armCase kCases[] = {
    // Settings: "-OK" asks the adapter for the value it now uses.
    {"BaudSetOkQueries", A::uartBaudSet, "-OK", {}, {"UART0 BAUD ?|62"}},
    {"DataBitsSetOkQueries", A::uartDataBitsSet, "-ok", {}, {"UART0 DATABITS ?|64"}},
    {"ParitySetOkQueries", A::uartParitySet, "-OK", {}, {"UART0 PARITY ?|66"}},
    {"StopBitsSetOkQueries", A::uartStopBitsSet, "-OK", {}, {"UART0 STOPBITS ?|68"}},
    {"StopBitsSetRefusedQueriesNothing", A::uartStopBitsSet, "-NG", {}, {}},
    {"BaudSetOtherQueriesNothing", A::uartBaudSet, "-UART0 BAUD 9600", {}, {}},
    {"ParitySetTwoLinesQueriesNothing", A::uartParitySet, "-OK-OK\r\n", {}, {}},

    // Queries reach the panel with the empty text.
    {"BaudQuery", A::uartBaudQuery, "-UART0 BAUD 9600", {"updateUARTPanel(BAUD, 9600, )"}},
    {"BaudQueryOkPassesZero", A::uartBaudQuery, "-OK", {"updateUARTPanel(BAUD, 0, )"}},
    {"BaudQueryHugeSaturates", A::uartBaudQuery, "-UART0 BAUD 99999999999999999999999",
     {"updateUARTPanel(BAUD, " + kMax + ", )"}},
    {"BaudQueryRefused", A::uartBaudQuery, "-NG", {}},
    {"DataBitsQuerySkipsTheBlank", A::uartDataBitsQuery, "-UART0 DATABITS 8", {"updateUARTPanel(DATABITS, 8, )"}},
    {"DataBitsQueryRefused", A::uartDataBitsQuery, "-ng", {}},
    {"ParityQueryAlwaysOne", A::uartParityQuery, "-UART0 PARITY Even", {"updateUARTPanel(PARITY, 1, )"}},
    {"ParityQueryOkAlsoOne", A::uartParityQuery, "-OK", {"updateUARTPanel(PARITY, 1, )"}},
    {"StopBitsQueryAlwaysOne", A::uartStopBitsQuery, "-UART0 STOPBITS 2", {"updateUARTPanel(STOPBITS, 1, )"}},
    {"StopBitsQueryRefused", A::uartStopBitsQuery, "-NG", {}},

    // Bridge begin.
    {"BeginOkOpensBridge", A::uartBridgeBegin, "-OK", {}, {}, {}, bridgeOpenIs(true)},
    {"BeginRefusedKeepsItClosed", A::uartBridgeBegin, "-NG", {}, {}, {}, bridgeOpenIs(false)},
    {"BeginOtherKeepsItClosed", A::uartBridgeBegin, "-UART0 BEGIN", {}, {}, {}, bridgeOpenIs(false)},
    // A target that talks at once: its first traffic follows the "-OK" in the same batch (whose
    // first line ending the reply assembly took off).
    {"BeginOkWithTrafficOpensAndShowsIt", A::uartBridgeBegin, "-OKhello\r\nworld\r\n",
     {"updateUARTPanel(RXDATA, 1, hello\r\nworld\r\n)"}, {}, {}, bridgeOpenIs(true)},
    {"BeginOkInLowerCaseWithTraffic", A::uartBridgeBegin, "-okhi", {"updateUARTPanel(RXDATA, 1, hi)"}, {}, {},
     bridgeOpenIs(true)},

    // Bridge exit and the deferred actions, each carried out after a confirmed exit.
    {"ExitWithoutActionOnlyClosesBridge", A::uartBridgeExit, "-OK", {}, {}, bridgeWith("NONE"),
     afterwards(false, "NONE")},
    // The adapter still bridges: the window shows it running again, and the user is told once.
    {"RefusedExitKeepsBridgeAndAction", A::uartBridgeExit, "-NG",
     {"showUartBridgeRunning()", "messageBox(The adapter did not stop the UART bridge; it is still running.)"},
     {}, bridgeWith("EXIT"), afterwards(true, "EXIT")},
    {"ExitQuits", A::uartBridgeExit, "-OK", {"quitApplication()"}, {}, bridgeWith("EXIT"),
     afterwards(false, "NONE")},
    {"ExitInLowerCaseQuits", A::uartBridgeExit, "-ok", {"quitApplication()"}, {}, bridgeWith("exit"),
     afterwards(false, "NONE")},
    {"Disconnect", A::uartBridgeExit, "-OK", {"updateTabsBasedOnMode(DISCONNECT)", "disconnect(0)"}, {},
     bridgeWith("DISCONNECT"), afterwards(false, "NONE")},
    {"Reset", A::uartBridgeExit, "-OK", {"sleepGui(1000)", "updateTabsBasedOnMode(DISCONNECT)", "disconnect(2000)"},
     {"+RESET|16"}, bridgeWith("+RESET"), afterwards(false, "NONE")},
    {"Bootloader", A::uartBridgeExit, "-OK",
     {"sleepGui(1000)", "updateTabsBasedOnMode(DISCONNECT)", "disconnect(1000)"}, {"+BTLDR|16"},
     bridgeWith("+BTLDR"), afterwards(false, "NONE")},
    {"FirmwareCheckIsNotBootloader", A::uartBridgeExit, "-OK", {"updateDeviceFirmware(false)"}, {},
     bridgeWith("BTLDR"), afterwards(false, "NONE")},
    {"I2CMode", A::uartBridgeExit, "-OK", {}, {"+MODE 0 I2C|4"}, bridgeWith("I2C"), afterwards(false, "NONE")},
    {"IOMode", A::uartBridgeExit, "-OK", {}, {"+MODE 0 IO|4"}, bridgeWith("IO"), afterwards(false, "NONE")},
    {"SPIModeWithItsQueriesAndChipSelect", A::uartBridgeExit, "-OK",
     {"setSPIChipSelectRow(0)", "updateIOPinChipSelect(0)"},
     {"+MODE 0 SPI|4", "SPI0 CLK ?|50", "SPI0 ORDER ?|47", "SPI0 MODE ?|53", "SPI0 TXBITS ?|52",
      "IO0 MODE DOUT|6", "IO0 VALUE HIGH|17"},
     bridgeWith("SPI"), afterwards(false, "NONE")},
    {"ExitOfClosedBridgeStillRunsAction", A::uartBridgeExit, "-OK", {}, {"+MODE 0 IO|4"},
     [](protocolFixture& f) { f.adapter->ActivateModeAfterUARTBridgeStop = QStringLiteral("IO"); },
     afterwards(false, "NONE")},
};

class tarvoHostAdapterUARTReplies : public armsTest, public ::testing::WithParamInterface<armCase> {};

TEST_P(tarvoHostAdapterUARTReplies, Arm) { run(GetParam(), callText); }

INSTANTIATE_TEST_SUITE_P(Cases, tarvoHostAdapterUARTReplies, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

class tarvoHostAdapterBridgeExit : public armsTest {};

// A refused exit keeps the action; the next confirmed exit, even one the Start/Stop button sent,
// carries it out once.
TEST_F(tarvoHostAdapterBridgeExit, RefusedExitRunsActionAtNextConfirmedExit) {
  adapter->uart0BridgeOpen = true;
  adapter->ActivateModeAfterUARTBridgeStop = QStringLiteral("EXIT");
  inFlight(A::uartBridgeExit);
  receive(QStringLiteral("-NG"));
  EXPECT_TRUE(window.callsNamed(QStringLiteral("quitApplication")).isEmpty());

  inFlight(A::uartBridgeExit);
  receive(QStringLiteral("-OK"));
  EXPECT_EQ(window.callsNamed(QStringLiteral("quitApplication")).size(), 1);

  inFlight(A::uartBridgeExit);
  receive(QStringLiteral("-OK"));
  EXPECT_EQ(window.callsNamed(QStringLiteral("quitApplication")).size(), 1) << "the action ran once";
  EXPECT_EQ(adapter->ActivateModeAfterUARTBridgeStop, "NONE");
}

// Commands queued behind the escape wait for its answer: a confirmed exit lets them go; a refused
// exit of an open bridge drops those that would go out on the bridged line (up to the bridge's own
// next command) and says so; the worker is free to write again either way.
struct behindExitCase {
  const char* name;
  bool bridgeOpen;
  QString answer;
  QStringList left;
  QStringList messages;
};

void PrintTo(const behindExitCase& c, std::ostream* os) { *os << c.name; }

class tarvoHostAdapterBehindExit : public armsTest, public ::testing::WithParamInterface<behindExitCase> {};

TEST_P(tarvoHostAdapterBehindExit, WhatWaitedGoesOutOnlyOnceTheBridgeIsLeft) {
  const behindExitCase& c = GetParam();
  adapter->uart0BridgeOpen = c.bridgeOpen;
  inFlight(A::uartBridgeExit, true, false, QStringLiteral("+++UART0"));
  for (const auto& [text, state] : {std::pair{"IO0 VALUE HIGH", A::io0ValueSet}, {"+LED 1 2 3", A::ledSet},
                                    {"UART0 BEGIN", A::uartBridgeBegin}, {"IO1 VALUE ?", A::io1ValueQuery}}) {
    ASSERT_TRUE(queue().add(std::make_shared<serialCommand>(QString::fromLatin1(text), state, false)));
  }
  receive(c.answer);
  EXPECT_EQ(queued(), c.left);
  EXPECT_EQ(window.services.messages, c.messages);
  EXPECT_FALSE(queue().waitForResponse());
}

const QStringList kAllBehind{"IO0 VALUE HIGH|17", "+LED 1 2 3|5", "UART0 BEGIN|69", "IO1 VALUE ?|23"};

INSTANTIATE_TEST_SUITE_P(
    Answers, tarvoHostAdapterBehindExit,
    ::testing::Values(
        behindExitCase{"Confirmed", true, "-OK", kAllBehind, {}},
        // A start behind it is no use either: the bridge still runs, and it would go out on its line.
        behindExitCase{"Refused", true, "-NG", {},
                       {"The adapter did not stop the UART bridge; it is still running. The commands that "
                        "waited for it were not sent."}},
        behindExitCase{"RefusedWithTheBridgeClosed", false, "-NG", kAllBehind, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// While the escape of an open bridge awaits its answer, the answer is the adapter's own line,
// "-OK" or "-NG"; everything else in the batches is the target's traffic, shown as received. A
// batch without the answer leaves the escape waiting, and the command behind it unwritten.
struct escapeCase {
  const char* name;
  bool bridgeOpen;
  QStringList batches;  // as received, every line ending kept
  QStringList shown;    // the traffic shown, in order
  enum { waits, confirmed, refused } outcome;
};

void PrintTo(const escapeCase& c, std::ostream* os) { *os << c.name; }

class tarvoHostAdapterEscapeAnswer : public armsTest, public ::testing::WithParamInterface<escapeCase> {};

TEST_P(tarvoHostAdapterEscapeAnswer, OnlyTheAdaptersLineAnswersAndTheRestIsShown) {
  const escapeCase& c = GetParam();
  adapter->uart0BridgeOpen = c.bridgeOpen;
  adapter->ActivateModeAfterUARTBridgeStop = QStringLiteral("EXIT");
  inFlight(A::uartBridgeExit, true, false, QStringLiteral("+++UART0"));
  ASSERT_TRUE(
      queue().add(std::make_shared<serialCommand>(QStringLiteral("IO0 VALUE HIGH"), A::io0ValueSet, false)));
  for (const QString& received : c.batches) {
    // The reply form, as the reply assembly hands it on: without the first line ending.
    QString batch = received;
    if (const qsizetype first = batch.indexOf(QStringLiteral("\r\n")); first >= 0) batch.remove(first, 2);
    adapter->receiveSerial(batch, window, received);
  }

  EXPECT_EQ(shownTraffic(window), c.shown);
  const bool left = c.outcome == escapeCase::confirmed;
  EXPECT_EQ(window.callsNamed("quitApplication").size(), left ? 1 : 0);
  EXPECT_EQ(adapter->uart0BridgeOpen, c.bridgeOpen && !left);
  EXPECT_EQ(adapter->ActivateModeAfterUARTBridgeStop, left ? "NONE" : "EXIT");
  switch (c.outcome) {
    case escapeCase::waits:
      EXPECT_EQ(queued(), QStringList({"+++UART0|70", "IO0 VALUE HIGH|17"}));
      EXPECT_TRUE(queue().waitForResponse());
      EXPECT_TRUE(window.services.messages.isEmpty());
      break;
    case escapeCase::confirmed:
      EXPECT_EQ(queued(), QStringList({"IO0 VALUE HIGH|17"}));
      EXPECT_FALSE(queue().peek()->sent);
      EXPECT_FALSE(queue().waitForResponse());
      EXPECT_TRUE(window.services.messages.isEmpty());
      break;
    case escapeCase::refused:
      EXPECT_EQ(queued(), QStringList());
      EXPECT_FALSE(queue().waitForResponse());
      EXPECT_EQ(window.callsNamed("showUartBridgeRunning").size(), 1);
      EXPECT_EQ(window.services.messages,
                QStringList{"The adapter did not stop the UART bridge; it is still running. The commands "
                            "that waited for it were not sent."});
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Batches, tarvoHostAdapterEscapeAnswer,
    ::testing::Values(
        escapeCase{"OkAlone", true, {"-OK\r\n"}, {}, escapeCase::confirmed},
        escapeCase{"OkInLowerCaseWithoutLineEnd", true, {"-ok"}, {}, escapeCase::confirmed},
        escapeCase{"TrafficThenOkLine", true, {"one\r\ntwo\r\n-OK\r\n"}, {"one\r\ntwo\r\n"},
                   escapeCase::confirmed},
        // A target that ends no line: the answer follows its text directly.
        escapeCase{"UnendedTrafficThenOk", true, {"abc-OK\r\n"}, {"abc"}, escapeCase::confirmed},
        escapeCase{"TrafficAlone", true, {"hello\r\n"}, {"hello\r\n"}, escapeCase::waits},
        escapeCase{"TrafficHoldingOkWithinALine", true, {"say -OK now\r\n"}, {"say -OK now\r\n"},
                   escapeCase::waits},
        escapeCase{"LineEndingAlone", true, {"\r\n"}, {"\r\n"}, escapeCase::waits},
        escapeCase{"LineEndingsAlone", true, {"\r\n\r\n"}, {"\r\n\r\n"}, escapeCase::waits},
        // The escape waited through the traffic; the later answer is its own, not the next command's.
        escapeCase{"TrafficThenTheAnswerLater", true, {"hello\r\n", "-OK\r\n"}, {"hello\r\n"},
                   escapeCase::confirmed},
        escapeCase{"NgAlone", true, {"-NG\r\n"}, {}, escapeCase::refused},
        escapeCase{"NgThenTraffic", true, {"-ng\r\nhello\r\n"}, {"hello\r\n"}, escapeCase::refused},
        escapeCase{"TrafficAroundAnNgLine", true, {"one\r\n-NG\r\ntwo\r\n"}, {"one\r\ntwo\r\n"},
                   escapeCase::refused},
        escapeCase{"UnendedTrafficThenNg", true, {"abc-NG\r\n"}, {"abc"}, escapeCase::refused},
        // The first answer line is the adapter's.
        escapeCase{"NgLineBeforeAnOkLine", true, {"-NG\r\n-OK\r\n"}, {"-OK\r\n"}, escapeCase::refused},
        // With the bridge flag closed nothing bridged can arrive: any text answers.
        escapeCase{"BridgeClosedAnyTextConfirms", false, {"hello\r\n"}, {}, escapeCase::confirmed}),
    [](const auto& info) { return std::string(info.param.name); });

// A stream of the target's traffic and the adapter's answer, cut between two arrivals at every
// position and handed through the reply assembly: the answer is read once, and the traffic is
// shown once, whole and in order, however the cut fell.
struct cutStream {
  const char* name;
  QByteArray sent;
  QString traffic;
  bool refused;
};

void PrintTo(const cutStream& c, std::ostream* os) { *os << c.name; }

class tarvoHostAdapterEscapeCut : public armsTest, public ::testing::WithParamInterface<cutStream> {};

TEST_P(tarvoHostAdapterEscapeCut, TheAnswerIsReadOnceAndTheTrafficShownWholeWhereverTheBatchesAreCut) {
  const cutStream& c = GetParam();
  for (qsizetype cut = 0; cut <= c.sent.size(); ++cut) {
    SCOPED_TRACE(("cut after " + c.sent.left(cut).toPercentEncoding()).toStdString());
    queue().removeAll(true);
    window.clearCalls();
    window.services.messages.clear();
    newAdapter();
    adapter->uart0BridgeOpen = true;
    adapter->ActivateModeAfterUARTBridgeStop = QStringLiteral("IO");
    inFlight(A::uartBridgeExit, true, false, QStringLiteral("+++UART0"));
    // A baud change made after Stop waits for the answer.
    ASSERT_TRUE(queue().add(std::make_shared<serialCommand>(QStringLiteral("UART0 BAUD 9600"), A::uartBaudSet, false)));

    FakeReplyPath path;
    path.assembler.onBatch = [this](const QString& reply, const QString& traffic) {
      adapter->receiveSerial(reply, window, traffic);
    };
    // Further apart than the assembly's quiet time: two batches.
    path.arrive(0, c.sent.left(cut));
    path.arrive(200, c.sent.mid(cut));
    path.clock.advanceTo(1000);

    EXPECT_EQ(shownTraffic(window).join(QString()), c.traffic);
    EXPECT_FALSE(queue().waitForResponse());
    if (c.refused) {
      EXPECT_EQ(window.services.messages,
                QStringList{"The adapter did not stop the UART bridge; it is still running. The commands that "
                            "waited for it were not sent."});
      EXPECT_EQ(window.callsNamed("showUartBridgeRunning").size(), 1);
      EXPECT_EQ(queued(), QStringList());
      EXPECT_TRUE(adapter->uart0BridgeOpen);
      EXPECT_EQ(adapter->ActivateModeAfterUARTBridgeStop, "IO");
    } else {
      EXPECT_TRUE(window.services.messages.isEmpty());
      EXPECT_EQ(queued(), QStringList({"UART0 BAUD 9600|61", "+MODE 0 IO|4"}));
      EXPECT_FALSE(adapter->uart0BridgeOpen);
      EXPECT_EQ(adapter->ActivateModeAfterUARTBridgeStop, "NONE");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Streams, tarvoHostAdapterEscapeCut,
    ::testing::Values(cutStream{"TrafficThenOk", "before\r\n-OK\r\n", "before\r\n", false},
                      cutStream{"TrafficAroundOk", "before\r\n-OK\r\nafter\r\n", "before\r\nafter\r\n", false},
                      cutStream{"TrafficAroundNg", "before\r\n-NG\r\nafter\r\n", "before\r\nafter\r\n", true},
                      // A target that ends no line: the answer follows its text directly.
                      cutStream{"GluedToUnendedTraffic", "glued-OK\r\n", "glued", false},
                      cutStream{"ADashThatIsNotTheAnswer", "x-y\r\n-OK\r\n", "x-y\r\n", false},
                      cutStream{"LowerCaseAnswer", "before\r\n-ok\r\nafter\r\n", "before\r\nafter\r\n", false}),
    [](const auto& info) { return std::string(info.param.name); });

// An end held back as the possible start of the answer is traffic after all when nothing follows
// it within a second; what comes later is read without it.
TEST_F(tarvoHostAdapterBridgeExit, AHeldEndIsShownWhenNoBatchCompletesIt) {
  adapter->uart0BridgeOpen = true;
  inFlight(A::uartBridgeExit, true, false, QStringLiteral("+++UART0"));
  adapter->receiveSerial(QStringLiteral("abc-O"), window, QStringLiteral("abc-O"));
  EXPECT_EQ(window.callsNamed("updateUARTPanel"), QStringList{"updateUARTPanel(RXDATA, 1, abc)"});
  ASSERT_TRUE(waitWhileRunningEvents([&] { return window.callsNamed("updateUARTPanel").size() == 2; }));
  EXPECT_EQ(window.callsNamed("updateUARTPanel").last(), "updateUARTPanel(RXDATA, 1, -O)");
  adapter->receiveSerial(QStringLiteral("K"), window, QStringLiteral("K\r\n"));
  EXPECT_EQ(window.callsNamed("updateUARTPanel").last(), "updateUARTPanel(RXDATA, 1, K\r\n)");
  EXPECT_EQ(queued(), QStringList{"+++UART0|70"});
  EXPECT_TRUE(adapter->uart0BridgeOpen);
}

// The deferred SPI activation is one group: with room for only some of its seven commands the
// adapter must not be left in SPI mode without its chip-select pin.
TEST_F(tarvoHostAdapterBridgeExit, DeferredSPIActivationIsQueuedWholeOrNotAtAll) {
  for (const int room : {5, 6, 7}) {
    SCOPED_TRACE(room);
    queue().removeAll(true);
    window.clearCalls();
    window.services.messages.clear();
    adapter->uart0BridgeOpen = true;
    adapter->ActivateModeAfterUARTBridgeStop = QStringLiteral("SPI");
    inFlight(A::uartBridgeExit);
    for (int i = 0; i < serialQueue::maxSize - room; ++i)
      ASSERT_TRUE(queue().add(std::make_shared<serialCommand>(QStringLiteral("F"), A::idle, false)));
    receive(QStringLiteral("-OK"));  // retires the exit: `room` entries are free
    const QStringList spi = queued().mid(serialQueue::maxSize - room);
    if (room == 7) {
      EXPECT_EQ(spi.size(), 7);
      EXPECT_EQ(spi.last(), "IO0 VALUE HIGH|17");
      EXPECT_TRUE(window.services.messages.isEmpty());
      EXPECT_EQ(window.callsNamed("updateIOPinChipSelect"), QStringList{"updateIOPinChipSelect(0)"});
    } else {
      EXPECT_TRUE(spi.isEmpty()) << spi.join(", ").toStdString();
      EXPECT_EQ(window.services.messages, QStringList{serialQueue::refusalText(serialQueue::refusal::full)});
      EXPECT_TRUE(window.callsNamed("updateIOPinChipSelect").isEmpty());
    }
    EXPECT_EQ(adapter->ActivateModeAfterUARTBridgeStop, "NONE");
  }
}

}  // namespace
