/*
 * Turns a Qt key press into the one-character text that the key handlers compare against, and says
 * which presses skip those handlers. platformKeyText reads the key code first and falls back to
 * Qt's text. bypassesKeyDown is a separate check with no call order.
 */
#include "ui/common/keyText.h"

#include <QKeyEvent>

QString platformKeyText(const QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_Backspace: return QString(QChar(8));
    case Qt::Key_Delete: return QString(QChar(127));
    case Qt::Key_Home: return QString(QChar(1));
    case Qt::Key_End: return QString(QChar(4));
    case Qt::Key_Left: return QString(QChar(28));
    case Qt::Key_Right: return QString(QChar(29));
    case Qt::Key_Up: return QString(QChar(30));
    case Qt::Key_Down: return QString(QChar(31));
    // Shift+Tab arrives as Backtab and gives the same code as Tab, so a handler cannot tell the
    // two apart by text.
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return QString(QChar(9));
    case Qt::Key_Return: return QString(QChar(13));
    // Keypad Enter gets a code of its own, distinct from Return's 13.
    case Qt::Key_Enter: return QString(QChar(3));
    case Qt::Key_PageUp: return QString(QChar(11));
    case Qt::Key_PageDown: return QString(QChar(12));
    case Qt::Key_Escape: return QString(QChar(27));
    default: break;
  }
  // A control character Qt reports for a Ctrl+letter chord must not pass for an editing key.
  const QString text = event.text();
  // Ctrl+C, reported as "\x03", comes out as U+FFFD, which matches no editing-key code; longer or
  // printable text passes through as Qt gave it.
  if (text.size() == 1 && text.at(0).unicode() < 32) return QString(QChar(0xFFFD));
  return text;
}

bool bypassesKeyDown(const QKeyEvent& event) {
  // Any Ctrl chord returns here, before the key is looked at, so Ctrl with a letter or an editing
  // key alike skips the handler.
  if (event.modifiers() & Qt::ControlModifier) return true;
  switch (event.key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
      return true;
    default:
      return false;
  }
}
