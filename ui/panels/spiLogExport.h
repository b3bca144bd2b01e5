#pragma once

#include <QString>

// The SPI transaction log file made from the log's text: a header line, then one comma-separated
// line per record. Records are read back line by line by their labels, and a record ends at an
// empty line.
namespace spiLogExport {

inline const QString kHeader = QStringLiteral("Time, CS, TX(MOSI), RX (MISO)");

// The whole file: the header and every row, each line ended by "\n". Any line end in the log
// (CR, LF or CR LF) ends a line.
QString fileText(const QString& log);

}  // namespace spiLogExport
