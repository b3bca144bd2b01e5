// While the UART bridge runs (or is being started) the adapter passes everything it receives to the
// bridged UART: a command line written then is never answered, so the window would wait for it for
// ever, and its text would go out on the user's UART line. Whatever the user does meanwhile, the
// bridge can still be stopped and no command text reaches the bridged line.
#include <QSlider>
#include <mutex>

#include "integration/robustness/robustWindowFixture.h"

namespace {

struct BridgeCase {
  const char* name;
  bool beforeStart;                          // done just before Start is pressed, else while it runs
  std::function<void(MainWindow&)> action;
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
  if (!c.beforeStart) {
    ASSERT_TRUE(settle(100));
    c.action(w);
  }
  EXPECT_TRUE(settle(200)) << "a command waits for an answer the bridge never gives";

  MainWindow::pushButton(w.btnUARTStartStop);  // Stop
  EXPECT_TRUE(f.waitUntil([&] { return !f.sim->state().bridgeMode; }, 3000)) << "the escape never went out";
  EXPECT_TRUE(settle());
  EXPECT_EQ(payloads(), QByteArray()) << "adapter commands went out on the bridged line";
}

INSTANTIATE_TEST_SUITE_P(
    UserActions, BridgeCommands,
    ::testing::Values(
        // The field applies when the press takes its focus: the set goes out ahead of the start,
        // and its confirmation asks for the rate behind it.
        BridgeCase{"BaudRateTypedThenStart", true,
                   [](MainWindow& w) {
                     w.txtUartBaudRate->setText(QStringLiteral("9600"));
                     emit w.txtUartBaudRate->ApplyValue();
                   }},
        BridgeCase{"LedSliderWhileRunning", false, [](MainWindow& w) { w.sldrRed->setValue(100); }},
        BridgeCase{"IoPinModeWhileRunning", false, [](MainWindow& w) { w.cboModeIO[0]->setCurrentIndex(2); }}),
    [](const ::testing::TestParamInfo<BridgeCase>& info) { return std::string(info.param.name); });

}  // namespace
