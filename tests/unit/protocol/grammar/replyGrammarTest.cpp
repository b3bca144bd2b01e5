#include <gtest/gtest.h>

#include <limits>

#include "protocol/replyGrammar.h"

using namespace replyGrammar;

namespace {

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

struct CompareCase {
  const char* text;
  const char* literal;
  bool is;
  bool holds;
  bool holdsAfterStart;
};

const CompareCase kCompareCases[] = {
    {"-OK", "-OK", true, true, false},
    {"-ok", "-OK", true, true, false},
    {"-Ng", "-NG", true, true, false},
    {"-OK\r\n-OK\r\n", "-OK", false, true, false},
    {"-I2C0 PULL enabled", "-I2C0 PULL ENABLED", true, true, false},
    {"", "-NG", false, false, false},
    {"-NG ", "-NG", false, true, false},
    {"-I2C0 SCAN 0xA0 OK-I2C0 SCAN OK\r\n", "SCAN OK", false, true, true},
    {"-i2c0 scan ok", "SCAN OK", false, true, true},
    // A text that begins with the marker does not hold it "after the start", even if it recurs.
    {"SCAN OK\r\n-I2C0 SCAN OK", "SCAN OK", false, true, false},
    {"-I2C0 SCAN 0xA0 OK", "SCAN OK", false, false, false},
};

TEST(replyGrammarTest, ComparisonsIgnoreCaseAndKnowWhereTheMatchIs) {
  for (const auto& c : kCompareCases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.literal);
    EXPECT_EQ(textIs(c.text, c.literal), c.is);
    EXPECT_EQ(textHolds(c.text, c.literal), c.holds);
    EXPECT_EQ(textHoldsAfterStart(c.text, c.literal), c.holdsAfterStart);
  }
}

struct FromCase {
  const char* text;
  qsizetype position;
  const char* expected;
};

const FromCase kFromCases[] = {
    {"-MODE 0 I2C", 9, "I2C"},
    {"-MODE 0 I2C\r\n-OK\r\n", 9, "I2C\r\n-OK\r\n"},
    {"-MODE 0 ", 9, ""},   // position exactly one past the end
    {"-NG", 9, ""},        // far past the end
    {"", 1, ""},
    {"abc", 1, "abc"},
    {"abc", 3, "c"},
    {"abc", 0, "abc"},     // below 1 counts as 1
    {"abc", -5, "abc"},
};

TEST(replyGrammarTest, TextFromAFixedPositionRunsToTheEnd) {
  for (const auto& c : kFromCases) {
    SCOPED_TRACE(std::string(c.text) + " @" + std::to_string(c.position));
    EXPECT_EQ(textFrom(c.text, c.position), QString(c.expected));
  }
}

struct NumberCase {
  const char* text;
  qint64 integer;
  double real;
};

const NumberCase kNumberCases[] = {
    {"400000", 400000, 400000.0},
    {"   8", 8, 8.0},
    {"\t 16 bits", 16, 16.0},
    {"12.75", 12, 12.75},
    {"-12.75", -12, -12.75},
    {"+7", 7, 7.0},
    {".5", 0, 0.5},
    {"5.", 5, 5.0},
    {"1e3", 1, 1.0},  // no exponent: the number ends at the letter
    {"", 0, 0.0},
    {"   ", 0, 0.0},
    {"-OK", 0, 0.0},
    {"abc", 0, 0.0},
    {".", 0, 0.0},
    {"-", 0, 0.0},
    {"- 5", 0, 0.0},
    {"0x1F", 0, 0.0},
    {"24000000\r\n-OK\r\n", 24000000, 24000000.0},
    // One below each bound: the last digit fits exactly, nothing saturates.
    {"9223372036854775806", kMax - 1, 9223372036854775806.0},
    {"-9223372036854775807", kMin + 1, -9223372036854775807.0},
    {"9223372036854775807", kMax, 9223372036854775807.0},
    {"9223372036854775808", kMax, 9223372036854775808.0},
    {"-9223372036854775808", kMin, -9223372036854775808.0},
    {"-9223372036854775809", kMin, -9223372036854775809.0},
    {"9007199254740993", 9007199254740993, 9007199254740992.0},  // exact as an integer
    {"99999999999999999999999999999", kMax, 1e29},
    {"-99999999999999999999999999999.5", kMin, -1e29},
    {"0.000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000001",
     0, 0.0},
};

TEST(replyGrammarTest, NumberReaderTruncatesSaturatesAndNeverFails) {
  for (const auto& c : kNumberCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(readInteger(c.text), c.integer);
    EXPECT_DOUBLE_EQ(readReal(c.text), c.real);
  }
  // Beyond the range of a real value: held at its largest finite value.
  const QString huge = QString(400, u'9');
  EXPECT_EQ(readReal(huge), std::numeric_limits<double>::max());
  EXPECT_EQ(readReal("-" + huge), -std::numeric_limits<double>::max());
  EXPECT_EQ(readInteger(huge), kMax);
}

