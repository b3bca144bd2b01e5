#pragma once

#include <QPixmap>
#include <QWidget>

class PictureCanvas;

// A resizable window showing one pinout picture stretched over it with a 10 px margin. Any number
// may be open; closing one destroys it and releases its picture.
class PinoutWindow : public QWidget {
  Q_OBJECT
 public:
  explicit PinoutWindow(QWidget* parent = nullptr);

  // The picture to show; null until set (then the window stays white).
  QPixmap pinoutImage;

  PictureCanvas* canvasPinout = nullptr;

  // Fits the canvas to the window, 10 px in from every edge; only while the window is visible.
  void RedrawPinout();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Open();
};
