#include "ui/windows/SplashWindow.h"

#include "app/App.h"
#include "app/Pictures.h"
#include "ui/windows/PictureCanvas.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <cmath>

namespace {

QPointer<SplashWindow> theSplash;

const QColor kTextColour(0x20, 0x26, 0x2E);

QLabel* makeLabel(QWidget* parent, const char* name, const QRect& geometry, int pixelSize, bool bold) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(geometry);
  label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  QFont font(QStringLiteral("Calibri"));
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, kTextColour);
  palette.setColor(QPalette::Window, Qt::white);
  label->setPalette(palette);
  // Opaque in the form; Open lets the picture show through.
  label->setAutoFillBackground(true);
  return label;
}

}  // namespace

SplashWindow* SplashWindow::instance() {
  if (!theSplash) theSplash = new SplashWindow();
  return theSplash;
}

QPoint SplashWindow::centredPosition(const QSize& screenSize) {
  // Truncation goes toward zero. A 1366 by 768 screen gives left 483 and top 259, and a screen 200
  // px high gives top -25.
  const int top = int(std::trunc((double(screenSize.height()) - 250.0) / 2.0));
  const int left = int(std::trunc((double(screenSize.width()) - 400.0) / 2.0));
  return {left, top};
}

SplashWindow::SplashWindow() : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("SplashWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(400, 250);
  setWindowTitle(QStringLiteral("Splash"));
  setModal(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::white);
  setPalette(palette);
  setAutoFillBackground(true);

  // The canvas covers the whole dialog, so its press signal, not the dialog, is what closes on a
  // click.
  canvasLogo = new PictureCanvas(&imgSplash, this);
  canvasLogo->setObjectName(QStringLiteral("canvasLogo"));
  canvasLogo->setGeometry(0, 0, 400, 250);
  connect(canvasLogo, &PictureCanvas::mousePressed, this, &QWidget::close);

  // lblVersion is a child of the canvas, while lblLegal is a child of the dialog.
  lblVersion = makeLabel(canvasLogo, "lblVersion", QRect(0, 190, 400, 20), 16, true);

  // Runs from creation; the first firing ends the splash.
  tmrSplash = new QTimer(this);
  tmrSplash->setObjectName(QStringLiteral("tmrSplash"));
  tmrSplash->setInterval(2500);
  tmrSplash->setTimerType(Qt::PreciseTimer);
  connect(tmrSplash, &QTimer::timeout, this, &QWidget::close);
  // Started in the constructor, so the 2.5 s count from when the splash is built, not from when it
  // is shown.
  tmrSplash->start();

  lblLegal = makeLabel(this, "lblLegal", QRect(0, 224, 400, 20), 9, false);

  Open();
}

void SplashWindow::Open() {
  // Filling turned off, so the logo shows behind both texts.
  lblVersion->setAutoFillBackground(false);
  lblLegal->setAutoFillBackground(false);
  lblVersion->setText(QStringLiteral(" v") + App::VersionString());
  // The year comes from App::BuildDate(), not from the current date.
  lblLegal->setText(QStringLiteral("Copyright \u00A9 %1 Tarvo. All rights reserved.").arg(App::BuildDate().date().year()));
  const QList<QScreen*> screens = QGuiApplication::screens();
  if (!screens.isEmpty()) {
    const QRect screen = screens.first()->geometry();
    // Offset by the screen's top-left corner, so the splash is centred on that screen even when it
    // is not at the origin.
    move(screen.topLeft() + centredPosition(screen.size()));
  }
}

void SplashWindow::keyPressEvent(QKeyEvent* event) {
  // Any key ends the splash, not only Escape.
  event->ignore();
  close();
}

void SplashWindow::mousePressEvent(QMouseEvent*) { close(); }

void SplashWindow::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() != QEvent::ActivationChange) return;
  // Without wasActive_, a splash that is not yet active when it first shows would close on its
  // first activation change.
  if (isActiveWindow()) {
    wasActive_ = true;
  } else if (wasActive_) {
    close();
  }
}
