#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "protocol/serialQueue.h"
#include "protocol/tarvoHostAdapter.h"
#include "support/ConnectedWindow.h"

// Texts in failure messages as text.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

// The real main window connected to the simulated adapter (in IO mode, every pin a digital
// input), with the exchange of the connection over.
class ioWindowFixture : public ::testing::Test {
 protected:
  explicit ioWindowFixture(ConnectedWindow::Start start = ConnectedWindow::Start::Connected) : f(start) {}

  void SetUp() override {
    ASSERT_TRUE(f.started);
    ASSERT_TRUE(f.settle());
    seen_ = f.commands().size();
  }

  // Runs the exchange until every queued command has been answered.
  void settle() { EXPECT_TRUE(f.settle()); }

  // Runs the exchange to its end; the commands on the wire since the last call.
  QStringList wireSinceLast() {
    settle();
    f.waitUntil([] { return false; }, 60);  // nothing unasked may follow
    EXPECT_TRUE(f.settle());
    const QStringList all = f.commands();
    const QStringList fresh = all.mid(seen_);
    seen_ = all.size();
    return fresh;
  }

  // Puts the pin's combo on a row, showing the row's text, without raising its Change handler.
  void placeRow(int pin, int row) {
    QComboBox* combo = main.cboModeIO[pin];
    const QSignalBlocker quiet(combo);
    combo->setCurrentIndex(row);
    combo->setEditText(combo->itemText(row));
  }

  // Shows the pin's PWM lines as a PWM report would, without any exchange.
  void showPwm(int pin) {
    const QString mode = adapter->operationMode;
    adapter->operationMode = QStringLiteral("SPI");  // no mode is sent in SPI mode
    placeRow(pin, 3);
    main.updateIOpinMode(pin, QStringLiteral("PWM"));
    adapter->operationMode = mode;
  }

  // Names of the group box's controls that are not hidden.
  std::set<std::string> shown(int pin) const {
    std::set<std::string> names;
    for (QWidget* w : main.gpbIOCtrl[pin]->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (!w->objectName().isEmpty() && !w->isHidden()) names.insert(w->objectName().toStdString());
    }
    return names;
  }

  serialQueue& queue() { return main.commandQueue(); }

  ConnectedWindow f;
  MainWindow& main = *f.window;
  sim::Simulator& sim = *f.sim;
  std::shared_ptr<tarvoHostAdapter> adapter = main.tarvo();

 private:
  qsizetype seen_ = 0;
};
