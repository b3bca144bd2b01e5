/*
 * Builds the program's single menu bar on first request and rebuilds it if the previous one has
 * been destroyed. The constructor fills File, then Utilities, then Help through three small
 * helpers that add a menu, an item or a separator and stamp the given name on it as objectName, so
 * tests and other code can find each entry by name. Quit is the only item connected here: Ctrl+Q
 * or the menu item runs App::quit(0).
 */
#include "app/MainMenuBar.h"

#include "app/App.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace {

// QPointer becomes null when the bar is destroyed, for instance together with the main window that
// owns it, so instance() then builds a new one.
QPointer<MainMenuBar> theMenuBar;

QMenu* newMenu(QMenuBar* bar, const char* name, const QString& caption) {
  QMenu* menu = bar->addMenu(caption);
  menu->setObjectName(QString::fromLatin1(name));
  // The menu's action in the bar gets the same name, so the top-level entry can also be found
  // among actions.
  menu->menuAction()->setObjectName(QString::fromLatin1(name));
  return menu;
}

QAction* newItem(QMenu* menu, const char* name, const QString& caption) {
  QAction* item = menu->addAction(caption);
  item->setObjectName(QString::fromLatin1(name));
  // Nothing moves to an application menu on any platform.
  item->setMenuRole(QAction::NoRole);
  return item;
}

QAction* newSeparator(QMenu* menu, const char* name) {
  QAction* item = menu->addSeparator();
  item->setObjectName(QString::fromLatin1(name));
  return item;
}

}  // namespace

MainMenuBar* MainMenuBar::instance() {
  // Created without a parent; the window it is installed on becomes its owner.
  if (!theMenuBar) theMenuBar = new MainMenuBar();
  return theMenuBar;
}

MainMenuBar::MainMenuBar() {
  setObjectName(QStringLiteral("MainMenuBar"));
  // The bar lives inside the main window on every platform.
  setNativeMenuBar(false);
  buildFileMenu();
  buildUtilitiesMenu();
  buildHelpMenu();
}

void MainMenuBar::buildFileMenu() {
  fileMenu_ = newMenu(this, "FileMenu", QStringLiteral("&File"));
  fileQuit_ = newItem(fileMenu_, "FileQuit", QStringLiteral("&Quit"));
  fileQuit_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  // An application-wide shortcut fires from any window of the program, not only from the window
  // holding the bar.
  fileQuit_->setShortcutContext(Qt::ApplicationShortcut);
  // The bar is the context object, so this connection ends when the bar is destroyed.
  connect(fileQuit_, &QAction::triggered, this, [] { App::quit(0); });
}

void MainMenuBar::buildUtilitiesMenu() {
  utilitiesMenu_ = newMenu(this, "UtilitiesMenu", QStringLiteral("Utilities"));
  utilitiesReplayLogicCapture_ =
      newItem(utilitiesMenu_, "UtilitiesReplayLogicCapture", QStringLiteral("Replay Logic Capture..."));
  mnuOptionsSeparator0_ = newSeparator(utilitiesMenu_, "mnuOptionsSeparator0");
  // Present and enabled, with nothing behind it.
  mnuPreferences_ = newItem(utilitiesMenu_, "mnuPreferences", QStringLiteral("Preferences..."));
}

void MainMenuBar::buildHelpMenu() {
  helpMenu_ = newMenu(this, "HelpMenu", QStringLiteral("Help"));
  helpHarnessPinout_ = newItem(helpMenu_, "HelpHarnessPinout", QStringLiteral("Wire Harness Pinout"));
  helpBreadboardPinout_ = newItem(helpMenu_, "HelpBreadboardPinout", QStringLiteral("Breadboard Breakout Pinout"));
  untitledSeparator_ = newSeparator(helpMenu_, "UntitledSeparator");
  helpUsersGuide_ = newItem(helpMenu_, "HelpUsersGuide", QStringLiteral("Users Guide"));
  helpCustomerSupport_ = newItem(helpMenu_, "HelpCustomerSupport", QStringLiteral("Customer Support"));
  untitledSeparator0_ = newSeparator(helpMenu_, "UntitledSeparator0");
  helpCheckForUpdates_ = newItem(helpMenu_, "HelpCheckForUpdates", QStringLiteral("Check For Updates"));
  helpAbout_ = newItem(helpMenu_, "HelpAbout", QStringLiteral("About"));
}
