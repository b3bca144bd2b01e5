// Writes a PNG of each auxiliary window and of each picture into the folder given.

#include "app/Pictures.h"
#include "ui/windows/AboutWindow.h"
#include "ui/windows/LogicPlaybackWindow.h"
#include "ui/windows/PinoutWindow.h"
#include "ui/windows/SplashWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QTimer>

#include <cstdio>

namespace {

// Shows the window, lets pending events run so its layout and painting settle, then grabs it into
// "<name>.png" in dir; a failed write is reported on stderr and returns false.
bool save(QWidget* window, const QDir& dir, const QString& name) {
  window->show();
  QApplication::processEvents();
  const bool ok = window->grab().save(dir.filePath(name + QStringLiteral(".png")));
  if (!ok) std::fprintf(stderr, "could not write %s\n", qPrintable(name));
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // mkpath creates the folder and any missing parents, and it also succeeds when the folder
  // already exists.
  const QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots"));
  if (!QDir().mkpath(dir.path())) return 1;
  bool ok = true;

  const struct {
    const char* name;
    QPixmap picture;
  } pictures[] = {{"imgSplash", imgSplash()},
                  {"imgTarvoPinout", imgTarvoPinout()},
                  {"imgBreadboardPinout", imgBreadboardPinout()}};
  for (const auto& p : pictures) {
    // ok comes last in the expression so every picture is still tried after a failure; a null
    // picture counts as a failure and writes nothing.
    ok = !p.picture.isNull() && p.picture.save(dir.filePath(QStringLiteral("picture-%1.png").arg(p.name))) && ok;
  }

  SplashWindow* splash = SplashWindow::instance();
  // Stopped before showing, so that timer cannot fire while save() processes events.
  splash->tmrSplash->stop();
  ok = save(splash, dir, QStringLiteral("splash")) && ok;
  delete splash;

  AboutWindow* about = AboutWindow::instance();
  ok = save(about, dir, QStringLiteral("about")) && ok;
  delete about;

  const struct {
    const char* name;
    QPixmap picture;
    const char* title;
    QSize size;
  } pinouts[] = {{"pinout-harness", imgTarvoPinout(), "Tarvo Vexo Wire Harness Pinout", {600, 400}},
                 {"pinout-breadboard", imgBreadboardPinout(), "Tarvo Vexo Breadboard Breakout Pinout", {600, 400}},
                 {"pinout-harness-wide", imgTarvoPinout(), "Tarvo Vexo Wire Harness Pinout", {900, 300}},
                 {"pinout-empty", QPixmap(), "Tarvo Vexo Wire Harness Pinout", {600, 400}}};
  for (const auto& p : pinouts) {
    // A fresh window for each entry; the resize after show() takes effect in save()'s
    // processEvents, and the empty QPixmap entry captures the window with no picture.
    auto* pinout = new PinoutWindow();
    pinout->pinoutImage = p.picture;
    pinout->show();
    pinout->setWindowTitle(QString::fromLatin1(p.title));
    pinout->resize(p.size);
    ok = save(pinout, dir, QString::fromLatin1(p.name)) && ok;
    delete pinout;
  }

  LogicPlaybackWindow* replay = LogicPlaybackWindow::instance();
  const char* protocols[] = {"SPI", "I2C", "UART"};
  for (int row = 0; row < 3; ++row) {
    // The file name comes from protocols[row], so those names must follow the combo's first three
    // rows in order.
    replay->cboPlaybackProtocol->setCurrentIndex(row);
    ok = save(replay, dir, QStringLiteral("replay-%1").arg(QString::fromLatin1(protocols[row]).toLower())) && ok;
  }
  delete replay;

  std::printf("screenshots in %s\n", qPrintable(QDir(dir).absolutePath()));
  return ok ? 0 : 1;
}
