/*
 * Checks the conversion of received UART text for display. shownFromReceived turns the literal
 * sequences backslash-n and backslash-r into line ends, a backslash-n directly followed by
 * backslash-r counting as one. Capitals and raw control characters are left as received.
 * receivedText does the same across batches: take returns what can already be shown and holds a
 * tail that could still begin or complete a sequence, and flush releases it.
 */
#include "ui/panels/uartTraffic.h"

#include <gtest/gtest.h>

namespace {

struct ShownCase {
  const char* received;
  const char* shown;
};

void PrintTo(const ShownCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.received); }

class uartTrafficTest : public ::testing::TestWithParam<ShownCase> {};

TEST_P(uartTrafficTest, BackslashSequencesBecomeLineEnds) {
  EXPECT_EQ(uartTraffic::shownFromReceived(QString::fromUtf8(GetParam().received)), QString::fromUtf8(GetParam().shown))
      << GetParam().received;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, uartTrafficTest,
    ::testing::Values(ShownCase{R"(abc\n\rdef)", "abc\ndef"}, ShownCase{R"(x\r\ny)", "x\n\ny"},
                      ShownCase{R"(a\nb\rc)", "a\nb\nc"}, ShownCase{R"(\n)", "\n"},
                      // Capital letters are no line end; control characters pass as delivered.
                      ShownCase{R"(a\N\R)", R"(a\N\R)"}, ShownCase{"a\r\nb\x01", "a\r\nb\x01"},
                      ShownCase{"", ""}));

}  // namespace

namespace {

// Every cut of a received text into two batches shows what the whole text shows.
class uartReceivedCutTest : public ::testing::TestWithParam<const char*> {};

TEST_P(uartReceivedCutTest, ShowsTheSameWhereverTheBatchesAreCut) {
  const QString whole = QString::fromUtf8(GetParam());
  const QString expected = uartTraffic::shownFromReceived(whole);
  // The cut runs from 0 to size inclusive, so an empty first or second batch is covered too.
  for (qsizetype cut = 0; cut <= whole.size(); ++cut) {
    uartTraffic::receivedText received;
    QString shown = received.take(whole.left(cut));
    shown += received.take(whole.mid(cut));
    shown += received.flush();
    EXPECT_EQ(shown, expected) << "cut at " << cut;
    EXPECT_FALSE(received.holding());
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, uartReceivedCutTest,
                         ::testing::Values(R"(abc\n\rdef)", R"(x\r\ny)", R"(line\nline\n)", R"(a\\n\\\r)",
                                           R"(\n\r\n\r\n)", R"(ends with \)", R"(\\\)"));

// A trailing backslash-n is held because a backslash-r may follow and merge with it; a lone
// trailing backslash is held until flush returns it unchanged.
TEST(uartReceivedTextTest, HoldsOnlyWhatMayBeginASequence) {
  uartTraffic::receivedText received;
  EXPECT_EQ(received.take(R"(one\ntwo\n)"), "one\ntwo");
  EXPECT_TRUE(received.holding());
  EXPECT_EQ(received.take("three"), "\nthree");
  EXPECT_FALSE(received.holding());
  EXPECT_EQ(received.take(R"(four\)"), "four");
  EXPECT_EQ(received.flush(), R"(\)");
}

}  // namespace
