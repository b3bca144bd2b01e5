/*
 * Opens a resizable, white pinout window whose canvas reads pinoutImage on every paint. Each show
 * and each resize fits the canvas inside a 10 px margin.
 */
#include "ui/windows/PinoutWindow.h"

#include "ui/windows/PictureCanvas.h"
#include "ui/windows/windowFlags.h"

PinoutWindow::PinoutWindow(QWidget* parent) : QWidget(parent, documentWindowFlags()) {
  setObjectName(QStringLiteral("PinoutWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  resize(600, 400);
  setMinimumSize(64, 64);
  setMaximumSize(32000, 32000);
  setWindowTitle(QStringLiteral("Tarvo Vexo Pinout"));
  setWhiteBackground(this);

  // The lambda reads the member at each paint, so a picture assigned later shows at the next
  // repaint.
  canvasPinout = new PictureCanvas([this] { return pinoutImage; }, this);
  canvasPinout->setObjectName(QStringLiteral("canvasPinout"));
  canvasPinout->setGeometry(0, 0, 600, 407);
  // Does nothing here, because the window is not yet visible; showEvent does the first fit.
  Open();
}

void PinoutWindow::Open() { RedrawPinout(); }

void PinoutWindow::RedrawPinout() {
  // Skipping a hidden window means a size change made before showing is fitted when showEvent
  // runs.
  if (!isVisible()) return;
  canvasPinout->setGeometry(10, 10, width() - 20, height() - 20);
}

void PinoutWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  RedrawPinout();
}

void PinoutWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  RedrawPinout();
}
