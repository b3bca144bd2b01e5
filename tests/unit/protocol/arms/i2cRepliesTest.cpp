/*
 * Exercises the adapter's handling of I2C replies. Each armCase row puts one command in flight in
 * a given state and feeds one reply batch through run. It then compares the window calls, the
 * commands still queued and, where a check is given, the adapter fields. snapshotOf appends to
 * every updateI2CPanel call the adapter field that the call's key makes the panel read, taken at
 * the moment of the call, so a row also proves the field was stored before the panel was told.
 * Later fixtures nest a second batch inside a panel call, as modal scan windows do, and flood the
 * scan list to show it stays bounded.
 */
#include <limits>

#include "unit/protocol/arms/armsFixture.h"

namespace {

using A = tarvoHostAdapter;

// Exact message shown when a scan is refused. Refusal and not-found rows expect the three
// group-disabling calls of kGroupsOff first, then this message or kNotFound.
const QString kPullUp = QStringLiteral(
    "messageBox(Cannot scan I2C Bus at this time, SCL & SDA aren't pulled up! Please check for the "
    "presence of external pullup resistors, or enable the internal pull up resistors and try "
    "again.)");
const QString kNotFound = QStringLiteral("messageBox(Target Device not found)");
const QStringList kGroupsOff{"setI2CReadEnabled(false)", "setI2CReadRegisterEnabled(false)",
                             "setI2CWriteEnabled(false)"};

// Keeps an absent list apart from an empty one: nullopt prints "null", an empty list prints "[]",
// and {"01","02"} prints "[01,02]".
QString listText(const std::optional<QStringList>& list) {
  return list ? QLatin1Char('[') + list->join(QLatin1Char(',')) + QLatin1Char(']') : QStringLiteral("null");
}

// Each panel call together with the adapter data that key makes the panel read.
auto snapshotOf(protocolFixture& f) {
  return [&f](const RecordingWindow::Call& call) {
    QString text = call.text();
    if (call.name != QLatin1String("updateI2CPanel")) return text;
    const QString key = call.args.value(0).toString();
    const A& a = *f.adapter;
    // Branch order matters: SCAN, SCANNING and SCANCOMPLETE all show the scan list through
    // startsWith, and only RXDBytes shows receivedBytesI2C. Every other key, including TXDBytes,
    // TXDWHRBytes and RXDWHRBytes, falls through to sentBytesI2C.
    if (key == QLatin1String("CLK")) return text + QStringLiteral(" kHz=%1").arg(a.i2c0FreqKHz);
    if (key == QLatin1String("PULL")) return text + QStringLiteral(" pull=%1").arg(a.i2c0PullEnabled);
    if (key.startsWith(QLatin1String("SCAN"))) return text + QStringLiteral(" list=") + listText(a.scanDeviceList);
    if (key == QLatin1String("RXDBytes")) return text + QStringLiteral(" rx=") + listText(a.receivedBytesI2C);
    return text + QStringLiteral(" sent=") + listText(a.sentBytesI2C);
  };
}

// The first list is taken by copy, so appending leaves kGroupsOff unchanged for the other rows.
QStringList concat(QStringList a, const QStringList& b) { return a << b; }

// A started bus scan holds an empty but present list. Rows without this setup leave the list
// absent, and ScanBusWithoutListIgnoresFinds expects finds to be dropped then and the list to stay
// null.
void scanStarted(protocolFixture& f) { f.adapter->scanDeviceList = QStringList{}; }
// Distinctive values in the clock and both byte lists, so that unchanged can prove a refused or
// malformed reply left them as they were.
void oldData(protocolFixture& f) {
  f.adapter->i2c0FreqKHz = 123;
  f.adapter->sentBytesI2C = QStringList{"old"};
  f.adapter->receivedBytesI2C = QStringList{"old"};
}
// Compares through listText, so an absent list and an empty one fail with different text.
auto sentIs(const QStringList& expected) {
  return [=](protocolFixture& f) { EXPECT_EQ(listText(f.adapter->sentBytesI2C), listText(expected)); };
}
void unchanged(protocolFixture& f) {
  EXPECT_EQ(f.adapter->i2c0FreqKHz, 123);
  EXPECT_EQ(listText(f.adapter->sentBytesI2C), "[old]");
  EXPECT_EQ(listText(f.adapter->receivedBytesI2C), "[old]");
}

// A clock text too large for qint64 is expected to saturate: the panel gets this maximum in Hz,
// and the stored kHz is the maximum divided by 1000. Smaller values are cut the same way:
// "100999.9" gives 100999 Hz and 100 kHz, and "999" gives 0 kHz.
const QString kMax = QString::number(std::numeric_limits<qint64>::max());
// Counting words from one, the write log pairs the sixth and seventh words of the command, "1" and
// "55" here. A six-word command, as in WriteReadShortCommandDoesNothing, makes the reply do
// nothing.
const QString kWhr = QStringLiteral("I2C0 WHR 0xA0 1 0 1 55");
// The read log pairs this command's fifth word, "2", with the reply data from its position on, so
// a reply too short for that position gives an empty second item.
const QString kWhrRead = QStringLiteral("I2C0 WHR 0xA0 0 2 1 00");

// Row fields in order are name, state, batch, expected calls, expected queue, setup, check and the
// in-flight command, which defaults to "CMD". A queue entry reads as command text, a bar and a
// number, so "CMD|37" means the scan command is still waiting and an empty queue means the reply
// retired it. Bus-scan rows rely on scanStarted for a present list. Rows whose check is unchanged
// expect the reply to leave the stored fields alone.
const armCase kCases[] = {
    // Clock query: kHz stored with the fraction cut, the panel gets the Hz.
    {"ClockQuery400kHz", A::i2cClockQuery, "-I2C0 CLK 400000", {"updateI2CPanel(CLK, 400000) kHz=400"}},
    {"ClockQueryFractionCut", A::i2cClockQuery, "-I2C0 CLK 100999.9", {"updateI2CPanel(CLK, 100999) kHz=100"}},
    {"ClockQueryBelow1kHzStoresZero", A::i2cClockQuery, "-I2C0 CLK 999", {"updateI2CPanel(CLK, 999) kHz=0"}},
    {"ClockQueryOkReadsZero", A::i2cClockQuery, "-OK", {"updateI2CPanel(CLK, 0) kHz=0"}},
    {"ClockQueryHugeSaturates", A::i2cClockQuery, "-I2C0 CLK 99999999999999999999999",
     {"updateI2CPanel(CLK, " + kMax + ") kHz=" + QString::number(std::numeric_limits<qint64>::max() / 1000)}},
    {"ClockQueryRefusedKeepsClock", A::i2cClockQuery, "-NG", {}, {}, oldData, unchanged},

    // Clock set: anything but a refusal asks for the clock.
    {"ClockSetOkQueries", A::i2cClockSet, "-OK", {}, {"I2C0 CLK ?|32"}},
    {"ClockSetAnyTextQueries", A::i2cClockSet, "-I2C0 CLK 100000", {}, {"I2C0 CLK ?|32"}},
    {"ClockSetRefusedQueriesNothing", A::i2cClockSet, "-ng", {}, {}},

    // Pull-ups: the property is stored before the panel sees it.
    {"PullQueryEnabled", A::i2cPullQuery, "-I2C0 PULL ENABLED", {"updateI2CPanel(PULL, 1) pull=1"}},
    {"PullQueryEnabledLowerCase", A::i2cPullQuery, "-i2c0 pull enabled", {"updateI2CPanel(PULL, 1) pull=1"}},
    {"PullQueryDisabled", A::i2cPullQuery, "-I2C0 PULL DISABLED", {"updateI2CPanel(PULL, 0) pull=0"}, {},
     [](protocolFixture& f) { f.adapter->i2c0PullEnabled = 1; }},
    {"PullQueryWithSecondLineDoesNothing", A::i2cPullQuery, "-I2C0 PULL ENABLED-OK\r\n", {}, {}, {},
     [](protocolFixture& f) { EXPECT_EQ(f.adapter->i2c0PullEnabled, 0); }},
    {"PullQueryRefused", A::i2cPullQuery, "-NG", {}},
    {"PullSetOkQueries", A::i2cPullSet, "-OK", {}, {"I2C0 PULL ?|34"}},
    {"PullSetOtherQueriesNothing", A::i2cPullSet, "-I2C0 PULL EN", {}, {}},
    {"PullSetRefusedQueriesNothing", A::i2cPullSet, "-NG", {}, {}},

    // Single-address scan: the first matching test decides.
    {"ScanAddressRefusedShowsPullUpMessage", A::i2cScanAddress, "-NG", concat(kGroupsOff, {kPullUp})},
    {"ScanAddressNotFound", A::i2cScanAddress, "-I2C0 SCAN 0xA0 NG",
     concat(kGroupsOff, {kNotFound, "updateI2CPanel(SCAN, 0) list=null"})},
    {"ScanAddressFound", A::i2cScanAddress, "-I2C0 SCAN 0xA0 OK", {"updateI2CPanel(SCAN, 1) list=null"}},
    {"ScanAddressFoundLowerCase", A::i2cScanAddress, "-i2c0 scan 0xa0 ok", {"updateI2CPanel(SCAN, 1) list=null"}},
    {"ScanAddressBothMarkersIsNotFound", A::i2cScanAddress, "-I2C0 SCAN 0xA0 OK NG",
     concat(kGroupsOff, {kNotFound, "updateI2CPanel(SCAN, 0) list=null"})},
    {"ScanAddressNeitherMarker", A::i2cScanAddress, "-I2C0 SCAN 0xA0", {}},
    {"ScanAddressRefusedLowerCase", A::i2cScanAddress, "-ng", concat(kGroupsOff, {kPullUp})},

    // Whole-bus scan.
    {"ScanBusRefused", A::i2cScanBus, "-NG", concat(kGroupsOff, {kPullUp}), {}, scanStarted},
    {"ScanBusBatchWithoutLineChangesNothing", A::i2cScanBus, "garbage", {}, {"CMD|37"}, scanStarted},
    {"ScanBusOneLineNoEnd", A::i2cScanBus, "-I2C0 SCAN 0x10 NG", {"updateI2CPanel(SCANNING, 0) list=[]"},
     {"CMD|37"}, scanStarted},
    {"ScanBusFiveLinesNoEnd", A::i2cScanBus,
     "-I2C0 SCAN 0x10 OK-I2C0 SCAN 0x12 NG\r\n-I2C0 SCAN 0x14 OK\r\n-I2C0 SCAN 0x16 NG\r\n-I2C0 SCAN 0x18 NG\r\n",
     {"updateI2CPanel(SCANNING, 4) list=[0x10,0x14]"}, {"CMD|37"}, scanStarted},
    {"ScanBusDevicesThenEnd", A::i2cScanBus,
     "-I2C0 SCAN 0xA0 OK-I2C0 SCAN 0xD0 OK\r\n-I2C0 SCAN OK\r\n",
     {"updateI2CPanel(SCANCOMPLETE, 1) list=[0xA0,0xD0]"}, {}, scanStarted},
    {"ScanBusLinesAfterEndAreStillTaken", A::i2cScanBus,
     "-I2C0 SCAN OK-I2C0 SCAN 0xA2 OK\r\n",
     {"updateI2CPanel(SCANCOMPLETE, 1) list=[]"}, {}, scanStarted,
     [](protocolFixture& f) { EXPECT_EQ(listText(f.adapter->scanDeviceList), "[0xA2]"); }},
    {"ScanBusPartWithRefusalAndOkAddsNothing", A::i2cScanBus, "-I2C0 SCAN 0x10 -NG OK",
     {"updateI2CPanel(SCANNING, 0) list=[]"}, {"CMD|37"}, scanStarted},
    {"ScanBusLowerCase", A::i2cScanBus, "-i2c0 scan 0xa0 ok-i2c0 scan ok\r\n",
     {"updateI2CPanel(SCANCOMPLETE, 1) list=[0xa0]"}, {}, scanStarted},
    {"ScanBusShortPartAddsEmptyAddress", A::i2cScanBus, "-I2C0 SC OK",
     {"updateI2CPanel(SCANNING, 0) list=[]"}, {"CMD|37"}, scanStarted,
     [](protocolFixture& f) { EXPECT_EQ(f.adapter->scanDeviceList, QStringList{QString()}); }},
    {"ScanBusWithoutListIgnoresFinds", A::i2cScanBus, "-I2C0 SCAN 0x10 OK",
     {"updateI2CPanel(SCANNING, 0) list=null"}, {"CMD|37"}},
    {"ScanBusTextBeforeFirstLineCounts", A::i2cScanBus, "xxxxxx0x30 OK-I2C0 SCAN 0x32 NG\r\n",
     {"updateI2CPanel(SCANNING, 0) list=[0x30]"}, {"CMD|37"}, scanStarted},
    // The last line cut in two: the batch that begins with the end marker ends the scan.
    {"ScanBusBatchBeginningWithEndEndsScan", A::i2cScanBus, "SCAN OK",
     {"updateI2CPanel(SCANCOMPLETE, 1) list=[]"}, {}, scanStarted},
    {"ScanBusBatchBeginningWithEndAndMoreLines", A::i2cScanBus, "SCAN OK-I2C0 SCAN 0xA4 OK\r\n",
     {"updateI2CPanel(SCANCOMPLETE, 1) list=[]"}, {}, scanStarted},
    // Cut inside or right after "-I2C0": the end marker comes before any "-I2C0" of the batch.
    {"ScanBusEndAfterCutInsideLineMarker", A::i2cScanBus, "C0 SCAN OK\r\n",
     {"updateI2CPanel(SCANCOMPLETE, 1) list=[]"}, {}, scanStarted},
    {"ScanBusEndAfterCutBehindLineMarker", A::i2cScanBus, " scan ok\r\n",
     {"updateI2CPanel(SCANCOMPLETE, 1) list=[]"}, {}, scanStarted},
    // A part that begins with a marker does not hold it, even where it occurs again later.
    {"ScanBusPartBeginningWithOkIsNotAFind", A::i2cScanBus, "-I2C0OK 0x10 OK-I2C0 SCAN 0x12 NG\r\n",
     {"updateI2CPanel(SCANNING, 1) list=[]"}, {"CMD|37"}, scanStarted},
    {"ScanBusPartBeginningWithRefusalIsStillRead", A::i2cScanBus, "-I2C0-NG   0x10 OK",
     {"updateI2CPanel(SCANNING, 0) list=[0x10]"}, {"CMD|37"}, scanStarted},
    {"ScanBusRefusedLowerCase", A::i2cScanBus, "-ng", concat(kGroupsOff, {kPullUp}), {}, scanStarted},
    {"ScanBusAddressListedOnce", A::i2cScanBus,
     "-I2C0 SCAN 0xA0 OK-i2c0 scan 0xa0 ok\r\n-I2C0 SCAN 0x42 OK\r\n-I2C0 SCAN 0xA0 OK\r\n-I2C0 SCAN OK\r\n",
     {"updateI2CPanel(SCANCOMPLETE, 1) list=[0xA0,0x42]"}, {}, scanStarted},

    // Read.
    {"ReadWords", A::i2cRequest, "-I2C0 RXD 01 02 FF", {"updateI2CPanel(RXDBytes, 1) rx=[01,02,FF]"}, {}, oldData},
    {"ReadNoData", A::i2cRequest, "-I2C0 RXD ", {"updateI2CPanel(RXDBytes, 0) rx=[]"}, {}, oldData},
    {"ReadDoubleBlankGivesEmptyWord", A::i2cRequest, "-I2C0 RXD 01  02", {"updateI2CPanel(RXDBytes, 1) rx=[01,,02]"}},
    {"ReadLowerCase", A::i2cRequest, "-i2c0 rxd ab", {"updateI2CPanel(RXDBytes, 1) rx=[ab]"}},
    {"ReadWordsFromCharacter11NotFromMarker", A::i2cRequest, "x-I2C0 RXD 05", {"updateI2CPanel(RXDBytes, 1) rx=[,05]"}},
    {"ReadWithoutTrailingBlankDoesNothing", A::i2cRequest, "-I2C0 RXD", {}, {}, oldData, unchanged},
    {"ReadRefusedDoesNothing", A::i2cRequest, "-NG", {}, {}, oldData, unchanged},

    // Write: the log shows the sent command from its third word on.
    {"WriteOkLogsTheByte", A::i2cWrite, "-OK", {"updateI2CPanel(TXDBytes, 1) sent=[0x55]"}, {}, oldData, {},
     "I2C0 WRITE 0x55"},
    {"WriteBufferOkLogsItsWords", A::i2cWrite, "-ok", {"updateI2CPanel(TXDBytes, 1) sent=[BUF0,3]"}, {}, {}, {},
     "I2C0 WRITE BUF0 3"},
    {"WriteRefused", A::i2cWrite, "-NG", {"updateI2CPanel(TXDBytes, 0) sent=[old]"}, {}, oldData, sentIs({"old"}),
     "I2C0 WRITE 0x55"},
    {"WriteOkOfTwoWordCommandDoesNothing", A::i2cWrite, "-OK", {}, {}, oldData, unchanged, "I2C0 WRITE"},
    {"WriteOtherAnswerDoesNothing", A::i2cWrite, "-I2C0 WRITE", {}, {}, oldData, unchanged, "I2C0 WRITE 0x55"},

    // Write and read.
    {"WriteReadOkLogsTheWrite", A::i2cWriteRead, "-OK", {"updateI2CPanel(TXDWHRBytes, 1) sent=[1,55]"}, {}, {},
     sentIs({"1", "55"}), kWhr},
    {"WriteReadDataLogsWriteThenRead", A::i2cWriteRead, "-I2C0 RXD 0A 0B",
     {"updateI2CPanel(TXDWHRBytes, 1) sent=[1,00]", "updateI2CPanel(RXDWHRBytes, 1) sent=[2,0A 0B]"}, {}, {}, {},
     kWhrRead},
    {"WriteReadRefused", A::i2cWriteRead, "-NG", {"updateI2CPanel(TXDBytes, 0) sent=[old]"}, {}, oldData,
     sentIs({"old"}), kWhr},
    {"WriteReadLowerCaseOkLogsOnlyTheWrite", A::i2cWriteRead, "-ok", {"updateI2CPanel(TXDWHRBytes, 1) sent=[1,55]"},
     {}, {}, {}, kWhr},
    {"WriteReadDataShorterThanPositionIsEmpty", A::i2cWriteRead, "-I2C0 RXD",
     {"updateI2CPanel(TXDWHRBytes, 1) sent=[1,00]", "updateI2CPanel(RXDWHRBytes, 1) sent=[2,]"}, {}, {}, {},
     kWhrRead},
    {"WriteReadShortCommandDoesNothing", A::i2cWriteRead, "-I2C0 RXD 0A", {}, {}, oldData, unchanged,
     "I2C0 WHR 0xA0 1 0 1"},

    // Buffer write and the states without an arm.
    {"BufferWriteHasNoEffect", A::bufferWrite, "-NG", {}},
    {"StartHasNoArm", A::i2cStart, "-OK", {}},
    {"EndHasNoArm", A::i2cEnd, "-NG", {}},
    {"BufferClearHasNoArm", A::bufferClear, "-OK", {}},
};

// Parameterises armsTest with the table. The name generator uses each row's name field, so names
// must stay unique and valid as test names.
class tarvoHostAdapterI2CReplies : public armsTest, public ::testing::WithParamInterface<armCase> {};

// snapshotOf captures this fixture by reference, so each panel call reads the adapter fields as
// they stand during that call rather than after the batch.
TEST_P(tarvoHostAdapterI2CReplies, Arm) { run(GetParam(), snapshotOf(*this)); }

INSTANTIATE_TEST_SUITE_P(Cases, tarvoHostAdapterI2CReplies, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The panel's scan windows are modal: while one is open, later batches are handled by nested
// calls of the reply handler. These stand in for that with a nested call from inside the panel.
class tarvoHostAdapterScanNesting : public armsTest {
 protected:
  void nestOn(const QString& call, std::function<void()> nested) {
    // Only the first window call whose text equals call runs nested. done is set before nested
    // runs, so a nested batch that produces the same call does not re-enter, and later matching
    // calls are ignored.
    window.onCall = [this, call, nested, done = false](const RecordingWindow::Call& c) mutable {
      if (done || c.text() != call) return;
      done = true;
      nested();
    };
  }
};

// The first batch holds one find and no end, so the panel gets a SCANNING call. During that call
// the nested batch adds 0xA0 and ends the scan, so only 0x10 and 0xA0 end up listed and the panel
// sees one call of each kind.
TEST_F(tarvoHostAdapterScanNesting, LastBatchHandledWhileProgressWindowIsOpen) {
  adapter->scanDeviceList = QStringList{};
  inFlight(A::i2cScanBus);
  nestOn(QStringLiteral("updateI2CPanel(SCANNING, 1)"), [this] {
    receive(QStringLiteral("-I2C0 SCAN 0xA0 OK-I2C0 SCAN OK\r\n"));
  });
  receive(QStringLiteral("-I2C0 SCAN 0x10 OK-I2C0 SCAN 0x12 NG\r\n"));
  EXPECT_EQ(window.callsNamed(QStringLiteral("updateI2CPanel")),
            QStringList({"updateI2CPanel(SCANNING, 1)", "updateI2CPanel(SCANCOMPLETE, 1)"}));
  EXPECT_EQ(adapter->scanDeviceList, QStringList({"0x10", "0xA0"}));
  // Without the nested end line the scan would stay queued, as in
  // StaysBoundedHoweverManyLinesArrive; the queue must still be empty after the outer call
  // returns.
  EXPECT_EQ(queue().size(), 0) << "the batch with the end retires the scan";
}

// The rest of a batch is handled when the results window closes, from the batch as it arrived,
// whatever was handled meanwhile.
TEST_F(tarvoHostAdapterScanNesting, RestOfBatchHandledAfterResultsWindowCloses) {
  adapter->scanDeviceList = QStringList{};
  inFlight(A::i2cScanBus);
  // While the results window is up, a clock query is put in flight and answered, which changes the
  // adapter state. The outer handler still finishes its own batch afterwards and takes 0xA2, the
  // line behind the end marker.
  nestOn(QStringLiteral("updateI2CPanel(SCANCOMPLETE, 1)"), [this] {
    inFlight(A::i2cClockQuery);
    receive(QStringLiteral("-I2C0 CLK 100000"));
  });
  receive(QStringLiteral("-I2C0 SCAN 0xA0 OK-I2C0 SCAN OK\r\n-I2C0 SCAN 0xA2 OK\r\n"));
  EXPECT_EQ(window.callsNamed(QStringLiteral("updateI2CPanel")),
            QStringList({"updateI2CPanel(SCANCOMPLETE, 1)", "updateI2CPanel(CLK, 100000)"}));
  EXPECT_EQ(adapter->scanDeviceList, QStringList({"0xA0", "0xA2"}));
}

// However many scan lines arrive, the list keeps each address once and no more addresses than
// there are ("0x00" to "0xFF"): a garbled or endless reply cannot grow it without bound.
class tarvoHostAdapterScanList : public armsTest {};

// 64 batches of 64 distinct addresses, each line sent twice, give 8192 lines and 4096 distinct
// four-digit addresses, far more than the 256 the list may hold.
TEST_F(tarvoHostAdapterScanList, StaysBoundedHoweverManyLinesArrive) {
  adapter->scanDeviceList = QStringList{};
  inFlight(A::i2cScanBus);
  for (int batch = 0; batch < 64; ++batch) {
    QString text;
    for (int i = 0; i < 64; ++i) {
      // batch * 64 + i as four lowercase hex digits: batch 1 with i 2 gives 66, "0042".
      const QString address = QStringLiteral("%1").arg(batch * 64 + i, 4, 16, QLatin1Char('0'));
      text += QStringLiteral("-I2C0 SCAN %1 OK\r\n-I2C0 SCAN %1 OK\r\n").arg(address);
    }
    receive(text);
  }
  ASSERT_TRUE(adapter->scanDeviceList.has_value());
  // The list keeps the first 256 distinct addresses in arrival order, "0000" to "00ff", and drops
  // repeats and everything after them.
  EXPECT_EQ(adapter->scanDeviceList->size(), 256);
  EXPECT_EQ(adapter->scanDeviceList->first(), QStringLiteral("0000"));
  EXPECT_EQ(adapter->scanDeviceList->last(), QStringLiteral("00ff"));
  // No batch has an end line, so the scan command is still the one queued entry.
  EXPECT_EQ(queue().size(), 1) << "no end line: the scan is still in flight";
}

}  // namespace
