// While the UART bridge runs (or is being started) the adapter passes everything it receives to the
// bridged UART: a command line written then is never answered, so the window would wait for it for
// ever, and its text would go out on the user's UART line. Whatever the user does meanwhile, the
// bridge can still be stopped, no command text reaches the bridged line, and a command the bridge
// keeps from the adapter is refused with one message while its control shows what the adapter has.
#include <QAction>
#include <QGroupBox>
#include <QSlider>
#include <mutex>

#include "app/App.h"
#include "app/MainMenuBar.h"
#include "integration/robustness/robustWindowFixture.h"

namespace {

struct BridgeCase {
  const char* name;
  bool beforeStart;                          // done just before Start is pressed, else while it runs
  std::function<void(MainWindow&)> action;
  bool refused;                              // the user is told once that the bridge runs
  // What the action's controls show; the same before and after a refused action.
  std::function<QString(MainWindow&)> shown = {};
};

void PrintTo(const BridgeCase& c, std::ostream* os) { *os << c.name; }

class BridgeCommands : public robust::RobustWindow, public ::testing::WithParamInterface<BridgeCase> {
 protected:
  QByteArray payloads() {
    std::lock_guard lock(mutex_);
    return payloads_;
  }
  void recordPayloads() {
    f.sim->setBridgeHook([this](const QByteArray& payload, sim::DeviceState&) {
      std::lock_guard lock(mutex_);
      payloads_ += payload;
      return sim::Reply::silence();
    });
  }

