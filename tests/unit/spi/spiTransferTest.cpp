/*
 * Exercises spiTransfer, which turns typed hex text into SPI commands. fromText either splits the
 * text into tokens prefixed with 0x, or refuses it with a message and no tokens. commands turns
 * the tokens into a host-adapter command list in one of two forms. The single-command form sends
 * one SPI0 WHR framed by chip-select level changes. The buffered form clears BUF0, writes the
 * tokens in lines of at most 32, runs SPI0 TXRX and reads the buffer back. usesSingleCommand picks
 * the form from a command-set version text.
 */
#include "ui/panels/spiTransfer.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

using State = tarvoHostAdapter::tarvoSerialCommManagerState;

// Keeps only the command texts, dropping each one's expected state, for checks that care about
// wording and order alone.
QStringList texts(const tarvoHostAdapter::commandList& commands) {
  QStringList out;
  for (const auto& c : commands) out << c.first;
  return out;
}

// n tokens "t1".."tn" written as hex bytes 01..n (two digits, no prefix).
QString numbered(int n) {
  QStringList tokens;
  // Two lowercase hex digits with no 0x, so numbered(12) gives "01 02 ... 0a 0b 0c" and token i
  // stands for byte i.
  for (int i = 1; i <= n; ++i) tokens << QStringLiteral("%1").arg(i, 2, 16, QLatin1Char('0'));
  return tokens.join(u' ');
}

// Expected buffered write of tokens first..last at a byte offset, each written as 0x plus two
// lowercase digits; line(32, 33, 40) gives "BUF0 WRITE 32 0x21 ... 0x28".
QString line(int offset, int first, int last) {
  QString out = QStringLiteral("BUF0 WRITE ") + QString::number(offset);
  for (int i = first; i <= last; ++i) out += QStringLiteral(" 0x%1").arg(i, 2, 16, QLatin1Char('0'));
  return out;
}

struct TokenCase {
  const char* text;
  QStringList tokens;
};

void PrintTo(const TokenCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.text); }

class spiTransferTokenTest : public ::testing::TestWithParam<TokenCase> {};

// Texts of separators only, such as "   " and ",,", still count as non-empty and unrefused, just
// with no tokens.
TEST_P(spiTransferTokenTest, CutsTheTextIntoPrefixedTokens) {
  const spiTransfer transfer = spiTransfer::fromText(QString::fromUtf8(GetParam().text));
  EXPECT_FALSE(transfer.isEmpty());
  EXPECT_EQ(transfer.refusal(), QString());
  EXPECT_EQ(transfer.tokens(), GetParam().tokens) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, spiTransferTokenTest,
    ::testing::Values(
        TokenCase{"1f 20 ff", {"0x1f", "0x20", "0xff"}}, TokenCase{"1f,20,ff", {"0x1f", "0x20", "0xff"}},
        // With a blank present a comma stays inside its token.
        TokenCase{"1f, 20", {"0x1f,", "0x20"}}, TokenCase{"  1f   20  ", {"0x1f", "0x20"}},
        TokenCase{"0X1F 0x02", {"0X1F", "0x02"}}, TokenCase{"7", {"0x7"}},
        // Pasted line breaks and tabs separate like blanks.
        TokenCase{"01\n02\r\n03\t04", {"0x01", "0x02", "0x03", "0x04"}},
        TokenCase{"   ", {}}, TokenCase{",,", {}}));

struct RefusalCase {
  const char* text;
  const char* message;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.text); }

class spiTransferRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

