/*
 * Tests the main menu bar singleton and the quit path it drives. The first two tests check that
 * the bar has three menus whose items appear in order with the expected captions, separators and
 * shortcuts. They also check that the named accessors return those same actions and that a deleted
 * bar is rebuilt by the next instance() call. The AppQuitTest fixture swaps the event-loop exit
 * for a recorder so exit codes can be checked without ending the process, and its TearDown clears
 * the hooks, the quit state and the exit flag so each test starts fresh. The remaining tests cover
 * quitting from the menu, the Ctrl+Q shortcut from another window, and closing a watched main
 * window.
 */
#include "app/App.h"
#include "app/MainMenuBar.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QWidget>

namespace {

// One expected menu item; rows are listed File, then Utilities, then Help, matching the order in
// which the menus' actions are concatenated below.
struct ItemRow {
  const char* menu;
  const char* name;
  const char* caption;  // "-" for a separator
  QKeySequence shortcut;
};

TEST(MainMenuBarTest, MenusItemsSeparatorsAndShortcutsInOrder) {
  // Repeated instance() calls must hand back the same pointer while the bar lives.
  MainMenuBar* bar = MainMenuBar::instance();
  EXPECT_EQ(MainMenuBar::instance(), bar);
  const ItemRow rows[] = {
      {"FileMenu", "FileQuit", "&Quit", QKeySequence(Qt::CTRL | Qt::Key_Q)},
      {"UtilitiesMenu", "UtilitiesReplayLogicCapture", "Replay Logic Capture...", {}},
      {"UtilitiesMenu", "mnuOptionsSeparator0", "-", {}},
      {"UtilitiesMenu", "mnuPreferences", "Preferences...", {}},
      {"HelpMenu", "HelpHarnessPinout", "Wire Harness Pinout", {}},
      {"HelpMenu", "HelpBreadboardPinout", "Breadboard Breakout Pinout", {}},
      {"HelpMenu", "UntitledSeparator", "-", {}},
      {"HelpMenu", "HelpUsersGuide", "Users Guide", {}},
      {"HelpMenu", "HelpCustomerSupport", "Customer Support", {}},
      {"HelpMenu", "UntitledSeparator0", "-", {}},
      {"HelpMenu", "HelpCheckForUpdates", "Check For Updates", {}},
      {"HelpMenu", "HelpAbout", "About", {}},
  };
  const QList<QAction*> menus = bar->actions();
  ASSERT_EQ(menus.size(), 3);
  const QStringList menuCaptions = {QStringLiteral("&File"), QStringLiteral("Utilities"), QStringLiteral("Help")};
  const QStringList menuNames = {QStringLiteral("FileMenu"), QStringLiteral("UtilitiesMenu"), QStringLiteral("HelpMenu")};
  const QMenu* accessors[] = {bar->FileMenu(), bar->UtilitiesMenu(), bar->HelpMenu()};
  QList<QAction*> items;
  // Flattens the three menus' actions into one list so that index i lines up with rows[i] and
  // named[i]; for example, index 2 is the Utilities separator.
  for (int m = 0; m < 3; ++m) {
    EXPECT_EQ(menus[m]->text(), menuCaptions[m]);
    ASSERT_NE(menus[m]->menu(), nullptr);
    EXPECT_EQ(menus[m]->menu()->objectName(), menuNames[m]);
    EXPECT_EQ(menus[m]->menu(), accessors[m]);
    items += menus[m]->menu()->actions();
  }
  ASSERT_EQ(items.size(), qsizetype(std::size(rows)));
  for (qsizetype i = 0; i < items.size(); ++i) {
    const ItemRow& row = rows[i];
    SCOPED_TRACE(row.name);
    QAction* item = items[i];
    EXPECT_EQ(item->objectName(), QString::fromLatin1(row.name));
    // Each action's parent is expected to be the QMenu it appears in, matched by object name.
    EXPECT_EQ(item->parent()->objectName(), QString::fromLatin1(row.menu));
    if (QString::fromLatin1(row.caption) == QStringLiteral("-")) {
      EXPECT_TRUE(item->isSeparator());
    } else {
      EXPECT_FALSE(item->isSeparator());
      EXPECT_EQ(item->text(), QString::fromLatin1(row.caption));
    }
    // Only FileQuit carries a shortcut; every other row compares against an empty QKeySequence.
    EXPECT_EQ(item->shortcut(), row.shortcut);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_TRUE(item->isVisible());
    // For a separator the role is compared with itself, so any role passes; every other item must
    // have NoRole.
    EXPECT_EQ(item->menuRole(), item->isSeparator() ? item->menuRole() : QAction::NoRole);
  }
  // The named accessors reach the same items.
  const QAction* named[] = {bar->FileQuit(),          bar->UtilitiesReplayLogicCapture(), bar->mnuOptionsSeparator0(),
                            bar->mnuPreferences(),    bar->HelpHarnessPinout(),           bar->HelpBreadboardPinout(),
                            bar->UntitledSeparator(), bar->HelpUsersGuide(),              bar->HelpCustomerSupport(),
                            bar->UntitledSeparator0(), bar->HelpCheckForUpdates(),        bar->HelpAbout()};
  for (qsizetype i = 0; i < items.size(); ++i) EXPECT_EQ(named[i], items[i]) << rows[i].name;
}

TEST(MainMenuBarTest, ABarThatWentAwayIsBuiltAgain) {
  // QPointer clears itself when the bar is deleted, which happens when the temporary owner goes
  // out of scope at the end of the inner block.
  QPointer<MainMenuBar> first = MainMenuBar::instance();
  {
    QWidget owner;
    first->setParent(&owner);
  }
  EXPECT_TRUE(first.isNull());
  // The old bar is gone, so this call must build a new one; the FileQuit name check shows that it
  // is populated.
  MainMenuBar* second = MainMenuBar::instance();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->FileQuit()->objectName(), QStringLiteral("FileQuit"));
}

