// Activating and deactivating I2C mode and the pull-up radios, checked on the simulated adapter's
// wire, including the way out of a running UART bridge. What the adapter's report of the new mode
// brings (the clock query of I2C mode, the pin query of IO mode) belongs to the wire too.
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "I2CWindowFixture.h"

namespace {

enum class Press { Activate, PullUpsEnabled, PullUpsDisabled };

struct ActivationCase {
  const char* name;
  const char* caption;  // of btnActivateI2C
  bool bridgeRunning;
  int pullEnabled;      // as the adapter last reported
  Press press;
  QStringList wire;
  bool enabledSelected;  // "Enabled" selected afterwards
  int radioEnabled = -1;  // "Enabled" selected before the press (1) or not (0); -1: as reported
};

void PrintTo(const ActivationCase& c, std::ostream* os) { *os << c.name; }

class I2CActivation : public ::testing::TestWithParam<ActivationCase> {
 protected:
  I2CWindowFixture wire;
};

TEST_P(I2CActivation, SendsWhatTheStateCallsFor) {
  const ActivationCase& c = GetParam();
  ASSERT_TRUE(wire.connected);
  MainWindow& w = *wire.window;
  w.btnActivateI2C->setText(QString::fromLatin1(c.caption));
  w.gpbI2CSettings->setEnabled(true);
  w.gpbUARTSettings->setEnabled(true);
  w.gpbUartBridge->setEnabled(c.bridgeRunning);
  w.btnUARTStartStop->setText(c.bridgeRunning ? QStringLiteral("Stop UART Bridge") : QStringLiteral("Start UART Bridge"));
  for (QWidget* setting : std::initializer_list<QWidget*>{w.txtUartBaudRate, w.cboUARTDataBits, w.cboUARTStopBits,
                                                          w.cboUARTParity}) {
    setting->setEnabled(!c.bridgeRunning);
  }
  const int shown = c.radioEnabled < 0 ? c.pullEnabled : c.radioEnabled;
  wire.adapter->i2c0PullEnabled = shown;  // so that selecting the radio sends nothing
  w.rdoI2CPullUpsEnabled->setChecked(shown == 1);
  w.rdoI2CPullUpsDisabled->setChecked(shown == 0);
  wire.adapter->i2c0PullEnabled = c.pullEnabled;
  wire.settle(0);
  wire.sim.clearReceived();

  switch (c.press) {
    case Press::Activate: MainWindow::pushButton(w.btnActivateI2C); break;
    case Press::PullUpsEnabled: w.rdoI2CPullUpsEnabled->click(); break;
    case Press::PullUpsDisabled: w.rdoI2CPullUpsDisabled->click(); break;
  }
  wire.settle();

  EXPECT_EQ(wire.commands(), c.wire);
  EXPECT_EQ(w.rdoI2CPullUpsEnabled->isChecked(), c.enabledSelected);
  EXPECT_TRUE(wire.services.messages.isEmpty());
  if (c.bridgeRunning) {
    EXPECT_EQ(w.btnUARTStartStop->text(), QStringLiteral("Start UART Bridge"));
    EXPECT_FALSE(w.gpbUartBridge->isEnabled());
    // Enabled within their group, which the report of I2C mode then disables as a whole.
    for (QWidget* setting : std::initializer_list<QWidget*>{w.txtUartBaudRate, w.cboUARTDataBits, w.cboUARTStopBits,
                                                            w.cboUARTParity}) {
      EXPECT_TRUE(setting->isEnabledTo(w.gpbUARTSettings)) << setting->objectName().toStdString();
    }
    EXPECT_EQ(wire.adapter->ActivateModeAfterUARTBridgeStop, QStringLiteral("NONE"));  // carried out
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, I2CActivation,
    ::testing::Values(
        ActivationCase{"Activate", "Activate I2C Mode", false, 0, Press::Activate, {"+MODE 0 I2C", "+MODE 0 ?", "I2C0 CLK ?"}, false},
        ActivationCase{"ActivateLeavesTheBridgeFirst", "Activate I2C Mode", true, 0, Press::Activate,
                       {"+++UART0", "+MODE 0 I2C", "+MODE 0 ?", "I2C0 CLK ?"}, false},
        ActivationCase{"DeactivateSwitchesPullUpsOff", "Deactivate I2C Mode", false, 1, Press::Activate,
                       {"I2C0 PULL DIS", "+MODE 0 IO", "I2C0 PULL ?", "+MODE 0 ?", "IO0 MODE ?"}, false},
        ActivationCase{"DeactivateWithPullUpsOff", "Deactivate I2C Mode", false, 0, Press::Activate,
                       {"+MODE 0 IO", "+MODE 0 ?", "IO0 MODE ?"}, false},
        // "Disabled" already shown (the adapter refused the last switch-off): still switched off.
        ActivationCase{"DeactivateWithDisabledShownButPullUpsOn", "Deactivate I2C Mode", false, 1, Press::Activate,
                       {"I2C0 PULL DIS", "+MODE 0 IO", "I2C0 PULL ?", "+MODE 0 ?", "IO0 MODE ?"}, false, 0},
        ActivationCase{"PullUpsEnabled", "Deactivate I2C Mode", false, 0, Press::PullUpsEnabled,
                       {"I2C0 PULL EN", "I2C0 PULL ?"}, true},
        ActivationCase{"PullUpsEnabledAsReportedSendsNothing", "Deactivate I2C Mode", false, 1, Press::PullUpsEnabled, {},
                       true, 0},
        ActivationCase{"PullUpsDisabledAsReportedSendsNothing", "Deactivate I2C Mode", false, 0, Press::PullUpsDisabled,
                       {}, false, 1},
        ActivationCase{"PullUpsDisabled", "Deactivate I2C Mode", false, 1, Press::PullUpsDisabled,
                       {"I2C0 PULL DIS", "I2C0 PULL ?"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
