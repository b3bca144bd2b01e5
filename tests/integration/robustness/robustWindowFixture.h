#pragma once

// The real main window connected to the simulated adapter, for seeded runs of hostile input: the
// mode to run in, a closer for modal windows that a run opens, and the checks every run shares
// (the exchange settles, the fields the adapter fills still hold what they may hold).

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "protocol/serialQueue.h"
#include "protocol/tarvoHostAdapter.h"
#include "support/ConnectedWindow.h"
#include "ui/common/enhanceTextField.h"
#include "ui/i2c/I2CScanResultsWindow.h"

namespace robust {

enum class Mode { IO, I2C, SPI, UART, Bridge };

inline const char* modeName(Mode mode) {
  switch (mode) {
    case Mode::IO: return "IO";
    case Mode::I2C: return "I2C";
    case Mode::SPI: return "SPI";
    case Mode::UART: return "UART";
    case Mode::Bridge: return "Bridge";
  }
  return "?";
}

// The adapter's mode word for a run's mode.
inline QString modeWord(Mode mode) {
  return mode == Mode::Bridge ? QStringLiteral("UART") : QString::fromLatin1(modeName(mode));
}

// Values a hostile or broken adapter (or a careless user) might put where a number or a word belongs.
inline const QList<QByteArray>& hostileValues() {
  static const QList<QByteArray> values{
      "", " ", "0", "-0", "-1", "1", "7", "8", "16", "255", "256", "65535", "2147483647", "2147483648",
      "-2147483648", "-2147483649", "9223372036854775807", "9223372036854775808", "-9223372036854775809",
      "99999999999999999999999999999999999999", "1e308", "-1e308", "1e309", "nan", "inf", "-inf", "0x10",
      "3.99", "-3.99", "abc", "DIN", "DOUT", "PWM", "AIN", "AOUT", "Unassigned", "I2C", "SPI", "UART", "IO",
      "NONE", "MSBFIRST", "LSBFIRST", "ENABLED", "DISABLED", "-OK", "-NG", "SCAN OK", "-I2C0 RXD ",
      QByteArray("\0", 1), QByteArray("A\0B", 3), "\xff\xfe\xfd", "\xc3", "\xed\xa0\x80", "\xf4\x90\x80\x80",
      "\xc3\xa9", "\t", "1 2", "  1  2  3", "%s%n%x", "\x1b[2J", "\xe2\x80\xae", "0 0 0", "+++UART0",
  };
  return values;
}

template <class T>
T pick(std::mt19937& rng, const QList<T>& items) {
  return items.at(std::uniform_int_distribution<qsizetype>(0, items.size() - 1)(rng));
}

inline int below(std::mt19937& rng, int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

inline QByteArray randomBytes(std::mt19937& rng, int length) {
  QByteArray bytes(length, '\0');
  for (char& c : bytes) c = char(below(rng, 256));
  return bytes;
}

class RobustWindow : public ::testing::Test {
 protected:
  RobustWindow() : f() {}

  // Enters the mode (from the one before it in Mode's order) and waits until the adapter's
  // answers are shown.
  void enter(Mode mode) {
    ASSERT_TRUE(f.started);
    MainWindow& w = *f.window;
    if (!closer_.isActive()) closeModalWindows();
    switch (mode) {
      case Mode::IO: break;
      case Mode::Bridge: break;
      case Mode::I2C: MainWindow::pushButton(w.btnActivateI2C); break;
      case Mode::SPI: MainWindow::pushButton(w.btnActivateSPI); break;
      case Mode::UART: MainWindow::pushButton(w.btnActivateUART); break;
    }
    ASSERT_TRUE(f.waitUntil([&] { return w.lblModeFooter->text() == "Mode: " + modeWord(mode); }));
    ASSERT_TRUE(f.settle());
    if (mode == Mode::Bridge) {
      MainWindow::pushButton(w.btnUARTStartStop);
      ASSERT_TRUE(f.waitUntil([&] { return w.tarvo()->uart0BridgeOpen; }));
      ASSERT_TRUE(f.settle()) << (w.commandQueue().peek() ? w.commandQueue().peek()->cmd.toStdString() : "") << " / " << f.commands().join(" | ").right(300).toStdString();
    }
    f.services.messages.clear();
  }

  // Runs the exchange to its end and a little beyond, so that late parts of a reply are handled.
  bool settle(int quietMs = 0) {
    if (!f.settle(8000)) return false;
    if (quietMs == 0) return true;
    f.waitUntil([] { return false; }, quietMs);
    return f.settle(8000);
  }

  // What the window shows where the adapter's reports define the value: the checks of every run.
  void expectSaneDisplay(const std::string& where) {
    MainWindow& w = *f.window;
    static const QRegularExpression decimal(QStringLiteral("^-?[0-9]+$"));
    EXPECT_TRUE(decimal.match(w.txtI2CClockFreqKHz->text()).hasMatch())
        << where << ": I2C clock field " << w.txtI2CClockFreqKHz->text().left(80).toStdString();
    const QString baud = w.txtUartBaudRate->text();
    EXPECT_TRUE(decimal.match(baud).hasMatch() && baud.toLongLong() >= 300 && baud.toLongLong() <= 1000000)
        << where << ": baud field " << baud.left(80).toStdString();
    EXPECT_TRUE(w.lblModeFooter->text().startsWith(QLatin1String("Mode: "))) << where;
    for (QComboBox* list : {w.cboSPIClockFreq, w.cboSPIMode, w.cboSPIBitsPerTransfer, w.cboSPITargetDevicePin,
                            w.cboUARTDataBits, w.cboUARTParity, w.cboUARTStopBits}) {
      EXPECT_GE(list->currentIndex(), 0) << where << ": " << list->objectName().toStdString();
      EXPECT_LT(list->currentIndex(), list->count()) << where << ": " << list->objectName().toStdString();
    }
    EXPECT_LE(w.commandQueue().size(), serialQueue::maxSize) << where;
  }

  // A normal exchange still works once the hostile answers stop: the mode query is answered and
  // shown, and so is a query of the mode's own.
  void expectUsable(Mode mode) {
    MainWindow& w = *f.window;
    f.sim->clearOverrides();
    f.sim->setReplySplit(-1);
    ASSERT_TRUE(settle(150));
    w.txtI2CClockFreqKHz->setText(QStringLiteral("1"));
    std::shared_ptr<tarvoHostAdapter> adapter = w.tarvo();
    ASSERT_TRUE(adapter);
    if (mode == Mode::Bridge) {
      MainWindow::pushButton(w.btnUARTStartStop);  // leaves the bridge
      ASSERT_TRUE(settle(150));
      ASSERT_FALSE(adapter->uart0BridgeOpen);
      ASSERT_FALSE(f.sim->state().bridgeMode);
    }
    ASSERT_TRUE(adapter->getOperationMode());
    ASSERT_TRUE(settle());
    EXPECT_EQ(w.lblModeFooter->text(), "Mode: " + modeWord(mode));
    switch (mode) {
      case Mode::IO:
        f.sim->withState([](sim::DeviceState& s) { s.pins[4].mode = "DOUT"; s.pins[4].value = "HIGH"; });
        ASSERT_TRUE(adapter->getIOpinOpMode(4));
        ASSERT_TRUE(settle());
        EXPECT_EQ(w.cboModeIO[4]->currentText(), "DOUT");
        break;
      case Mode::I2C:
        ASSERT_TRUE(adapter->getI2CFrequencyKHz());
        ASSERT_TRUE(settle());
        EXPECT_EQ(w.txtI2CClockFreqKHz->text(), QString::number(f.sim->state().i2cClockHz.toLongLong() / 1000));
        break;
      case Mode::SPI:
      {
        {
          const QSignalBlocker quiet(w.cboSPIClockFreq);  // shown, not sent
          w.cboSPIClockFreq->setCurrentIndex(9);
        }
        f.sim->withState([](sim::DeviceState& s) { s.spiClockHz = "8000000"; });
        ASSERT_TRUE(adapter->getSPIFrequencyKHz());
        ASSERT_TRUE(settle());
        EXPECT_EQ(w.cboSPIClockFreq->currentText(), "8MHz");
      }
        break;
      case Mode::UART:
      case Mode::Bridge:
        w.txtUartBaudRate->setText(QStringLiteral("300"));
        ASSERT_TRUE(adapter->getUartBaudRate());
        ASSERT_TRUE(settle());
        EXPECT_EQ(w.txtUartBaudRate->text(), QString::fromLatin1(f.sim->state().uartBaud));
        break;
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }

  // Modal windows a run opens (the scan windows) are closed soon after they show, so a run never
  // waits on a user.
  void closeModalWindows() {
    closer_.setInterval(30);
    QObject::connect(&closer_, &QTimer::timeout, f.window.get(), [this] {
      if (auto* shown = qobject_cast<I2CScanResultsWindow*>(QApplication::activeModalWidget())) {
        shown->closeWindow();
        ++scanWindowsClosed;
      }
    });
    closer_.start();
  }

  // Every mode in turn on one connection, each entered after what the one before went through.
  void inEveryMode(const std::function<void(Mode)>& run) {
    for (const Mode mode : {Mode::IO, Mode::I2C, Mode::SPI, Mode::UART, Mode::Bridge}) {
      SCOPED_TRACE(modeName(mode));
      ASSERT_NO_FATAL_FAILURE(run(mode));
    }
  }

  ConnectedWindow f;
  int scanWindowsClosed = 0;

 private:
  QTimer closer_;
};

}  // namespace robust
