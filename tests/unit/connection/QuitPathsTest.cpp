// Every way out while connected ends with the serial worker joined. Named for the worker so that
// the thread-sanitizer run takes these too.
#include <QAction>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

#include "app/App.h"
#include "app/MainMenuBar.h"
#include "protocol/serialThread.h"
#include "support/ConnectedWindow.h"

namespace {

// One way of leaving the connected window. The name labels the case in output and in the test
// name. The shared test body runs leave, then waits for the exit.
struct QuitPath {
  const char* name;
  std::function<void(ConnectedWindow&)> leave;
};

// Prints only the name, so a failing case is reported by its path rather than by the bytes of the
// std::function.
void PrintTo(const QuitPath& p, std::ostream* os) { *os << p.name; }

class serialThreadJoinedOnQuitTest : public testing::TestWithParam<QuitPath> {};

TEST_P(serialThreadJoinedOnQuitTest, WorkerEndsAndTheProgramExitsWithZero) {
  ConnectedWindow f;
  ASSERT_TRUE(f.started);
  ASSERT_TRUE(f.window->commandThread->isRunning());
  GetParam().leave(f);
  // Polls until an exit code is recorded. It is an ASSERT so that a path that never quits stops
  // here, not at checks against a window still open.
  ASSERT_TRUE(f.waitUntil([&] { return !f.exitCodes.isEmpty(); }));
  // Exactly one code, and it is zero: a second quit or a nonzero code fails the case.
  EXPECT_EQ(f.exitCodes, QList<int>{0});
  EXPECT_TRUE(App::isExit);
  EXPECT_FALSE(f.window->commandThread->isRunning());
  EXPECT_FALSE(f.window->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Paths, serialThreadJoinedOnQuitTest,
    testing::Values(
        QuitPath{"Menu", [](ConnectedWindow&) { MainMenuBar::instance()->FileQuit()->trigger(); }},
        QuitPath{"Shortcut",
                 [](ConnectedWindow& f) {
                   // The Ctrl+Q shortcut needs the window active, so it is activated and waited
                   // for, up to 10 s. An ASSERT here returns from this lambda only; the exit code
                   // that never comes then fails the wait in the test body.
                   f.window->activateWindow();
                   ASSERT_TRUE(QTest::qWaitForWindowActive(f.window.get(), 10000));
                   QTest::keyClick(f.window.get(), Qt::Key_Q, Qt::ControlModifier);
                 }},
        QuitPath{"WindowClose",
                 [](ConnectedWindow& f) {
                   // Set up before close() so that this close goes through the quit being tested.
                   App::quitWhenClosed(f.window.get());
                   f.window->close();
                 }},
        QuitPath{"Exit", [](ConnectedWindow& f) { f.window->btnExit->click(); }},
        QuitPath{"ExitWithTheBridgeRunning",
                 [](ConnectedWindow& f) {
                   f.window->btnUARTStartStop->setText(QStringLiteral("Stop UART Bridge"));
                   f.window->btnExit->click();
                   // Not yet: the bridge is left first, and the adapter's answer quits.
                   EXPECT_TRUE(f.exitCodes.isEmpty());
                   EXPECT_EQ(f.window->btnUARTStartStop->text(), "Start UART Bridge");
                   // The leave command reaches the simulated adapter. Its answer then quits, which
                   // the test body waits for.
                   EXPECT_TRUE(f.waitUntil([&] { return f.commands().contains("+++UART0"); }));
                 }}),
    [](const testing::TestParamInfo<QuitPath>& info) { return std::string(info.param.name); });

// Here the wait runs until the rescan after the unplug is done: the connect button enabled again,
// or no device left, up to 6 s. After that, a leftover bridge caption does not hold Exit back, and
// the exit code is there as soon as click() returns.
TEST(serialThreadJoinedOnQuitTest, ExitAfterAnUnplugWithTheBridgeCaptionLeftQuitsAtOnce) {
  ConnectedWindow f;
  ASSERT_TRUE(f.started);
  f.sim->unplug();
  ASSERT_TRUE(f.waitUntil([&] { return !f.services.messages.isEmpty(); }));
  ASSERT_TRUE(f.waitUntil([&] { return f.window->btnConnDisconn->isEnabled() || f.window->tarvo() == nullptr; }, 6000));
  f.window->btnUARTStartStop->setText(QStringLiteral("Stop UART Bridge"));  // a caption nothing reset
  f.window->btnExit->click();
  EXPECT_EQ(f.exitCodes, QList<int>{0});
  EXPECT_FALSE(f.window->commandThread->isRunning());
}

TEST(serialThreadJoinedOnQuitTest, ExitWhoseBridgeLeavingCannotBeSentQuitsAtTheSecondPress) {
  ConnectedWindow f;
  ASSERT_TRUE(f.started);
  f.sim->unplug();
  ASSERT_TRUE(f.waitUntil([&] { return !f.services.messages.isEmpty(); }));
  // If the rescan had run, this would be the case above. Here the device is still set, so the
  // first Exit tries to send the bridge leaving, fails to open the port and resets the caption.
  // Only the second press quits.
  ASSERT_NE(f.window->tarvo(), nullptr);  // the rescan has not run yet
  f.services.messages.clear();
  f.window->btnUARTStartStop->setText(QStringLiteral("Stop UART Bridge"));
  f.window->btnExit->click();
  EXPECT_EQ(f.services.messages, QStringList{"Unable to open serial port, please check connection"});
  EXPECT_EQ(f.window->btnUARTStartStop->text(), "Start UART Bridge");
  EXPECT_TRUE(f.exitCodes.isEmpty());
  f.window->btnExit->click();
  EXPECT_EQ(f.exitCodes, QList<int>{0});
  EXPECT_FALSE(f.window->commandThread->isRunning());
}

}  // namespace
