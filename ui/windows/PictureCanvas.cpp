/*
 * Paints whatever picture the source hands back at paint time, stretched over the whole widget,
 * and reports each mouse press.
 */
#include "ui/windows/PictureCanvas.h"

#include <QMouseEvent>
#include <QPainter>

#include <utility>

PictureCanvas::PictureCanvas(Source source, QWidget* parent) : QWidget(parent), source_(std::move(source)) {
  setFocusPolicy(Qt::NoFocus);
}

void PictureCanvas::paintEvent(QPaintEvent*) {
  // An empty source counts as no picture.
  const QPixmap picture = source_ ? source_() : QPixmap();
  if (picture.isNull()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawPixmap(rect(), picture, picture.rect());
}

void PictureCanvas::mousePressEvent(QMouseEvent* event) {
  emit mousePressed();
  // Ignored, so the press also goes on to the parent widget's own handler.
  event->ignore();
}
