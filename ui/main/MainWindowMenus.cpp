// The main window's menu commands and its byte printer.

#include "ui/main/MainWindow.h"

#include "app/MainMenuBar.h"
#include "app/Pictures.h"
#include "platform/Services.h"
#include "ui/windows/AboutWindow.h"
#include "ui/windows/LogicPlaybackWindow.h"
#include "ui/windows/PinoutWindow.h"

#include <QAction>

namespace {

// The maker's support site: customer support at its root, the users guide under "/software".
const QString kSupportSite = QStringLiteral("https://support.tarvo.example");

// Shows, raises and activates, so a window that is already open but hidden or behind others comes
// to the front as well.
void bringToFront(QWidget* window) {
  window->show();
  window->raise();
  window->activateWindow();
}

// Makes a new pinout window with `parent` on each call; the picture is set before the window is
// shown and the title after.
void showPinout(QWidget* parent, const QPixmap& picture, const QString& title) {
  auto* window = new PinoutWindow(parent);
  window->pinoutImage = picture;
  window->show();
  window->setWindowTitle(title);
}

}  // namespace

void MainWindow::AddMenuHandlers() {
  // Each item's triggered signal goes straight to its handler; the bool the handler returns is
  // dropped by the connection.
  MainMenuBar* bar = MainMenuBar::instance();
  // Registering twice must not run a command twice.
  const auto on = [this](QAction* item, bool (MainWindow::*handler)()) {
    connect(item, &QAction::triggered, this, handler, Qt::UniqueConnection);
  };
  on(bar->HelpAbout(), &MainWindow::_HelpAbout_Action);
  on(bar->HelpBreadboardPinout(), &MainWindow::_HelpBreadboardPinout_Action);
  on(bar->HelpCheckForUpdates(), &MainWindow::_HelpCheckForUpdates_Action);
  on(bar->HelpCustomerSupport(), &MainWindow::_HelpCustomerSupport_Action);
  on(bar->HelpHarnessPinout(), &MainWindow::_HelpHarnessPinout_Action);
  on(bar->HelpUsersGuide(), &MainWindow::_HelpUsersGuide_Action);
  on(bar->UtilitiesReplayLogicCapture(), &MainWindow::_OptionsReplayLogicCapture_Action);
}

bool MainWindow::_HelpAbout_Action() {
  bringToFront(AboutWindow::instance(this));
  return true;
}

bool MainWindow::_HelpBreadboardPinout_Action() {
  showPinout(this, imgBreadboardPinout(), QStringLiteral("Tarvo Vexo Breadboard Breakout Pinout"));
  return true;
}

// Returns whatever checkSoftwareUpdate returns, while the other commands here always return true.
bool MainWindow::_HelpCheckForUpdates_Action() { return checkSoftwareUpdate(false); }

bool MainWindow::_HelpCustomerSupport_Action() {
  Services::instance().openUrl(QUrl(kSupportSite));
  return true;
}

bool MainWindow::_HelpHarnessPinout_Action() {
  showPinout(this, imgTarvoPinout(), QStringLiteral("Tarvo Vexo Wire Harness Pinout"));
  return true;
}

bool MainWindow::_HelpUsersGuide_Action() {
  Services::instance().openUrl(QUrl(kSupportSite + QStringLiteral("/software")));
  return true;
}

bool MainWindow::_OptionsReplayLogicCapture_Action() {
  bringToFront(LogicPlaybackWindow::instance(this));
  return true;
}

// Two upper-case hex digits of one byte: 10 gives "0A", 255 gives "FF"; anything above 255 gives
// the text "Error", and -1 gives "FF".
QString MainWindow::Hex8(qint64 value) {
  if (value > 255) return QStringLiteral("Error");
  // The low byte, also for negative values.
  return QStringLiteral("%1").arg(quint64(value) & 0xFFu, 2, 16, QLatin1Char('0')).toUpper();
}
