#include "ui/windows/AboutWindow.h"

#include "app/App.h"
#include "ui/windows/windowFlags.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>

namespace {

QPointer<AboutWindow> theAbout;

}  // namespace

AboutWindow* AboutWindow::instance(QWidget* parent) {
  // `parent` counts only when a window is built; while one is open, later calls ignore it.
  if (!theAbout) theAbout = new AboutWindow(parent);
  return theAbout;
}

AboutWindow::AboutWindow(QWidget* parent) : QWidget(parent, documentWindowFlags()) {
  setObjectName(QStringLiteral("AboutWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(320, 88);
  setWindowTitle(QStringLiteral("About"));
  setWhiteBackground(this);

  AboutText = new QLabel(this);
  AboutText->setObjectName(QStringLiteral("AboutText"));
  AboutText->setGeometry(9, 22, 300, 48);
  AboutText->setAlignment(Qt::AlignCenter);
  AboutText->setTextInteractionFlags(Qt::NoTextInteraction);
  AboutText->setFont(QFont(QStringLiteral("Calibri")));
  QPalette palette = AboutText->palette();
  palette.setColor(QPalette::WindowText, Qt::black);
  AboutText->setPalette(palette);

  // Centred on the screen, not on the parent window.
  QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
  // With no screen at all, the window keeps the position Qt gives it.
  if (screen) {
    const QRect area = screen->geometry();
    move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
  }
  Open();
}

void AboutWindow::Open() {
  AboutText->setText(QStringLiteral("Orvanta\nVersion %1\n%2").arg(App::VersionString(), App::Copyright()));
}
