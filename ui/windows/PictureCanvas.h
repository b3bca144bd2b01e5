#pragma once

#include <QPixmap>
#include <QWidget>

#include <functional>

// A transparent drawing area that stretches its picture over the whole area on every paint,
// ignoring the aspect ratio. With no picture it draws nothing, so the window shows through.
class PictureCanvas : public QWidget {
  Q_OBJECT
 public:
  using Source = std::function<QPixmap()>;
  PictureCanvas(Source source, QWidget* parent);

 signals:
  void mousePressed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  Source source_;
};
