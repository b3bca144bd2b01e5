/*
 * Puts a combo box's selected-row text back over typed text, and reports whether the shown text
 * was a chosen row.
 */
#include "ui/panels/listChoice.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace listChoice {

bool rowChosen(QComboBox& list) {
  const QString row = list.itemText(list.currentIndex());
  if (list.currentText() == row) return true;
  // Signals stay blocked while the row's text is restored, so the restore raises no change of its
  // own.
  const QSignalBlocker quiet(list);
  list.setEditText(row);
  return false;
}

}  // namespace listChoice
