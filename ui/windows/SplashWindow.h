#pragma once

#include <QDialog>
#include <QPoint>
#include <QSize>

class QLabel;
class QTimer;
class PictureCanvas;

// Frameless picture shown modally at start. Closes 2.5 s after it is built, or at once on a key,
// a mouse press or when it stops being the active window; closing destroys it.
class SplashWindow : public QDialog {
  Q_OBJECT
 public:
  // The open splash, built (and centred) when none is open.
  static SplashWindow* instance();

  // Top-left corner on a main screen of that size: each half-difference truncated toward zero.
  static QPoint centredPosition(const QSize& screenSize);

  PictureCanvas* canvasLogo = nullptr;
  QLabel* lblVersion = nullptr;
  QTimer* tmrSplash = nullptr;
  QLabel* lblLegal = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  SplashWindow();
  void Open();

  bool wasActive_ = false;
};
