/*
 * Exercises the adapter's IO pin replies through the armsFixture table, comparing window calls
 * exactly as recorded. The rows cover several cases. A mode change answered with OK queues a mode
 * query for that pin. A mode query shows the word from a fixed position and stores unassigned on
 * refusal. Showing IO0 or IO1 is skipped when that pin is the SPI chip select. Value queries show
 * their value from a fixed position. A last test queues the query under one mode and chip-select
 * setting and changes both before the answer, showing that the skip is decided from the values at
 * reply time.
 */
#include "unit/protocol/arms/armsFixture.h"

namespace {

using A = tarvoHostAdapter;

// Returns a check on all five pin-mode fields at once, so a row shows which single pin, if any, a
// reply changed.
auto pinsAre(A::ioPinOpMode p0, A::ioPinOpMode p1, A::ioPinOpMode p2, A::ioPinOpMode p3,
             A::ioPinOpMode p4) {
  return [=](protocolFixture& f) {
    EXPECT_EQ(f.adapter->pinOpModeIO0, p0);
    EXPECT_EQ(f.adapter->pinOpModeIO1, p1);
    EXPECT_EQ(f.adapter->pinOpModeIO2, p2);
    EXPECT_EQ(f.adapter->pinOpModeIO3, p3);
    EXPECT_EQ(f.adapter->pinOpModeIO4, p4);
  };
}

// Every pin starts as something other than unassigned, so a reset shows.
void allDout(protocolFixture& f) {
  f.adapter->pinOpModeIO0 = f.adapter->pinOpModeIO1 = f.adapter->pinOpModeIO2 = A::dout;
  f.adapter->pinOpModeIO3 = f.adapter->pinOpModeIO4 = A::dout;
}

// Setup for the chip-select rows: all pins set to dout, the operation-mode text as given, and the
// window's chip-select row. The rows use 0 for IO0, 1 for IO1, and -1 for no row, which skips
// nothing.
auto spiMode(int chipSelectRow, const char* mode = "SPI") {
  return [=](protocolFixture& f) {
    allDout(f);
    f.adapter->operationMode = QString::fromLatin1(mode);
    f.window.spiChipSelect = chipSelectRow;
  };
}

const auto kAllDout = pinsAre(A::dout, A::dout, A::dout, A::dout, A::dout);

// "-IO4 MODE " is ten characters, so the shown mode starts at the eleventh. A second line rides
// along in it, and a shorter reply gives an empty word. Value replies start at the twelfth
// character, after "-IO2 VALUE ". A refusal stores unassigned for that pin only, even when showing
// it is skipped for the chip-select pin. Queued mode queries carry a number that differs per pin,
// 11 for IO0 and 14 for IO3.
const armCase kCases[] = {
    // Mode change: only "-OK" asks the adapter for the pin's mode.
    {"ModeSetOkQueriesThatPin", A::io3ModeSet, "-OK", {}, {"IO3 MODE ?|14"}},
    {"ModeSetLowerCaseOk", A::io0ModeSet, "-ok", {}, {"IO0 MODE ?|11"}},
    {"ModeSetRefusedQueriesNothing", A::io4ModeSet, "-NG", {}, {}},
    {"ModeSetOtherAnswerQueriesNothing", A::io1ModeSet, "-IO1 MODE DIN", {}, {}},
    {"ModeSetTwoLinesQueriesNothing", A::io2ModeSet, "-OK-OK\r\n", {}, {}},

    // Mode query.
    {"ModeQueryShowsWordFromCharacter11", A::io4ModeQuery, "-IO4 MODE DOUT",
     {"updateIOpinMode(4, DOUT)"}, {}, allDout, kAllDout},
    {"ModeQueryRefusedShowsAndStoresUnassigned", A::io2ModeQuery, "-NG",
     {"updateIOpinMode(2, Unassigned)"}, {}, allDout,
     pinsAre(A::dout, A::dout, A::unassigned, A::dout, A::dout)},
    {"ModeQueryLowerCaseRefusal", A::io0ModeQuery, "-ng", {"updateIOpinMode(0, Unassigned)"}, {},
     allDout, pinsAre(A::unassigned, A::dout, A::dout, A::dout, A::dout)},
    {"ModeQuerySecondLineRidesAlong", A::io1ModeQuery, "-IO1 MODE AIN-OK\r\n",
     {"updateIOpinMode(1, AIN-OK\r\n)"}, {}, allDout, kAllDout},
    {"ModeQueryShorterThanPositionGivesEmptyWord", A::io3ModeQuery, "-IO3", {"updateIOpinMode(3, )"}},

    // Chip-select skip: SPI mode and the pin chosen as chip select, both read at reply time.
    {"ChipSelectPinIO0IsSkipped", A::io0ModeQuery, "-IO0 MODE DOUT", {}, {}, spiMode(0), kAllDout},
    {"OtherPinOfTheTwoIsShown", A::io1ModeQuery, "-IO1 MODE DIN", {"updateIOpinMode(1, DIN)"}, {},
     spiMode(0)},
    {"ChipSelectRow1SkipsIO1", A::io1ModeQuery, "-IO1 MODE DOUT", {}, {}, spiMode(1)},
    {"ChipSelectRow1ShowsIO0", A::io0ModeQuery, "-IO0 MODE DOUT", {"updateIOpinMode(0, DOUT)"}, {},
     spiMode(1)},
    {"SpiModeWordInLowerCaseSkipsToo", A::io0ModeQuery, "-IO0 MODE DOUT", {}, {}, spiMode(0, "spi")},
    {"OutsideSpiModeChipSelectRowIsIgnored", A::io0ModeQuery, "-IO0 MODE DOUT",
     {"updateIOpinMode(0, DOUT)"}, {}, spiMode(0, "I2C")},
    {"NoChipSelectRowSkipsNothing", A::io0ModeQuery, "-IO0 MODE DOUT", {"updateIOpinMode(0, DOUT)"},
     {}, spiMode(-1)},
    {"RefusalOnSkippedPinStillStoresUnassigned", A::io0ModeQuery, "-NG", {}, {}, spiMode(0),
     pinsAre(A::unassigned, A::dout, A::dout, A::dout, A::dout)},
    {"PinsAboveIO1AreNeverSkipped", A::io2ModeQuery, "-IO2 MODE AIN", {"updateIOpinMode(2, AIN)"},
     {}, spiMode(0)},

    // Value query: the value from character 12 on, as sent.
    {"ValueQueryOneWord", A::io2ValueQuery, "-IO2 VALUE HIGH", {"updateIOPinValue(2, HIGH)"}},
    {"ValueQueryTwoWords", A::io4ValueQuery, "-IO4 VALUE 2048 1.65", {"updateIOPinValue(4, 2048 1.65)"}},
    {"ValueQueryRefusedShowsNothing", A::io1ValueQuery, "-NG", {}},
    {"ValueQueryShortGivesEmptyValue", A::io0ValueQuery, "-IO0 VALUE", {"updateIOPinValue(0, )"}},
    {"ValueSetHasNoArm", A::io0ValueSet, "-NG", {}},
    {"PwmSetHasNoArm", A::io3PwmFreqSet, "-OK", {}},
};

class tarvoHostAdapterIOReplies : public armsTest, public ::testing::WithParamInterface<armCase> {};

// callText compares calls as recorded; IO rows check stored pin modes through their check
// functions rather than through snapshots.
TEST_P(tarvoHostAdapterIOReplies, Arm) { run(GetParam(), callText); }

INSTANTIATE_TEST_SUITE_P(Cases, tarvoHostAdapterIOReplies, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

class tarvoHostAdapterIOChipSelect : public armsTest {};

// The skip follows the mode and the chip-select row as they stand when the answer arrives, not
// as they stood when the query was queued.
TEST_F(tarvoHostAdapterIOChipSelect, DecidedWhenTheAnswerArrives) {
  struct Step {
    const char* modeWhenQueued;
    int rowWhenQueued;
    const char* modeAtReply;
    int rowAtReply;
    QStringList calls;
  };
  // Each step queues the IO0 query under the first mode and row and answers it under the second.
  // Only SPI with row 0 at reply time skips the call, so the first and last steps expect nothing.
  const Step steps[] = {
      {"I2C", 0, "SPI", 0, {}},
      {"SPI", 0, "I2C", 0, {"updateIOpinMode(0, DOUT)"}},
      {"SPI", 0, "SPI", 1, {"updateIOpinMode(0, DOUT)"}},
      {"SPI", 1, "SPI", 0, {}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.modeWhenQueued) + "/" + std::to_string(s.rowWhenQueued) + " -> " +
                 s.modeAtReply + "/" + std::to_string(s.rowAtReply));
    // Cleared each step so that callsNamed sees only this step's calls.
    window.clearCalls();
    adapter->operationMode = QString::fromLatin1(s.modeWhenQueued);
    window.spiChipSelect = s.rowWhenQueued;
    adapter->getIOpinOpMode(0);
    ASSERT_EQ(queued(), QStringList({"IO0 MODE ?|11"}));
    // Marks the query as sent and the queue as waiting, so the reply that follows is taken as its
    // answer and retires it, leaving the queue empty for the next step.
    queue().peek()->sent = true;
    queue().setWaitForResponse(true);
    adapter->operationMode = QString::fromLatin1(s.modeAtReply);
    window.spiChipSelect = s.rowAtReply;
    receive(QStringLiteral("-IO0 MODE DOUT"));
    EXPECT_EQ(window.callsNamed(QStringLiteral("updateIOpinMode")), s.calls);
    EXPECT_EQ(queue().size(), 0);
  }
}

}  // namespace
