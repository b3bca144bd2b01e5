/*
 * Table-driven tests of guiUtilities' number handling for text fields: base detection from a
 * prefix, mixed-base reading that saturates at the 64-bit maximum, padded printing, range clamping
 * that keeps the typed base, counting blank-separated fields, keystroke filters and the I2C
 * address shift. Each parameterised suite pairs a case struct with a PrintTo so a failing case
 * shows its input text. One sweep checks that every clamped output reads back inside its range and
 * in the same base as the input.
 */
#include "ui/common/guiUtilities.h"

#include <gtest/gtest.h>

#include <QChar>
#include <QList>
#include <QString>

namespace {

using Base = guiUtilities::numericBases;
using Filter = guiUtilities::keystrokeFIlters;

// One-character key text from a character code, for control keys that have no literal, such as 8
// and 127.
QString key(int code) { return QString(QChar(code)); }

struct BaseCase {
  const char* text;
  Base base;
};

// gtest calls this to name a failing parameter by its text instead of dumping the struct's bytes.
void PrintTo(const BaseCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.text); }

class guiUtilitiesBaseTest : public ::testing::TestWithParam<BaseCase> {};

TEST_P(guiUtilitiesBaseTest, DetectsTheBaseTheTextIsWrittenIn) {
  EXPECT_EQ(guiUtilities::determineNumericBaseFromStr(QString::fromUtf8(GetParam().text)), GetParam().base)
      << GetParam().text;
}

// The prefix need not open the text: "10x5" counts as hex and "10b1" as binary, and "0x0b1" is hex
// because the x comes first. A leading zero stays decimal, not octal, while hex letters without a
// prefix, or a leading blank, make the text invalid.
INSTANTIATE_TEST_SUITE_P(
    Texts, guiUtilitiesBaseTest,
    ::testing::Values(BaseCase{"0x1F", Base::hexadecimal}, BaseCase{"0X1f", Base::hexadecimal},
                      BaseCase{"10x5", Base::hexadecimal}, BaseCase{"0x0b1", Base::hexadecimal},
                      BaseCase{"0x", Base::hexadecimal}, BaseCase{"0b101", Base::binary}, BaseCase{"0B1", Base::binary},
                      BaseCase{"10b1", Base::binary}, BaseCase{"42", Base::decimal}, BaseCase{"0400", Base::decimal},
                      // A sign and a fraction still make a decimal number; an exponent does not.
                      BaseCase{"-5", Base::decimal}, BaseCase{"+7", Base::decimal}, BaseCase{"1.5", Base::decimal},
                      BaseCase{"1e3", Base::invalid}, BaseCase{"12ab", Base::invalid}, BaseCase{"zz", Base::invalid},
                      BaseCase{"ff", Base::invalid}, BaseCase{"", Base::invalid}, BaseCase{" 42", Base::invalid},
                      BaseCase{"-", Base::invalid}, BaseCase{".5", Base::invalid}));

struct ConvertCase {
  const char* text;
  quint64 value;
};

void PrintTo(const ConvertCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.text); }

class guiUtilitiesConvertTest : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(guiUtilitiesConvertTest, ReadsTheValueAndSaturates) {
  EXPECT_EQ(guiUtilities::convertMixedBaseStrToInt(QString::fromUtf8(GetParam().text)), GetParam().value)
      << GetParam().text;
}

// All 64 bits set, the largest quint64.
constexpr quint64 kU64Max = ~quint64(0);

// Reading stops at the first character the base does not allow: "0x1G" gives 1, "1.9" gives 1 and
// "0b102" gives binary 10, that is 2. "10x5" and "10b1" both read as 1, "-5" as 0 and "+5" as 5;
// an empty prefix like "0x" reads 0.
INSTANTIATE_TEST_SUITE_P(
    Texts, guiUtilitiesConvertTest,
    ::testing::Values(ConvertCase{"0x1F", 31}, ConvertCase{"0X1f", 31}, ConvertCase{"0b101", 5}, ConvertCase{"0B11", 3},
                      ConvertCase{"42", 42}, ConvertCase{"10x5", 1}, ConvertCase{"10b1", 1}, ConvertCase{"0x", 0},
                      ConvertCase{"0b", 0}, ConvertCase{"abc", 0}, ConvertCase{"", 0}, ConvertCase{"0x1G", 1},
                      ConvertCase{"0x0b1", 0xB1}, ConvertCase{"0b0x1", 0}, ConvertCase{"0b102", 2},
                      ConvertCase{"1.9", 1}, ConvertCase{"1e3", 1}, ConvertCase{"-5", 0}, ConvertCase{"+5", 5},
                      ConvertCase{"0400", 400},
                      // Just below the largest value, exactly it, then beyond it: the read saturates
                      // only past the largest value, and instead of wrapping.
                      ConvertCase{"18446744073709551614", kU64Max - 1},
                      ConvertCase{"18446744073709551615", kU64Max}, ConvertCase{"18446744073709551616", kU64Max},
                      ConvertCase{"1234567890123456789012345", kU64Max},
                      ConvertCase{"0xFFFFFFFFFFFFFFFE", kU64Max - 1},
                      ConvertCase{"0xFFFFFFFFFFFFFFFF", kU64Max}, ConvertCase{"0x10000000000000000", kU64Max},
                      ConvertCase{"0x123456789ABCDEF0123456789", kU64Max},
                      ConvertCase{"-1234567890123456789012345", 0}));