 private:
  std::mutex mutex_;
  QByteArray payloads_;
};

TEST_P(BridgeCommands, TheBridgeStillStopsAndNoCommandGoesOutOnTheBridgedLine) {
  const BridgeCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(enter(robust::Mode::UART));
  MainWindow& w = *f.window;
  recordPayloads();
  if (c.beforeStart) c.action(w);
  MainWindow::pushButton(w.btnUARTStartStop);
  ASSERT_TRUE(f.waitUntil([&] { return f.sim->state().bridgeMode; }));
  const qsizetype started = f.commands().size();
  const QString before = c.shown ? c.shown(w) : QString();
  if (!c.beforeStart) {
    ASSERT_TRUE(settle(100));
    c.action(w);
  }
  EXPECT_TRUE(settle(200)) << "a command waits for an answer the bridge never gives";
  EXPECT_EQ(f.services.messages,
            c.refused ? QStringList{tarvoHostAdapter::bridgeRunningMessage()} : QStringList{});
  if (c.shown) {
    EXPECT_EQ(c.shown(w), before) << "the control shows a value the adapter never got";
  }

  MainWindow::pushButton(w.btnUARTStartStop);  // Stop
  EXPECT_TRUE(f.waitUntil([&] { return !f.sim->state().bridgeMode; }, 3000)) << "the escape never went out";
  EXPECT_TRUE(settle());
  EXPECT_EQ(payloads(), QByteArray()) << "adapter commands went out on the bridged line";
  if (!c.beforeStart) {
    EXPECT_EQ(f.commands().mid(started), QStringList{"+++UART0"});
  }
}

QString sliderShows(const QSlider* slider) { return QString::number(slider->value()); }

INSTANTIATE_TEST_SUITE_P(
    UserActions, BridgeCommands,
    ::testing::Values(
        // The field applies when the press takes its focus: the set goes out ahead of the start,
        // and its confirmation asks for the rate behind it, which is no user's and goes unsaid.
        BridgeCase{"BaudRateTypedThenStart", true,
                   [](MainWindow& w) {
                     w.txtUartBaudRate->setText(QStringLiteral("9600"));
                     emit w.txtUartBaudRate->ApplyValue();
                   },
                   false},
        BridgeCase{"LedSliderWhileRunning", false, [](MainWindow& w) { w.sldrRed->setValue(100); }, true,
                   [](MainWindow& w) { return sliderShows(w.sldrRed); }},
        // A drag reports every position: one message for all of them.
        BridgeCase{"LedSliderDraggedWhileRunning", false,
                   [](MainWindow& w) {
                     w.sldrGreen->setSliderDown(true);
                     for (const int position : {10, 20, 30, 40}) w.sldrGreen->setSliderPosition(position);
                     w.sldrGreen->setSliderDown(false);
                   },
                   true, [](MainWindow& w) { return sliderShows(w.sldrGreen); }},
        BridgeCase{"IoPinModeWhileRunning", false, [](MainWindow& w) { w.cboModeIO[0]->setCurrentIndex(2); }, true,
                   [](MainWindow& w) { return w.cboModeIO[0]->currentText(); }},
        BridgeCase{"IoSetHighWhileRunning", false, [](MainWindow& w) { MainWindow::pushButton(w.btnSetHighIO[1]); },
                   true, [](MainWindow& w) { return w.txtValueIO[1]->text(); }},
        BridgeCase{"IoUpdateWhileRunning", false,
                   [](MainWindow& w) { MainWindow::pushButton(w.btnUpdateValueIO[2]); }, true},
        BridgeCase{"IoOutputSliderWhileRunning", false, [](MainWindow& w) { w.sldOutValueIO[1]->setValue(512); },
                   true,
                   [](MainWindow& w) { return sliderShows(w.sldOutValueIO[1]) + "|" + w.txtValueIO[1]->text(); }},
        BridgeCase{"IoDutySliderDraggedWhileRunning", false,
                   [](MainWindow& w) {
                     w.sldPWMDutyIO[2]->setSliderDown(true);
                     for (const int position : {100, 300, 700}) w.sldPWMDutyIO[2]->setSliderPosition(position);
                     w.sldPWMDutyIO[2]->setSliderDown(false);
                   },
                   true,
                   [](MainWindow& w) { return sliderShows(w.sldPWMDutyIO[2]) + "|" + w.txtPWMDutyIO[2]->text(); }},
        BridgeCase{"IoFrequencySliderWhileRunning", false, [](MainWindow& w) { w.sldPWMFreqIO[0]->setValue(2000); },
                   true,
                   [](MainWindow& w) {
                     return sliderShows(w.sldPWMFreqIO[0]) + "|" + w.txtPWMFreqIO[0]->text() + "|" +
                            sliderShows(w.sldPWMFreqIO[2]);
                   }}),
    [](const ::testing::TestParamInfo<BridgeCase>& info) { return std::string(info.param.name); });

// The adapter refuses to leave its bridge. The window then shows what the adapter holds, a running
// bridge, says so once, and every way of leaving the bridge works again; the program's own ways out
// (menu and close box) quit without asking the adapter anything.
struct RefusedExitCase {
  const char* name;
  std::function<void(ConnectedWindow&)> press;
  QStringList wire;                            // the first commands the press sends (none: nothing at all)
  std::function<bool(ConnectedWindow&)> done;  // the press has had its whole effect
};

void PrintTo(const RefusedExitCase& c, std::ostream* os) { *os << c.name; }

const QString kStillBridging =
    QStringLiteral("The adapter did not stop the UART bridge; it is still running.");

class BridgeExitRefused : public robust::RobustWindow,
                          public ::testing::WithParamInterface<RefusedExitCase> {};

TEST_P(BridgeExitRefused, TheWindowShowsTheBridgeRunningAndItCanBeLeftAgain) {
  const RefusedExitCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(enter(robust::Mode::UART));
  ASSERT_NO_FATAL_FAILURE(enter(robust::Mode::Bridge));
  MainWindow& w = *f.window;
  f.sim->withState([](sim::DeviceState& s) { s.bridgeExitReply = "-NG"; });
  const qsizetype beforeExit = f.commands().size();
  MainWindow::pushButton(w.btnExit);
  ASSERT_TRUE(f.waitUntil([&] { return !f.services.messages.isEmpty(); }));
  EXPECT_TRUE(settle(100));
  EXPECT_EQ(f.commands().mid(beforeExit), QStringList{"+++UART0"});
  EXPECT_TRUE(f.exitCodes.isEmpty());
  EXPECT_EQ(f.services.messages, QStringList{kStillBridging});
  EXPECT_EQ(w.btnUARTStartStop->text(), "Stop UART Bridge");
  EXPECT_TRUE(w.gpbUartBridge->isEnabled());
  for (QWidget* setting : std::initializer_list<QWidget*>{w.txtUartBaudRate, w.cboUARTDataBits,
                                                          w.cboUARTStopBits, w.cboUARTParity}) {
    EXPECT_FALSE(setting->isEnabled()) << setting->objectName().toStdString();
  }
  EXPECT_EQ(w.tarvo()->ActivateModeAfterUARTBridgeStop, "EXIT");

  f.sim->withState([](sim::DeviceState& s) { s.bridgeExitReply = "-OK"; });
  const qsizetype beforePress = f.commands().size();
  c.press(f);
  EXPECT_TRUE(f.waitUntil([&] { return c.done(f) && f.commands().size() >= beforePress + c.wire.size(); }));
  EXPECT_EQ(f.commands().mid(beforePress, c.wire.isEmpty() ? -1 : c.wire.size()), c.wire);
  EXPECT_EQ(f.services.messages.count(kStillBridging), 1);
}

bool quit(ConnectedWindow& f) { return f.exitCodes == QList<int>{0}; }

bool disconnected(ConnectedWindow& f) {
  return f.window->btnConnDisconn->text() == QLatin1String("Connect");
}

// The press of a button, as a click would raise it.
std::function<void(ConnectedWindow&)> pressOf(QPushButton* MainWindow::*button) {
  return [button](ConnectedWindow& f) { MainWindow::pushButton(f.window.get()->*button); };
}

INSTANTIATE_TEST_SUITE_P(
    Presses, BridgeExitRefused,
    ::testing::Values(
        RefusedExitCase{"ExitAgain", pressOf(&MainWindow::btnExit), {"+++UART0"}, quit},
        // A plain stop keeps the pending action, which runs once the adapter has left the bridge.
        RefusedExitCase{"Stop", pressOf(&MainWindow::btnUARTStartStop), {"+++UART0"}, quit},
        RefusedExitCase{"Disconnect", pressOf(&MainWindow::btnConnDisconn), {"+++UART0"}, disconnected},
        RefusedExitCase{"Reset", pressOf(&MainWindow::btnReset), {"+++UART0", "+RESET"}, disconnected},
        RefusedExitCase{"Bootloader", pressOf(&MainWindow::btnBtldr), {"+++UART0", "+BTLDR"}, disconnected},
        RefusedExitCase{"UpdateFW", pressOf(&MainWindow::btnCheckForFWUpdate), {"+++UART0"},
                        [](ConnectedWindow& f) {
                          return f.services.messages.contains("Your Tarvo Vexo has the latest firmware");
                        }},
        RefusedExitCase{"DeactivateUART", pressOf(&MainWindow::btnActivateUART), {"+++UART0", "+MODE 0 IO"},
                        [](ConnectedWindow& f) {
                          return f.window->btnActivateUART->text() == "Activate UART Mode";
                        }},
        RefusedExitCase{"ActivateI2C", pressOf(&MainWindow::btnActivateI2C), {"+++UART0", "+MODE 0 I2C"},
                        [](ConnectedWindow& f) {
                          return f.window->btnActivateI2C->text() == "Deactivate I2C Mode";
                        }},
        RefusedExitCase{"FileQuit", [](ConnectedWindow&) { MainMenuBar::instance()->FileQuit()->trigger(); },
                        {}, quit},
        RefusedExitCase{"CloseBox",
                        [](ConnectedWindow& f) {
                          App::quitWhenClosed(f.window.get());
                          f.window->close();
                        },
                        {}, quit}),
    [](const ::testing::TestParamInfo<RefusedExitCase>& info) { return std::string(info.param.name); });

}  // namespace
