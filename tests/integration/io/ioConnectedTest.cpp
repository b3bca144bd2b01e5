// The IO page end to end: the real window connected to the simulated adapter, its reply assembly,
// the mode switches of the other tabs and a disconnect.
#include "integration/io/ioWindowFixture.h"

namespace {

class ioConnected : public ioWindowFixture {
 protected:
  // A mode chosen in the pin's list, as with the mouse, and its exchange.
  QStringList choose(int pin, int row) {
    main.cboModeIO[pin]->setCurrentIndex(row);
    return wireSinceLast();
  }

  bool isTaken(int pin) {
    return !main.gpbIOCtrl[pin]->isEnabled() && !main.cboModeIO[pin]->isEnabled() &&
           !main.lblNameIO[pin]->isEnabled();
  }
};

TEST_F(ioConnected, AfterConnectingIO0IsReadAndEveryRowIsFree) {
  // The connect's mode report asked for IO0 alone. The list still read "---", so the report of
  // its mode moved it to "DIN", whose echo and value reads followed.
  const QStringList all = f.commands();
  const qsizetype at = all.indexOf("IO0 MODE ?");
  ASSERT_GE(at, 0) << all.join(" | ").toStdString();
  EXPECT_EQ(all.mid(at), QStringList({"IO0 MODE ?", "IO0 MODE DIN", "IO0 VALUE ?", "IO0 MODE ?", "IO0 VALUE ?"}));
  EXPECT_EQ(main.cboModeIO[0]->currentText(), "DIN");
  EXPECT_FALSE(main.btnUpdateValueIO[0]->isHidden());
  EXPECT_EQ(main.txtValueIO[0]->text(), "HIGH");
  for (int pin = 0; pin < 5; ++pin) {
    EXPECT_FALSE(isTaken(pin)) << pin;
    if (pin > 0) {
      EXPECT_EQ(main.cboModeIO[pin]->currentText(), "---") << pin;
    }
  }
}

TEST_F(ioConnected, ADigitalOutputIsDrivenAndAPwmPairFollowsOneSlider) {
  EXPECT_EQ(choose(3, 2), QStringList({"IO3 MODE DOUT", "IO3 MODE ?", "IO3 VALUE ?"}));
  EXPECT_FALSE(main.btnSetHighIO[3]->isHidden());
  EXPECT_EQ(main.lblValueTitleIO[3]->text(), "Output");
  MainWindow::pushButton(main.btnSetHighIO[3]);
  EXPECT_EQ(wireSinceLast(), QStringList({"IO3 VALUE HIGH"}));
  EXPECT_EQ(sim.state().pins[3].value, "HIGH");
  EXPECT_EQ(main.txtValueIO[3]->text(), "1");
  MainWindow::pushButton(main.btnSetLowIO[3]);
  EXPECT_EQ(wireSinceLast(), QStringList({"IO3 VALUE LOW"}));
  EXPECT_EQ(sim.state().pins[3].value, "LOW");

  EXPECT_EQ(choose(0, 3), QStringList({"IO0 MODE PWM", "IO0 MODE ?"}));
  EXPECT_EQ(choose(2, 3), QStringList({"IO2 MODE PWM", "IO2 MODE ?"}));
  EXPECT_EQ(main.txtPWMFreqIO[2]->text(), "10000");
  main.sldPWMFreqIO[2]->setValue(20000);
  EXPECT_EQ(wireSinceLast(), QStringList({"IO2 PWMFREQ 20000", "IO0 PWMFREQ 20000"}));
  EXPECT_EQ(sim.state().pins[0].pwmFreq, "20000");
  EXPECT_EQ(main.txtPWMFreqIO[0]->text(), "20000");
  main.sldPWMDutyIO[0]->setValue(512);
  EXPECT_EQ(wireSinceLast(), QStringList({"IO0 VALUE 512"}));
  EXPECT_EQ(sim.state().pins[0].value, "512");
}

TEST_F(ioConnected, SwitchingToI2CEchoesDigitalInputForTheBusPinsBeforeTheModeIsStored) {
  choose(0, 2);
  choose(2, 3);
  main.tarvo()->setOperationMode("I2C");
  const QStringList wire = wireSinceLast();
  const qsizetype report = wire.indexOf("+MODE 0 ?");
  ASSERT_GE(report, 0) << wire.join(" | ").toStdString();
  // Both bus pins moved to "----" while the adapter object still held "IO", so both sent DIN.
  EXPECT_EQ(wire.mid(report + 1, 3), QStringList({"IO0 MODE DIN", "IO2 MODE DIN", "I2C0 CLK ?"}))
      << wire.join(" | ").toStdString();
  EXPECT_TRUE(isTaken(0));
  EXPECT_TRUE(isTaken(2));
  EXPECT_EQ(main.lblIOCtrlStatus[0]->text(), "[This channel is currently assigned to I2C (SDA).]");
  EXPECT_EQ(main.lblIOCtrlStatus[2]->text(), "[This channel is currently assigned to I2C (SCL).]");
  EXPECT_FALSE(isTaken(3));
}

TEST_F(ioConnected, InSpiModeTheChipSelectAndBusPinsAreTakenAndNoModeIsSent) {
  choose(1, 2);
  choose(4, 3);
  main.tarvo()->setOperationMode("SPI");
  const QStringList wire = wireSinceLast();
  // The chip select (row "SS0/IO0") and IO4 left their rows while "IO" was still stored.
  EXPECT_TRUE(wire.contains("IO1 MODE DIN")) << wire.join(" | ").toStdString();
  EXPECT_TRUE(wire.contains("IO4 MODE DIN")) << wire.join(" | ").toStdString();
  EXPECT_TRUE(wire.contains("IO0 MODE DOUT")) << wire.join(" | ").toStdString();
  EXPECT_TRUE(isTaken(0));
  EXPECT_EQ(main.lblIOCtrlStatus[0]->text(), "[This channel is currently assigned to SPI (CS).]");
  for (const auto& [pin, status] : {std::pair{2, "SPI (MISO)"}, {3, "SPI (SCK)"}, {4, "SPI (MOSI)"}}) {
    EXPECT_TRUE(isTaken(pin)) << pin;
    EXPECT_EQ(main.lblIOCtrlStatus[pin]->text(),
              QStringLiteral("[This channel is currently assigned to %1.]").arg(status));
  }
  EXPECT_FALSE(isTaken(1));
  EXPECT_EQ(main.cboModeIO[1]->currentIndex(), 0);
  // The free pin's list sends nothing while the adapter is in SPI mode.
  EXPECT_EQ(choose(1, 2), QStringList());
}

TEST_F(ioConnected, DisconnectGreysEveryRowAndSendsNothing) {
  choose(3, 2);
  ASSERT_TRUE(f.disconnect());
  for (int pin = 0; pin < 5; ++pin) {
    EXPECT_TRUE(isTaken(pin)) << pin;
    EXPECT_EQ(main.cboModeIO[pin]->currentText(), "---") << pin;
    EXPECT_EQ(main.lblIOCtrlStatus[pin]->text(), "[This channel is currently unassigned.]") << pin;
  }
  EXPECT_EQ(main.cboModeIO[3]->currentIndex(), 2);  // the row stays under the dashes
  EXPECT_EQ(wireSinceLast(), QStringList());
}

}  // namespace