struct PadCase {
  quint64 value;
  Base base;
  quint64 width;
  const char* text;
};

void PrintTo(const PadCase& c, std::ostream* os) {
  *os << c.value << " as " << c.text << " (" << c.width << " bits)";
}

class guiUtilitiesPaddingTest : public ::testing::TestWithParam<PadCase> {};

TEST_P(guiUtilitiesPaddingTest, PrintsInTheBaseAtTheWidth) {
  const PadCase& c = GetParam();
  EXPECT_EQ(guiUtilities::generatePaddedNumericString(c.value, c.base, c.width), QString::fromUtf8(c.text));
}

// Width counts bits, and higher bits are cut: 300 at 8 bits prints 0b00101100, since 300 mod 256
// is 44, and 0xABCD at 12 bits prints 0xBCD, three hex digits. Decimal ignores the width, the
// invalid base prints nothing, and even the largest width stops at twenty hex digits.
INSTANTIATE_TEST_SUITE_P(
    Values, guiUtilitiesPaddingTest,
    ::testing::Values(PadCase{5, Base::binary, 8, "0b00000101"}, PadCase{1, Base::binary, 16, "0b0000000000000001"},
                      PadCase{300, Base::binary, 8, "0b00101100"}, PadCase{300, Base::decimal, 8, "300"},
                      PadCase{5, Base::hexadecimal, 8, "0x05"}, PadCase{0x123, Base::hexadecimal, 16, "0x0123"},
                      PadCase{0x123, Base::hexadecimal, 8, "0x23"}, PadCase{0xABCD, Base::hexadecimal, 12, "0xBCD"},
                      PadCase{7, Base::hexadecimal, 4, "0x7"}, PadCase{0xab, Base::hexadecimal, 8, "0xAB"},
                      PadCase{9, Base::invalid, 8, ""}, PadCase{kU64Max, Base::decimal, 8, "18446744073709551615"},
                      PadCase{kU64Max, Base::hexadecimal, kU64Max, "0x0000FFFFFFFFFFFFFFFF"}));

struct ClampCase {
  const char* text;
  quint32 min;
  quint32 max;
  const char* result;
};

void PrintTo(const ClampCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.text) << " in " << c.min << ".." << c.max;
}

class guiUtilitiesClampTest : public ::testing::TestWithParam<ClampCase> {};

TEST_P(guiUtilitiesClampTest, ClampsAndPrintsInTheTypedBase) {
  const ClampCase& c = GetParam();
  EXPECT_EQ(guiUtilities::applyMinMaxLimits(QString::fromUtf8(c.text), c.min, c.max), QString::fromUtf8(c.result))
      << c.text << " in " << c.min << ".." << c.max;
}