// A refusal must always come with an empty token list, so no part of a refused text is left to
// send.
TEST_P(spiTransferRefusalTest, RefusesWithTheMessageAndNoTokens) {
  const spiTransfer transfer = spiTransfer::fromText(QString::fromUtf8(GetParam().text));
  EXPECT_EQ(transfer.refusal(), QString::fromUtf8(GetParam().message));
  EXPECT_TRUE(transfer.tokens().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, spiTransferRefusalTest,
    ::testing::Values(
        RefusalCase{"100", "Out of byte range (0-FF): 0x100 (256)"},
        // The first token out of range ends the check: nothing before it is kept.
        RefusalCase{"01 1FF 02", "Out of byte range (0-FF): 0x1FF (511)"},
        RefusalCase{"0X1FF", "Out of byte range (0-FF): 0X1FF (511)"},
        RefusalCase{"123456789abcdef0123", "Out of byte range (0-FF): 0x123456789abcdef0123 (18446744073709551615)"},
        RefusalCase{"01 g2", "Only hexadecimal bytes separated by blanks or commas can be transferred: \"g\" is not allowed."},
        RefusalCase{"01+BTLDR", "Only hexadecimal bytes separated by blanks or commas can be transferred: \"+\" is not allowed."},
        RefusalCase{"01\v02", "Only hexadecimal bytes separated by blanks or commas can be transferred: U+000B is not allowed."},
        // A token that would lose digits (or that has none) is not taken for a byte.
        RefusalCase{"0x01,0x02\n0x03,0x04", "Not a hexadecimal byte: 0x01,0x02"},
        RefusalCase{"01 12x34", "Not a hexadecimal byte: 12x34"},
        RefusalCase{"01 , 02", "Not a hexadecimal byte: ,"},
        RefusalCase{"0x 01", "Not a hexadecimal byte: 0x"},
        RefusalCase{"1f0x", "Not a hexadecimal byte: 1f0x"}));

// A null text is reported empty with no refusal, unlike a text of blanks, which is a non-empty
// transfer of zero bytes.
TEST(spiTransferTest, EmptyTextIsNothingToDo) {
  const spiTransfer transfer = spiTransfer::fromText(QString());
  EXPECT_TRUE(transfer.isEmpty());
  EXPECT_TRUE(transfer.refusal().isEmpty());
}

TEST(spiTransferTest, SingleCommandFormFramesTheHexRunWithChipSelect) {
  const spiTransfer transfer = spiTransfer::fromText(QStringLiteral("7 0xa FF"));
  // With chip select on IO0 driven LOW, the bytes go in one WHR as uppercase two-digit hex: "7 0xa
  // FF" becomes 070AFF with a count of 3.
  const tarvoHostAdapter::commandList expected{{"SPI0 BEGIN", State::spiBegin},
                                             {"IO0 VALUE LOW", State::chipSelectLow},
                                             {"SPI0 WHR 0 3 070AFF", State::spiWriteRead},
                                             {"IO0 VALUE HIGH", State::chipSelectHigh},
                                             {"SPI0 END", State::spiEnd}};
  EXPECT_EQ(transfer.commands(0, true, true), expected);
  // Chip select on IO1 with the second argument false inverts the levels, HIGH during the transfer
  // and LOW after; the comma of "0x1f," does not reach the hex run.
  EXPECT_EQ(texts(spiTransfer::fromText(QStringLiteral("1f, 20")).commands(1, false, true)),
            (QStringList{"SPI0 BEGIN", "IO1 VALUE HIGH", "SPI0 WHR 0 2 1F20", "IO1 VALUE LOW", "SPI0 END"}));
  // A text of blanks is a transfer of no bytes.
  EXPECT_EQ(texts(spiTransfer::fromText(QStringLiteral("   ")).commands(0, true, true)).at(2), "SPI0 WHR 0 0 ");
}

struct BufferedCase {
  int tokens;
  QStringList writes;
};

void PrintTo(const BufferedCase& c, std::ostream* os) { *os << c.tokens << " tokens"; }

class spiTransferBufferedTest : public ::testing::TestWithParam<BufferedCase> {};

TEST_P(spiTransferBufferedTest, WritesFullLinesThenTheTailLine) {
  const int n = GetParam().tokens;
  const QString count = QString::number(n);
  QStringList expected{"SPI0 BEGIN", "IO0 VALUE LOW", "BUF0 CLEAR"};
  expected << GetParam().writes;
  // After the writes the full count goes to TXRX, chip select is released and SPI ended, and only
  // then is the buffer read back.
  expected << "SPI0 TXRX BUF0 " + count << "IO0 VALUE HIGH" << "SPI0 END" << "BUF0 READ " + count;
  // Zero tokens uses a single blank, since a null text would be an empty transfer rather than one
  // of no bytes.
  const tarvoHostAdapter::commandList commands =
      spiTransfer::fromText(n == 0 ? QStringLiteral(" ") : numbered(n)).commands(0, true, false);
  EXPECT_EQ(texts(commands), expected);
  // Each write line must carry bufferWrite, and the last command, the read, bufferRead.
  for (const auto& c : commands) {
    if (c.first.startsWith(QStringLiteral("BUF0 WRITE"))) {
      EXPECT_EQ(c.second, State::bufferWrite);
    }
  }
  EXPECT_EQ(commands.last().second, State::bufferRead);
}

// Counts around the 32-token line size: 32 and 64 end in an empty tail write at the next offset,
// while 33 and 40 put the remainder in a line at offset 32.
INSTANTIATE_TEST_SUITE_P(
    Counts, spiTransferBufferedTest,
    ::testing::Values(BufferedCase{0, {"BUF0 WRITE 0"}}, BufferedCase{5, {line(0, 1, 5)}},
                      BufferedCase{32, {line(0, 1, 32), "BUF0 WRITE 32"}},
                      BufferedCase{33, {line(0, 1, 32), line(32, 33, 33)}},
                      BufferedCase{40, {line(0, 1, 32), line(32, 33, 40)}},
                      BufferedCase{64, {line(0, 1, 32), line(32, 33, 64), "BUF0 WRITE 64"}}));

TEST(spiTransferTest, BufferedFormSendsTheTokensAsTyped) {
  // The buffered form copies the tokens as typed, comma and letter case included, unlike the
  // single-command form, which re-encodes them as uppercase digits.
  EXPECT_EQ(texts(spiTransfer::fromText(QStringLiteral("1f, 0X20")).commands(0, true, false)).at(3),
            "BUF0 WRITE 0 0x1f, 0X20");
}

TEST(spiTransferTest, CommandSetVersionAboveZeroChoosesTheSingleCommandForm) {
  // "0" and "-NG" give the buffered form; the versions above zero here, including "0.5" and texts
  // with a leading blank, give the single command.
  EXPECT_FALSE(spiTransfer::usesSingleCommand(QStringLiteral("0")));
  EXPECT_FALSE(spiTransfer::usesSingleCommand(QStringLiteral("-NG")));
  EXPECT_TRUE(spiTransfer::usesSingleCommand(QStringLiteral(" 1.0")));
  EXPECT_TRUE(spiTransfer::usesSingleCommand(QStringLiteral(" 2.0")));
  EXPECT_TRUE(spiTransfer::usesSingleCommand(QStringLiteral("0.5")));
}

}  // namespace
