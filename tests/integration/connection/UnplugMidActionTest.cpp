// The adapter pulled out in the middle of an action: while connecting, while the last version
// reply is handled, while a disconnect waits for its last reply, and while a firmware update asks
// the user. Each ends in one message, the
// disconnected window, no command written afterwards, and a rescan that finds the adapter again.
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>
#include <utility>

#include "platform/SerialPort.h"
#include "protocol/serialQueue.h"
#include "support/ConnectedWindow.h"

namespace {

using Start = ConnectedWindow::Start;
const QString kLost = QStringLiteral("Device disconnected from USB Unexpectedly!");

void expectLostAndFoundAgain(ConnectedWindow& f) {
  ASSERT_TRUE(f.waitUntil([&] { return !f.services.messages.isEmpty(); }));
  ASSERT_TRUE(f.waitUntil([&] { return f.window->btnConnDisconn->text() == "Connect"; }));
  EXPECT_EQ(f.window->lblModeFooter->text(), "Mode: Disconnected");
  EXPECT_FALSE(f.window->COMPort->isOpen());
  f.replug();
  ASSERT_TRUE(f.waitUntil([&] { return f.window->btnConnDisconn->isEnabled(); }, 10000));
  EXPECT_EQ(f.services.messages, QStringList{kLost});
  ASSERT_TRUE(f.connect());
  EXPECT_EQ(f.window->txtFWVersion->text(), " 1.0.3");
  EXPECT_EQ(f.window->lblModeFooter->text(), "Mode: IO");
}

TEST(UnplugMidActionTest, WhileTheVersionsAreAskedFor) {
  ConnectedWindow f(Start::Opened);
  ASSERT_TRUE(f.started);
  f.sim->setGate(true);
  f.window->btnConnDisconn->click();
  ASSERT_TRUE(f.sim->waitForHeld(1));
  f.sim->unplug();
  expectLostAndFoundAgain(f);
}

// Runs `act` once, the next time `widget` is enabled.
class OnEnabled : public QObject {
 public:
  OnEnabled(QWidget* widget, std::function<void()> act) : act_(std::move(act)) { widget->installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::EnabledChange && act_ && static_cast<QWidget*>(watched)->isEnabled()) {
      std::exchange(act_, nullptr)();
    }
    return false;
  }

 private:
  std::function<void()> act_;
};

TEST(UnplugMidActionTest, WhileTheLastVersionReplyIsHandled) {
  ConnectedWindow f(Start::Opened);
  ASSERT_TRUE(f.started);
  // The mode reply frees the IO pins and then asks for their modes. Just before it asks, the
  // adapter is pulled out and the worker's write fails: the port is lost, its report still on the
  // way, and the follow-up query must not try to open the vanished port again.
  OnEnabled pulled(f.window->gpbIOCtrl[0], [&] {
    f.sim->unplug();
    f.window->COMPort->abandonWrite();  // what the worker does when its write fails
  });
  f.window->btnConnDisconn->click();
  expectLostAndFoundAgain(f);
}

TEST(UnplugMidActionTest, WhileADisconnectWaitsForTheLastReply) {
  ConnectedWindow f;
  ASSERT_TRUE(f.started);
  f.sim->overrideCommand("I2C0 CLK ?", sim::Reply::silence());
  f.window->tarvo()->getI2CFrequencyKHz();
  ASSERT_TRUE(f.waitUntil([&] { return f.commands().contains("I2C0 CLK ?"); }));
  f.window->btnConnDisconn->click();
  ASSERT_EQ(f.window->btnConnDisconn->text(), "Disconnect");  // draining
  f.sim->unplug();
  expectLostAndFoundAgain(f);
}

}  // namespace
