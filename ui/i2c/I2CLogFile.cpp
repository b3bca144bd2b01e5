/*
 * Walks the tree's top-level rows in view order and builds the whole log as one text before
 * encoding; child items are never read.
 */
#include "ui/i2c/I2CLogFile.h"

#include <QString>
#include <QTreeWidget>

namespace I2CLogFile {

QByteArray content(const QTreeWidget& log) {
  constexpr int kColumns = 5;
  const QString separator = QStringLiteral(", ");
  QString text = QStringLiteral("Time, Address, R/W, Len, Data\n");
  const int rows = log.topLevelItemCount();
  for (int row = 0; row < rows; ++row) {
    const QTreeWidgetItem* item = log.topLevelItem(row);
    for (int column = 0; column < kColumns; ++column) {
      // The separator goes before each cell but the first, so no line ends with one; an empty log
      // yields only the header.
      if (column > 0) text += separator;
      text += item->text(column);
    }
    text += u'\n';
  }
  return text.toUtf8();
}

}  // namespace I2CLogFile