// The quit path: every window closes (so the main window's own close handling runs), the worker
// is told to stop and joined through the hook, and a second request does nothing.
class AppQuitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Records exit codes instead of leaving the event loop, so a test can check which code was
    // requested.
    App::setLoopExitForTests([this](int code) { exitCodes << code; });
  }
  void TearDown() override {
    App::setLoopExitForTests(nullptr);
    App::setShutdownHook(nullptr);
    // Resets the quitting state so the next test's isQuitting() starts false.
    App::resetQuitStateForTests();
    App::isExit = false;
  }

  QList<int> exitCodes;
};

TEST_F(AppQuitTest, QuitFromTheMenuClosesEveryWindowThenRunsTheHookOnce) {
  QWidget first;
  QWidget second;
  first.show();
  second.show();
  bool exitSetBeforeHook = false;
  bool windowsClosedBeforeHook = false;
  int hookRuns = 0;
  // The hook records the App state at the moment it runs, proving that isExit was set and both
  // windows were hidden before it ran.
  App::setShutdownHook([&] {
    ++hookRuns;
    exitSetBeforeHook = App::isExit;
    windowsClosedBeforeHook = !first.isVisible() && !second.isVisible();
  });
  EXPECT_FALSE(App::isQuitting());
  MainMenuBar::instance()->FileQuit()->trigger();
  EXPECT_TRUE(App::isQuitting());
  EXPECT_EQ(hookRuns, 1);
  EXPECT_TRUE(exitSetBeforeHook);
  EXPECT_TRUE(windowsClosedBeforeHook);
  // A second quit request must not rerun the hook or record code 3, so exitCodes still holds only
  // the 0 from the menu.
  App::quit(3);
  EXPECT_EQ(hookRuns, 1);
  EXPECT_EQ(exitCodes, QList<int>{0});
}

TEST_F(AppQuitTest, QuitShortcutWorksFromAnyWindow) {
  QWidget mainWindow;
  auto* bar = MainMenuBar::instance();
  // The bar belongs to one window while another is active, which shows that Ctrl+Q works beyond
  // the bar's own window.
  bar->setParent(&mainWindow);
  mainWindow.show();
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other, 10000));
  int hookRuns = 0;
  App::setShutdownHook([&] { ++hookRuns; });
  QTest::keyClick(&other, Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(hookRuns, 1);
  EXPECT_EQ(exitCodes, QList<int>{0});
  // The bar is detached and deleted so that later tests get a freshly built one from instance().
  bar->setParent(nullptr);
  delete bar;
}

// A window that refuses to close, standing in for a main window whose close is cancelled.
class StubbornWindow : public QWidget {
 public:
  bool refuse = true;

 protected:
  void closeEvent(QCloseEvent* event) override {
    // Ignoring the event keeps the window open, as a cancelled close would.
    if (refuse) event->ignore();
  }
};

TEST_F(AppQuitTest, ClosingTheMainWindowQuitsButHidingOrARefusedCloseDoesNot) {
  StubbornWindow mainWindow;
  // App watches this window, and only an accepted close of it should start the quit path.
  App::quitWhenClosed(&mainWindow);
  int hookRuns = 0;
  App::setShutdownHook([&] { ++hookRuns; });
  mainWindow.show();
  // Hidden while the splash shows: not a way out.
  mainWindow.hide();
  mainWindow.show();
  // This close is refused; after 50 ms of event processing the hook must not have run and the
  // window must still be visible.
  mainWindow.close();
  QTest::qWait(50);
  EXPECT_EQ(hookRuns, 0);
  EXPECT_TRUE(mainWindow.isVisible());
  mainWindow.refuse = false;
  mainWindow.close();
  // The test waits up to 10 seconds for the hook to run rather than checking immediately.
  EXPECT_TRUE(QTest::qWaitFor([&] { return hookRuns == 1; }, 10000));
  EXPECT_TRUE(App::isExit);
  EXPECT_EQ(exitCodes, QList<int>{0});
}

TEST(AppTest, ExitFlagStaysClearWhileOtherWindowsOpenAndClose) {
  for (int i = 0; i < 3; ++i) {
    // WA_DeleteOnClose makes close() delete each window, so ordinary windows open and close
    // without any leak, and doing so must leave isExit clear.
    auto* window = new QWidget();
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    window->close();
  }
  EXPECT_FALSE(App::isExit);
}

}  // namespace
