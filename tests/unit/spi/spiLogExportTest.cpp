/*
 * Checks spiLogExport::fileText against a table of log texts, each paired with the exact export
 * text it must produce. Every expected export starts with the header row H. After the header comes
 * one row per record that is closed by an empty line. The cases cover an empty log, several
 * records, an emptied field, multi-line data, an unclosed record, CR and CR LF line ends, and
 * commas and quotes left unescaped.
 */
#include "ui/panels/spiLogExport.h"

#include <gtest/gtest.h>

namespace {

// Header row every expected export begins with, even for an empty log; it separates its cells with
// a comma and one blank, while data rows use a comma and two blanks.
const QString H = QStringLiteral("Time, CS, TX(MOSI), RX (MISO)\n");

// Builds one closed record: four labelled lines followed by the empty line that ends it, so
// record("T","A","B","C") ends in "RX (MISO): C\n\n".
QString record(const QString& time, const QString& cs, const QString& tx, const QString& rx) {
  return "Time: " + time + "\nCS: " + cs + "\nTX (MOSI): " + tx + "\nRX (MISO): " + rx + "\n\n";
}

// One table row: name labels the case, log is the input text and file the whole expected output.
struct ExportCase {
  const char* name;
  QString log;
  QString file;
};

// Prints the case by its description so a failing parameter is reported readably.
void PrintTo(const ExportCase& c, std::ostream* os) { *os << c.name; }

class spiLogExportTest : public ::testing::TestWithParam<ExportCase> {};

TEST_P(spiLogExportTest, MakesOneRowPerClosedRecord) {
  EXPECT_EQ(spiLogExport::fileText(GetParam().log), GetParam().file) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Logs, spiLogExportTest,
    ::testing::Values(
        ExportCase{"empty log: the header alone", "", H},
        ExportCase{"one record: two blanks before the last three cells",
                   record("T", "SS0/IO0", "0x01 0x02", "0xA5 0x5A"), H + "T,  SS0/IO0,  0x01 0x02,  0xA5 0x5A\n"},
        ExportCase{"two records in log order", record("T1", "SS0/IO0", "01", "AA") + record("T2", "SS1/IO1", "02", "BB"),
                   H + "T1,  SS0/IO0,  01,  AA\nT2,  SS1/IO1,  02,  BB\n"},
        ExportCase{"emptied transfer field: a tx cell of one blank", record("T", "SS0/IO0", "", "AA"),
                   H + "T,  SS0/IO0,  ,  AA\n"},
        ExportCase{"multi-line data keeps its first line", record("T", "SS0/IO0", "01", "AA\r\nBB"),
                   H + "T,  SS0/IO0,  01,  AA\n"},
        ExportCase{"an empty line in the transfer text ends the record early",
                   record("T", "SS0/IO0", "01\n\n02", "AA"), H + "T,  SS0/IO0,  01, unknown\n"},
        ExportCase{"a record without its closing empty line writes nothing",
                   "Time: T\nCS: SS0/IO0\nTX (MOSI): 01\nRX (MISO): AA\n", H},
        ExportCase{"CR and CR LF end lines too", "Time: T\r\nCS: SS0/IO0\rTX (MOSI): 01\r\nRX (MISO): AA\r\r\n", H + "T,  SS0/IO0,  01,  AA\n"},
        ExportCase{"commas and quotes are written raw", record("T", "SS0/IO0", "1f,20", "\"x\""),
                   H + "T,  SS0/IO0,  1f,20,  \"x\"\n"}));

}  // namespace