// Values below the minimum rise to it, e.g. "0x0" in 1..255 gives 0x01, and values above the
// maximum drop to it, e.g. "0x100" (256) in 1..255 gives 0x00FF. Decimal results carry no padding
// ("0400" gives 400), and blanks around the text are trimmed (" 0x1F " gives 0x1F), though base
// detection alone rejects them.
INSTANTIATE_TEST_SUITE_P(
    Texts, guiUtilitiesClampTest,
    ::testing::Values(
        ClampCase{" 0x1F ", 0, 255, "0x1F"}, ClampCase{"0x1", 0, 255, "0x01"}, ClampCase{"0x123", 0, 65535, "0x0123"},
        // The width follows the length of the typed text, not the value.
        ClampCase{"0x100", 1, 255, "0x00FF"}, ClampCase{"0x0", 1, 255, "0x01"}, ClampCase{"0xFF", 0, 255, "0xFF"},
        ClampCase{"0X1f", 0, 255, "0x1F"}, ClampCase{"0x", 0, 255, "0x00"}, ClampCase{"0x", 1, 255, "0x01"},
        ClampCase{"0x1G", 0, 255, "0x01"}, ClampCase{"10x5", 0, 255, "0x01"}, ClampCase{"0x5", 0, 65535, "0x05"},
        ClampCase{"0x1FF", 0, 65535, "0x01FF"}, ClampCase{"0x12345", 0, 65535, "0xFFFF"},
        ClampCase{"0b1", 0, 255, "0b00000001"}, ClampCase{"0b11111111", 0, 255, "0b11111111"},
        ClampCase{"0b100000000", 0, 65535, "0b0000000100000000"}, ClampCase{"0B101", 0, 255, "0b00000101"},
        ClampCase{"0b", 0, 255, "0b00000000"}, ClampCase{"10b1", 0, 255, "0b00000001"},
        ClampCase{"5000", 100, 3400, "3400"}, ClampCase{"50", 100, 3400, "100"}, ClampCase{"0400", 100, 3400, "400"},
        ClampCase{"70000", 0, 65535, "65535"}, ClampCase{"0", 1, 255, "1"}, ClampCase{"256", 1, 255, "255"},
        ClampCase{"9600", 300, 1000000, "9600"}, ClampCase{"1000001", 300, 1000000, "1000000"},
        ClampCase{"zz", 0, 255, ""}, ClampCase{"12ab", 0, 255, ""}, ClampCase{"ff", 0, 255, ""},
        ClampCase{"", 0, 255, ""}, ClampCase{"1e3", 0, 65535, ""},
        // A bound is never cut to the typed width: it is widened a byte at a time until it fits.
        ClampCase{"0x1", 300, 1000000, "0x012C"}, ClampCase{"0b1", 300, 1000000, "0b0000000100101100"},
        ClampCase{"0x100000", 300, 1000000, "0x0F4240"}, ClampCase{"0xFFFFFFFF", 0, 4294967295u, "0xFFFFFFFF"},
        // Values of 2^63 and above, and saturated reads, give the maximum; a negative gives the minimum.
        ClampCase{"0xFFFFFFFFFFFFFFFF", 0, 65535, "0xFFFF"}, ClampCase{"0x8000000000000000", 0, 255, "0x00FF"},
        ClampCase{"-5", 300, 1000000, "300"}, ClampCase{"99999999999999999999", 300, 1000000, "1000000"},
        ClampCase{"1234567890123456789012345", 0, 255, "255"}, ClampCase{"1.9", 0, 255, "1"}));

// Every valid text, clamped and read back, lies inside the range.
TEST(guiUtilitiesClampRangeTest, ResultReadsBackInsideTheRange) {
  // Inputs cover each base, the bare prefixes, a negative, a saturating read, an odd prefix and
  // the 32-bit maximum.
  const char* texts[] = {"0x1", "0x100000", "0xFFFFFFFFFFFFFFFF", "0b1", "0b111111111111111111111", "0", "7",
                         "-5", "99999999999999999999", "10x5", "0x", "0b", "4294967295"};
  // Ranges with a zero minimum, a nonzero minimum and the full 32-bit span.
  const quint32 ranges[][2] = {{0, 255}, {1, 255}, {100, 3400}, {0, 65535}, {300, 1000000}, {0, 4294967295u}};
  for (const char* text : texts) {
    for (const auto& range : ranges) {
      const QString out = guiUtilities::applyMinMaxLimits(QString::fromUtf8(text), range[0], range[1]);
      const quint64 value = guiUtilities::convertMixedBaseStrToInt(out);
      EXPECT_GE(value, range[0]) << text << " -> " << out.toStdString();
      EXPECT_LE(value, range[1]) << text << " -> " << out.toStdString();
      // The output's base must match the input's, so clamping never turns a hex entry into
      // decimal.
      EXPECT_EQ(guiUtilities::determineNumericBaseFromStr(out),
                guiUtilities::determineNumericBaseFromStr(QString::fromUtf8(text)))
          << text;
    }
  }
}

struct CountCase {
  const char* text;
  quint64 count;
};

void PrintTo(const CountCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.text); }

class guiUtilitiesByteCountTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(guiUtilitiesByteCountTest, CountsBlankSeparatedFields) {
  EXPECT_EQ(guiUtilities::determineByteCountFromStr(QString::fromUtf8(GetParam().text)), GetParam().count)
      << '"' << GetParam().text << '"';
}

