/*
 * Drives the main window's menu commands through the shared menu bar and checks which windows,
 * browser pages or messages each one produces. The fixture builds a MainWindow, which registers
 * the handlers, and checks that its menu bar is the MainMenuBar singleton. Tests then trigger
 * QActions and count visible top-level windows with openWindows. TearDown closes any pinout, About
 * or replay windows left open and deletes the main window, so each test starts with none. Browser
 * requests and messages are read back from the RecordingServices member.
 */
#include "app/MainMenuBar.h"
#include "support/RecordingServices.h"
#include "ui/main/MainWindow.h"
#include "ui/windows/AboutWindow.h"
#include "ui/windows/LogicPlaybackWindow.h"
#include "ui/windows/PictureCanvas.h"
#include "ui/windows/PinoutWindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

namespace {

// Collects the top-level widgets of type T that are visible, so windows that are closed but not
// yet deleted are not counted.
template <typename T>
QList<T*> openWindows() {
  QList<T*> found;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* t = qobject_cast<T*>(w); t && t->isVisible()) found << t;
  }
  return found;
}

class MainWindowMenusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Building the window registers the handlers.
    window = new MainWindow();
    // The assertion ties the singleton to this window, so triggering its actions reaches this
    // window's handlers.
    bar = MainMenuBar::instance();
    ASSERT_EQ(window->menuBar(), bar);
  }
  // Pinout, About and replay windows are separate top-level widgets, so deleting the main window
  // alone would leave them open for the next test.
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (qobject_cast<PinoutWindow*>(w) || qobject_cast<AboutWindow*>(w) || qobject_cast<LogicPlaybackWindow*>(w)) {
        w->close();
      }
    }
    delete window;
    // Processes pending events, including deferred deletions, before the next test counts windows.
    QTest::qWait(0);
  }

  RecordingServices services;
  MainWindow* window = nullptr;
  MainMenuBar* bar = nullptr;
};

TEST_F(MainWindowMenusTest, PinoutCommandsOpenANewTitledWindowEachTime) {
  const struct {
    QAction* item;
    const char* title;
    QSize picture;
  } commands[] = {{bar->HelpHarnessPinout(), "Tarvo Vexo Wire Harness Pinout", {1160, 760}},
                  {bar->HelpBreadboardPinout(), "Tarvo Vexo Breadboard Breakout Pinout", {1160, 760}}};
  // Windows from the first command stay open, so the count keeps rising: 1, 2, 3, then 4, 5, 6 for
  // the second command.
  int expected = 0;
  for (const auto& command : commands) {
    for (int i = 0; i < 3; ++i) {
      command.item->trigger();
      ++expected;
      const QList<PinoutWindow*> open = openWindows<PinoutWindow>();
      ASSERT_EQ(open.size(), expected);
    }
    // Only windows whose title matches this command are checked, which leaves out the three from
    // the previous command.
    int titled = 0;
    for (PinoutWindow* pinout : openWindows<PinoutWindow>()) {
      if (pinout->windowTitle() != QString::fromLatin1(command.title)) continue;
      ++titled;
      EXPECT_EQ(pinout->pinoutImage.size(), command.picture);
      // 580x380 is the default 600x400 pinout window less a 10-pixel margin on each side.
      EXPECT_EQ(pinout->canvasPinout->geometry(), QRect(10, 10, 580, 380));
    }
    EXPECT_EQ(titled, 3);
  }
}

TEST_F(MainWindowMenusTest, AboutAndReplayAreSingleWindowsBroughtToTheFront) {
  // If a second registration added a second handler, the double trigger below would open two About
  // windows.
  window->AddMenuHandlers();  // registering again must not double any command
  bar->HelpAbout()->trigger();
  bar->HelpAbout()->trigger();
  ASSERT_EQ(openWindows<AboutWindow>().size(), 1);
  EXPECT_EQ(openWindows<AboutWindow>().front(), AboutWindow::instance());

  bar->UtilitiesReplayLogicCapture()->trigger();
  ASSERT_EQ(openWindows<LogicPlaybackWindow>().size(), 1);
  // QPointer goes null if the window is deleted, so comparing it later shows the same window was
  // raised rather than a new one made.
  QPointer<LogicPlaybackWindow> replay = openWindows<LogicPlaybackWindow>().front();
  replay->txtCaptureFile->setText(QStringLiteral("entered.csv"));
  bar->UtilitiesReplayLogicCapture()->trigger();
  ASSERT_EQ(openWindows<LogicPlaybackWindow>().size(), 1);
  EXPECT_EQ(openWindows<LogicPlaybackWindow>().front(), replay.data());
  EXPECT_EQ(replay->txtCaptureFile->text(), QStringLiteral("entered.csv"));
  EXPECT_TRUE(openWindows<PinoutWindow>().isEmpty());
}

TEST_F(MainWindowMenusTest, HelpPagesOpenInTheBrowserAndOtherItemsAreInert) {
  bar->HelpCustomerSupport()->trigger();
  bar->HelpUsersGuide()->trigger();
  ASSERT_EQ(services.urls.size(), 2);
  // The support page is the bare host with an empty path, and the user's guide is "/software" on
  // the same host.
  EXPECT_EQ(services.urls[0].scheme(), QStringLiteral("https"));
  EXPECT_EQ(services.urls[0].path(), QString());
  EXPECT_EQ(services.urls[1].host(), services.urls[0].host());
  EXPECT_EQ(services.urls[1].path(), QStringLiteral("/software"));

  // Preferences must open no window and make no browser request or message.
  const int before = QApplication::topLevelWidgets().size();
  bar->mnuPreferences()->trigger();
  EXPECT_EQ(QApplication::topLevelWidgets().size(), before);
  EXPECT_TRUE(services.urls.size() == 2 && services.messages.isEmpty());
}

TEST_F(MainWindowMenusTest, HandlersReportHandled) {
  EXPECT_TRUE(window->_HelpAbout_Action());
  EXPECT_TRUE(window->_HelpBreadboardPinout_Action());
  EXPECT_TRUE(window->_HelpHarnessPinout_Action());
  EXPECT_TRUE(window->_HelpCustomerSupport_Action());
  EXPECT_TRUE(window->_HelpUsersGuide_Action());
  EXPECT_TRUE(window->_OptionsReplayLogicCapture_Action());
  EXPECT_TRUE(window->_HelpCheckForUpdates_Action());
}

// 171 gives "AB" and 256 is the first value reported as "Error"; -1 is expected to print "FF".
TEST(MainWindowHex8Test, PrintsTwoDigitsOrError) {
  const struct {
    qint64 value;
    const char* text;
  } cases[] = {{0, "00"}, {5, "05"}, {171, "AB"}, {255, "FF"}, {256, "Error"}, {4096, "Error"}, {-1, "FF"}};
  // Streaming c.value names the failing input in the test output.
  for (const auto& c : cases) EXPECT_EQ(MainWindow::Hex8(c.value), QString::fromUtf8(c.text)) << c.value;
}

}  // namespace
