#include "ui/common/enhanceTextField.h"

#include "ui/common/keyText.h"

#include <QFocusEvent>
#include <QKeyEvent>

enhanceTextField::enhanceTextField(QWidget* parent) : QLineEdit(parent) {}

void enhanceTextField::ApplyNewValue() {}

void enhanceTextField::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    emit ApplyValue();
    return;
  }
  if (KeyDown && !bypassesKeyDown(*event) && KeyDown(platformKeyText(*event))) {
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void enhanceTextField::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // The field keeps its focus inside a window that merely went to the back (or under a popup or
  // a message box raised by ApplyValue itself); applying then would run the handler re-entrantly.
  if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) return;
  emit LostFocus();
  emit ApplyValue();
}