// Fields are split on single blanks after the ends are trimmed, tabs and newlines included, so two
// blanks in a row add an empty field: "0x01  0x02" counts 3. Content is not checked ("zz yy"
// counts 2), and empty or all-blank text counts 0.
INSTANTIATE_TEST_SUITE_P(Texts, guiUtilitiesByteCountTest,
                         ::testing::Values(CountCase{"0x01 0x02 0x03", 3}, CountCase{" 0x01 0x02 ", 2},
                                           CountCase{"0x01  0x02", 3}, CountCase{"zz yy", 2}, CountCase{"0x01", 1},
                                           CountCase{"", 0}, CountCase{"   ", 0}, CountCase{"\t0x01 0x02\n", 2}));

// Expected result per filter: true swallows. Rows hold {decimalDigits, hexValue, hexByteList}.
struct KeyCase {
  QString key;
  // One expected result per filter, in the order of the filters array below.
  bool swallowed[3];
};

TEST(guiUtilitiesFilterKeyDownTest, SwallowsWhatTheFilterDoesNotAllow) {
  // Digits pass every filter; hex letters and x pass only the two hex filters; a space passes only
  // the byte-list filter; other printable characters and the empty key are swallowed by all. Codes
  // 8, 127, 1, 4, 28, 29 and 9 always pass, the other codes tested never do.
  const QList<KeyCase> cases = {
      {"0", {false, false, false}},       {"5", {false, false, false}},       {"9", {false, false, false}},
      {"a", {true, false, false}},        {"F", {true, false, false}},        {"c", {true, false, false}},
      {"x", {true, false, false}},        {"X", {true, false, false}},        {"g", {true, true, true}},
      {"G", {true, true, true}},          {"z", {true, true, true}},          {" ", {true, true, false}},
      {",", {true, true, true}},          {"-", {true, true, true}},          {".", {true, true, true}},
      {key(8), {false, false, false}},    {key(127), {false, false, false}},  {key(1), {false, false, false}},
      {key(4), {false, false, false}},    {key(28), {false, false, false}},   {key(29), {false, false, false}},
      {key(9), {false, false, false}},    {key(30), {true, true, true}},      {key(31), {true, true, true}},
      {key(13), {true, true, true}},      {key(3), {true, true, true}},       {"", {true, true, true}},
      {key(27), {true, true, true}},      {key(11), {true, true, true}},      {key(12), {true, true, true}},
  };
  // Positions here match the columns of swallowed.
  const Filter filters[] = {Filter::decimalDigits, Filter::hexValue, Filter::hexByteList};
  for (const KeyCase& c : cases) {
    for (int f = 0; f < 3; ++f) {
      EXPECT_EQ(guiUtilities::FilterKeyDown(c.key, filters[f]), c.swallowed[f])
          << "key code " << (c.key.isEmpty() ? -1 : c.key.at(0).unicode()) << " filter " << f;
    }
  }
  // An unknown filter lets only the editing keys through.
  EXPECT_TRUE(guiUtilities::FilterKeyDown(QStringLiteral("5"), Filter(7)));
  // Filter(7) names no filter, yet code 8 still passes.
  EXPECT_FALSE(guiUtilities::FilterKeyDown(key(8), Filter(7)));
}

struct AddressCase {
  const char* text;
  bool is8Bit;
  qint64 value;
};

void PrintTo(const AddressCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.text) << (c.is8Bit ? " 8-bit" : " 7-bit");
}

class guiUtilitiesAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(guiUtilitiesAddressTest, ShiftsSevenBitAddresses) {
  const AddressCase& c = GetParam();
  EXPECT_EQ(guiUtilities::getI2C8BitAddress(QString::fromUtf8(c.text), c.is8Bit), c.value) << c.text;
}

// In 7-bit mode the address is shifted left one bit, so 0x50 (80) gives 160 and "0b1" gives 2; in
// 8-bit mode it is returned as read. The all-ones text gives the largest qint64 in both modes.
INSTANTIATE_TEST_SUITE_P(Texts, guiUtilitiesAddressTest,
                         ::testing::Values(AddressCase{"0x50", false, 160}, AddressCase{"0x50", true, 80},
                                           AddressCase{"80", false, 160}, AddressCase{"0b1", false, 2},
                                           AddressCase{"0b1010", true, 10},
                                           AddressCase{"0xFFFFFFFFFFFFFFFF", false, 0x7FFFFFFFFFFFFFFF},
                                           AddressCase{"0xFFFFFFFFFFFFFFFF", true, 0x7FFFFFFFFFFFFFFF}));

}  // namespace