TEST(replyGrammarTest, TruncationHoldsTheIntegerRange) {
  const struct {
    double value;
    qint64 expected;
  } cases[] = {
      {799.999, 799},
      {-799.999, -799},
      {1e300, kMax},
      {-1e300, kMin},
      {std::numeric_limits<double>::quiet_NaN(), 0},
      {std::numeric_limits<double>::infinity(), kMax},
      {-std::numeric_limits<double>::infinity(), kMin},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(truncateToInteger(c.value), c.expected);
  }
}

TEST(replyGrammarTest, HexReaderStopsAtTheFirstNonDigitAndSaturates) {
  const struct {
    const char* text;
    qint64 expected;
  } cases[] = {
      {"42", 0x42},       {"a0", 0xA0},        {"A0 rest", 0xA0}, {"  ff", 0xFF},
      {"", 0},            {"xyz", 0},          {"1G", 1},         {"7FFFFFFFFFFFFFFF", kMax},
      {"7FFFFFFFFFFFFFFE", kMax - 1},
      {"FFFFFFFFFFFFFFFFFFFF", kMax},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(readHexInteger(c.text), c.expected);
  }
}

TEST(replyGrammarTest, BlankSplittingKeepsEmptyWords) {
  const struct {
    const char* text;
    QStringList expected;
  } cases[] = {
      {"", {}},
      {"01", {"01"}},
      {"01 02 03", {"01", "02", "03"}},
      {"01  02", {"01", "", "02"}},
      {"01 ", {"01", ""}},
      {" ", {"", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(splitBlanks(c.text), c.expected);
  }
}

// The unfinished last line of a scan's text is held for the next batch; a line that has its result
// word or its line end is judged now, and so is one far too long to be a scan line, so that a line
// that never ends is not held without bound.
TEST(replyGrammarTest, ScanTextHoldsBackOnlyAnUnfinishedLineOfBoundedLength) {
  const QString endless = QStringLiteral("-I2C0 SCAN ") + QString(5000, u'K');
  const struct {
    QString text;
    QString held;
  } cases[] = {
      {"-I2C0 SCAN 0xA0 OK-I2C0 SCAN 0x4", "-I2C0 SCAN 0x4"},
      {"-I2C0 SCAN 0xA0 OK-I2", "-I2"},
      {"-I2C0 SCAN 0xA0 OK", ""},
      {"-I2C0 SCAN 0xA2 ng", ""},
      {"-I2C0 SCAN 0x4\r\n", ""},
      {"-I2C0 SCAN 0xA0 OK" + endless, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.left(40).toStdString());
    const scanCut cut = cutUnfinishedScanLine(c.text);
    EXPECT_EQ(cut.held, c.held);
    EXPECT_EQ(cut.judged + cut.held, c.text);
  }
}

// The escape's answer: what is traffic around it, what of a batch's end waits for the next batch,
// and whether the answer's line end is still to come. A held end is read in its place: one that
// went on from unended traffic does not begin a line in the next batch either.
TEST(replyGrammarTest, EscapeAnswerSplitsTrafficAndHoldsAnEndThatMayBeginIt) {
  using kind = escapeAnswer::kind;
  const struct {
    QString text;
    bool startsLine;
    kind answer;
    QString before, after, held;
    bool heldStartsLine, lineEndDue;
  } cases[] = {
      {"one\r\n-OK\r\ntwo\r\n", true, kind::confirmed, "one\r\n", "two\r\n", "", false, false},
      {"one\r\n-ng", true, kind::refused, "one\r\n", "", "", false, true},
      {"abc-OK\r\n", true, kind::confirmed, "abc", "", "", false, false},
      {"abc-", true, kind::none, "abc", "", "-", false, false},
      {"abc\r\n-o", true, kind::none, "abc\r\n", "", "-o", true, false},
      {"-N", true, kind::none, "", "", "-N", true, false},
      {"-N", false, kind::none, "", "", "-N", false, false},
      {"a-x", true, kind::none, "a-x", "", "", false, false},
      {"x-OK", true, kind::confirmed, "x", "", "", false, true},
      // A word glued to traffic answers only at the batch's very end.
      {"-OK\r\nmore\r\n", false, kind::none, "-OK\r\nmore\r\n", "", "", false, false},
      {"-OK\r\nmore\r\n", true, kind::confirmed, "", "more\r\n", "", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString() + (c.startsLine ? " at a line start" : " after traffic"));
    const escapeAnswer escape = readEscapeAnswer(c.text, c.startsLine);
    EXPECT_EQ(escape.answer, c.answer);
    EXPECT_EQ(escape.before, c.before);
    EXPECT_EQ(escape.after, c.after);
    EXPECT_EQ(escape.held, c.held);
    EXPECT_EQ(escape.heldStartsLine, c.heldStartsLine);
    EXPECT_EQ(escape.lineEndDue, c.lineEndDue);
  }
}

}  // namespace
