#pragma once

#include <QByteArray>

class QTreeWidget;

// The I2C transaction log as a file: the header line, then one line per row with its five cells
// joined by ", ", every line ended by "\n", in UTF-8. Cells are written as they stand.
namespace I2CLogFile {

QByteArray content(const QTreeWidget& log);

}  // namespace I2CLogFile
