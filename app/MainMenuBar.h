#pragma once

#include <QMenuBar>

class QAction;
class QMenu;

// The program's one menu bar: File, Utilities and Help. Built on first request and installed on
// the main window, which takes ownership; if that window goes away, the next request builds a
// fresh bar. Every item's QAction carries the item's name as its objectName.
class MainMenuBar : public QMenuBar {
  Q_OBJECT
 public:
  // The single menu bar, created on first use.
  static MainMenuBar* instance();

  QMenu* FileMenu() const { return fileMenu_; }
  QAction* FileQuit() const { return fileQuit_; }

  QMenu* UtilitiesMenu() const { return utilitiesMenu_; }
  QAction* UtilitiesReplayLogicCapture() const { return utilitiesReplayLogicCapture_; }
  QAction* mnuOptionsSeparator0() const { return mnuOptionsSeparator0_; }
  QAction* mnuPreferences() const { return mnuPreferences_; }

  QMenu* HelpMenu() const { return helpMenu_; }
  QAction* HelpHarnessPinout() const { return helpHarnessPinout_; }
  QAction* HelpBreadboardPinout() const { return helpBreadboardPinout_; }
  QAction* UntitledSeparator() const { return untitledSeparator_; }
  QAction* HelpUsersGuide() const { return helpUsersGuide_; }
  QAction* HelpCustomerSupport() const { return helpCustomerSupport_; }
  QAction* UntitledSeparator0() const { return untitledSeparator0_; }
  QAction* HelpCheckForUpdates() const { return helpCheckForUpdates_; }
  QAction* HelpAbout() const { return helpAbout_; }

 private:
  MainMenuBar();
  void buildFileMenu();
  void buildUtilitiesMenu();
  void buildHelpMenu();

  QMenu* fileMenu_ = nullptr;
  QAction* fileQuit_ = nullptr;
  QMenu* utilitiesMenu_ = nullptr;
  QAction* utilitiesReplayLogicCapture_ = nullptr;
  QAction* mnuOptionsSeparator0_ = nullptr;
  QAction* mnuPreferences_ = nullptr;
  QMenu* helpMenu_ = nullptr;
  QAction* helpHarnessPinout_ = nullptr;
  QAction* helpBreadboardPinout_ = nullptr;
  QAction* untitledSeparator_ = nullptr;
  QAction* helpUsersGuide_ = nullptr;
  QAction* helpCustomerSupport_ = nullptr;
  QAction* untitledSeparator0_ = nullptr;
  QAction* helpCheckForUpdates_ = nullptr;
  QAction* helpAbout_ = nullptr;
};
