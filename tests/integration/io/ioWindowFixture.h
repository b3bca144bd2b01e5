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

#include "support/wireFixture.h"
#include "ui/main/MainWindow.h"

// Texts in failure messages as text.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

// The main window working the simulated adapter over a pseudo-terminal: the window's adapter and
// queue are the wire fixture's, and the pin updates of the reply handler reach the window.
class ioWindow : public MainWindow {
 public:
  explicit ioWindow(wireFixture& wire) : wire_(wire) {}
  serialQueue& commandQueue() override { return wire_.queue(); }
  std::shared_ptr<tarvoHostAdapter> tarvo() const override { return attached ? wire_.adapter : nullptr; }
  bool attached = true;

 private:
  wireFixture& wire_;
};

class ioWindowFixture : public ::testing::Test, protected wireFixture {
 protected:
  ioWindowFixture() {
    adapter->operationMode = QStringLiteral("IO");
    // The reply handler reports to the recording window; the pin updates go on to the real one.
    window.onCall = [this](const RecordingWindow::Call& call) {
      if (call.name == QLatin1String("updateIOpinMode")) {
        main.updateIOpinMode(call.args[0].toLongLong(), call.args[1].toString());
      } else if (call.name == QLatin1String("updateIOPinValue")) {
        main.updateIOPinValue(call.args[0].toLongLong(), call.args[1].toString());
      }
    };
  }

  void SetUp() override { ASSERT_TRUE(connected); }

  // Runs the exchange until every queued command has been answered.
  void settle() { EXPECT_TRUE(pumpUntil([this] { return queue().size() == 0; })); }

  // Runs the exchange until every queued command has been answered; the commands on the wire
  // since the last call.
  QStringList wireSinceLast() {
    settle();
    pumpFor(2 * quietMs);  // nothing unasked may follow
    QStringList all = commands();
    QStringList fresh = all.mid(seen_);
    seen_ = all.size();
    return fresh;
  }

  // Puts the pin's combo on a row without raising its Change handler.
  void placeRow(int pin, int row) {
    const QSignalBlocker quiet(main.cboModeIO[pin]);
    main.cboModeIO[pin]->setCurrentIndex(row);
  }

  // Shows the pin's PWM lines as a PWM report would, without any exchange.
  void showPwm(int pin) {
    main.attached = false;
    placeRow(pin, 3);
    main.updateIOpinMode(pin, QStringLiteral("PWM"));
    main.attached = true;
  }

  // Names of the group box's controls that are not hidden.
  std::set<std::string> shown(int pin) const {
    std::set<std::string> names;
    for (QWidget* w : main.gpbIOCtrl[pin]->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (!w->objectName().isEmpty() && !w->isHidden()) names.insert(w->objectName().toStdString());
    }
    return names;
  }

  ioWindow main{*this};

 private:
  qsizetype seen_ = 0;
};
