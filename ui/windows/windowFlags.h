#pragma once

#include <QPalette>
#include <QWidget>

// A document window with close and minimise buttons only.
inline Qt::WindowFlags documentWindowFlags() {
  return Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
         Qt::WindowMinimizeButtonHint;
}

inline void setWhiteBackground(QWidget* window) {
  QPalette palette = window->palette();
  palette.setColor(QPalette::Window, Qt::white);
  window->setPalette(palette);
  window->setAutoFillBackground(true);
}
