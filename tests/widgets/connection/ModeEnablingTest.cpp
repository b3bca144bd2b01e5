// The tabs and IO pin rows for each operating mode, on the real window connected to the
// simulated adapter, and the commands each mode queues.
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "protocol/serialCommand.h"
#include "protocol/serialQueue.h"
#include "protocol/tarvoHostAdapter.h"
#include "support/ConnectedWindow.h"

namespace {

// Status text a pin row shows when no bus claims it; both disconnected and freed rows expect it.
const char* kFree = "[This channel is currently unassigned.]";

// One pin row as seen on screen.
struct PinView {
  // group, combo and name are the enabled states of the pin's group box, mode list and name label;
  // row and text are the list's current index and caption.
  bool group, combo, name;
  int row;
  QString text, status;
  bool operator==(const PinView& o) const {
    return group == o.group && combo == o.combo && name == o.name && row == o.row && text == o.text &&
           status == o.status;
  }
};

void PrintTo(const PinView& p, std::ostream* os) {
  *os << (p.group ? "group on" : "group off") << (p.combo ? ", list on" : ", list off")
      << (p.name ? ", name on" : ", name off") << ", row " << p.row << " \"" << p.text.toStdString() << "\" "
      << p.status.toStdString();
}

// Reads the five on-screen facts for one IO pin from the window's per-pin widget arrays, in
// PinView field order.
PinView pinView(MainWindow& w, int pin) {
  return {w.gpbIOCtrl[pin]->isEnabled(), w.cboModeIO[pin]->isEnabled(), w.lblNameIO[pin]->isEnabled(),
          w.cboModeIO[pin]->currentIndex(), w.cboModeIO[pin]->currentText(), w.lblIOCtrlStatus[pin]->text()};
}

// Pin treatments: D disconnected, F freed, T taken (status given), '-' untouched, '?' not checked
// (the chip-select pins, which the IO panel's chip-select marking sets).
struct Pin {
  char kind;
  const char* status = nullptr;
};

// Derives the expected view from the one taken before the change: D disables all three and shows
// "---" on the same row, F re-enables them keeping row and caption, T disables them on row 0
// captioned "----" with the bus status; anything else expects no change.
PinView expected(const PinView& before, const Pin& p) {
  switch (p.kind) {
    case 'D':
      return {false, false, false, before.row, "---", kFree};
    case 'F':
      return {true, true, true, before.row, before.text, kFree};
    case 'T':
      return {false, false, false, 0, "----", p.status};
    default:
      return before;
  }
}

// The order is fixed because enabledGroups and the ten-group loop index into it, with the UART
// bridge group last at 9.
std::vector<QGroupBox*> allGroups(MainWindow& w) {
  return {w.gpbI2CSettings, w.gpbI2CTarget, w.gpbI2CRead,     w.gpbI2CReadRegister, w.gpbI2CWrite,
          w.gpbSPISettings, w.gpbSPITargetDevice, w.gpbSPITransfer, w.gpbUARTSettings, w.gpbUartBridge};
}

// One expected outcome per mode word: button captions, the groups left enabled, each pin's
// treatment and the commands queued.
struct ModeRow {
  const char* word;
  std::array<const char*, 3> captions;  // I2C, SPI, UART buttons
  std::vector<int> enabledGroups;       // indexes into allGroups; the bridge group (9) is left on
  std::array<Pin, 5> pins;
  QStringList commands;  // queued, in order
};

void PrintTo(const ModeRow& r, std::ostream* os) { *os << '"' << r.word << '"'; }

// Captions while a mode is inactive; the active mode's button reads Deactivate instead.
const char* kActivate[] = {"Activate I2C Mode", "Activate SPI Mode", "Activate UART Mode"};

// SPI claims IO2 to IO4 and, besides its four settings queries, sets IO0 as a digital output
// driven HIGH.
const ModeRow kSpi{"SPI",
                   {kActivate[0], "Deactivate SPI Mode", kActivate[2]},
                   {5, 6, 7},
                   {Pin{'?'}, Pin{'?'}, Pin{'T', "[This channel is currently assigned to SPI (MISO).]"},
                    Pin{'T', "[This channel is currently assigned to SPI (SCK).]"},
                    Pin{'T', "[This channel is currently assigned to SPI (MOSI).]"}},
                   {"SPI0 CLK ?", "SPI0 ORDER ?", "SPI0 MODE ?", "SPI0 TXBITS ?", "IO0 MODE DOUT",
                    "IO0 VALUE HIGH"}};

// Copies the SPI row under another spelling, so the lowercase word must give exactly the same
// outcome.
ModeRow spiWord(const char* word) {
  ModeRow row = kSpi;
  row.word = word;
  return row;
}

class ModeEnablingTest : public testing::TestWithParam<ModeRow> {
 protected:
  // Both asserts stop the test before any check if the simulated connection did not start or
  // settle.
  void SetUp() override {
    ASSERT_TRUE(f.started);
    ASSERT_TRUE(f.settle());
    // A known start: every bus group on, the bridge group too.
    for (QGroupBox* g : allGroups(*f.window)) g->setEnabled(true);
  }

  // The commands `act` queued, in order. A command held at the head as if awaiting its reply keeps
  // the worker from writing them, so no reply sets off further commands; they are dropped after.
  // A pin list moved to its first row echoes its mode to the adapter; those echoes are left out.
  QStringList queuedBy(const std::function<void()>& act) {
    serialQueue& queue = f.window->commandQueue();
    auto hold = std::make_shared<serialCommand>(QStringLiteral("hold"), tarvoHostAdapter::idle, false);
    hold->sent = true;
    queue.add(hold);
    queue.setWaitForResponse(true);
    act();
    QStringList queued;
    // This first remove takes off the hold itself; the loop then drains the commands act added, in
    // order.
    queue.remove();
    while (const std::shared_ptr<serialCommand> c = queue.remove()) queued << c->cmd;
    queue.removeAll(true);
    // The pattern drops the DIN echoes for any pin, while IO0 MODE DOUT and IO0 MODE ? remain.
    queued.removeIf([](const QString& c) {
      return QRegularExpression(QStringLiteral("^IO\\d MODE DIN$")).match(c).hasMatch();
    });
    return queued;
  }

  ConnectedWindow f;
};

TEST_P(ModeEnablingTest, CaptionsGroupsPinsAndQueries) {
  const ModeRow& r = GetParam();
  MainWindow& w = *f.window;
  std::array<PinView, 5> before;
  // Snapshot taken before the change, since the D and F expectations keep the earlier row and
  // caption.
  for (int pin = 0; pin < 5; ++pin) before[pin] = pinView(w, pin);
  const QStringList sent = queuedBy([&] { w.updateTabsBasedOnMode(QString::fromLatin1(r.word)); });

  EXPECT_EQ(w.btnActivateI2C->text(), r.captions[0]);
  EXPECT_EQ(w.btnActivateSPI->text(), r.captions[1]);
  EXPECT_EQ(w.btnActivateUART->text(), r.captions[2]);
  const std::vector<QGroupBox*> groups = allGroups(w);
  // Only the UART word, in any letter case, leaves the bridge group enabled; the other words must
  // turn it off.
  const bool bridgeUntouched = QString::fromLatin1(r.word).compare("UART", Qt::CaseInsensitive) == 0;
  for (int g = 0; g < 10; ++g) {
    const bool on = std::find(r.enabledGroups.begin(), r.enabledGroups.end(), g) != r.enabledGroups.end() ||
                    (g == 9 && bridgeUntouched);
    EXPECT_EQ(groups[g]->isEnabled(), on) << groups[g]->objectName().toStdString();
  }
  for (int pin = 0; pin < 5; ++pin) {
    // Chip-select pins are set by the IO panel's marking rather than by this change, so they are
    // not compared.
    if (r.pins[pin].kind == '?') continue;
    EXPECT_EQ(pinView(w, pin), expected(before[pin], r.pins[pin])) << "IO" << pin;
  }
  // Comparing joined strings prints the whole sequence on failure, showing order and extra or
  // missing commands at once.
  EXPECT_EQ(sent.join(" | ").toStdString(), r.commands.join(" | ").toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Words, ModeEnablingTest,
    testing::Values(
        ModeRow{"DISCONNECT",
                {kActivate[0], kActivate[1], kActivate[2]},
                {},
                {Pin{'D'}, Pin{'D'}, Pin{'D'}, Pin{'D'}, Pin{'D'}},
                {}},
        ModeRow{"IO", {kActivate[0], kActivate[1], kActivate[2]}, {}, {Pin{'F'}, Pin{'F'}, Pin{'F'}, Pin{'F'}, Pin{'F'}},
                {"IO0 MODE ?"}},
        kSpi, spiWord("spi"),
        ModeRow{"I2C",
                {"Deactivate I2C Mode", kActivate[1], kActivate[2]},
                {0, 1},
                {Pin{'T', "[This channel is currently assigned to I2C (SDA).]"}, Pin{'-'},
                 Pin{'T', "[This channel is currently assigned to I2C (SCL).]"}, Pin{'F'}, Pin{'F'}},
                {"I2C0 CLK ?"}},
        ModeRow{"UART",
                {kActivate[0], kActivate[1], "Deactivate UART Mode"},
                {8},
                {Pin{'F'}, Pin{'-'}, Pin{'F'}, Pin{'T', "[This channel is currently assigned to UART (RX).]"},
                 Pin{'T', "[This channel is currently assigned to UART (TX).]"}},
                {"UART0 BAUD ?"}}),
    [](const testing::TestParamInfo<ModeRow>& info) {
      // Test names must be unique, so the lowercase SPI row gets its own name.
      return std::string(info.param.word) == "spi" ? std::string("spi_lower_case") : std::string(info.param.word);
    });

class ModeEnablingOtherWordsTest : public ModeEnablingTest {};

// Each of these words is blank, padded or carries extra text, and each must leave captions, groups
// and pins as they were and queue nothing.
TEST_F(ModeEnablingOtherWordsTest, AWordWithATailOrNoWordChangesNothing) {
  MainWindow& w = *f.window;
  for (const char* word : {"", "NONE", "SPI\r\n-OK", "SPI ", " IO", "I2C0"}) {
    std::array<PinView, 5> before;
    for (int pin = 0; pin < 5; ++pin) before[pin] = pinView(w, pin);
    const QString captions = w.btnActivateI2C->text() + w.btnActivateSPI->text() + w.btnActivateUART->text();
    const QStringList sent = queuedBy([&] { w.updateTabsBasedOnMode(QString::fromLatin1(word)); });
    EXPECT_TRUE(sent.isEmpty()) << word;
    EXPECT_EQ(w.btnActivateI2C->text() + w.btnActivateSPI->text() + w.btnActivateUART->text(), captions) << word;
    for (QGroupBox* g : allGroups(w)) EXPECT_TRUE(g->isEnabled()) << word << g->objectName().toStdString();
    for (int pin = 0; pin < 5; ++pin) EXPECT_EQ(pinView(w, pin), before[pin]) << word << " IO" << pin;
  }
}

TEST_F(ModeEnablingOtherWordsTest, DisconnectShowsDashesWithoutMovingTheRow) {
  MainWindow& w = *f.window;
  {
    const QSignalBlocker quiet(w.cboModeIO[1]);  // the row is what matters here, not its handler
    w.cboModeIO[1]->setCurrentIndex(2);
  }
  w.updateTabsBasedOnMode(QStringLiteral("DISCONNECT"));
  // DISCONNECT keeps the list on row 2 but shows "---" there.
  EXPECT_EQ(w.cboModeIO[1]->currentIndex(), 2);
  EXPECT_EQ(w.cboModeIO[1]->currentText(), "---");
  // "IO" next: rows enabled, the lists still read "---", only IO0 asked for.
  const QStringList sent = queuedBy([&] { w.updateTabsBasedOnMode(QStringLiteral("IO")); });
  // Moving from disconnect to IO queries only IO0's mode and leaves the other lists reading "---".
  EXPECT_EQ(sent, QStringList{"IO0 MODE ?"});
  EXPECT_TRUE(w.cboModeIO[1]->isEnabled());
  EXPECT_EQ(w.cboModeIO[1]->currentText(), "---");
  EXPECT_EQ(w.cboModeIO[3]->currentText(), "---");
}

TEST_F(ModeEnablingOtherWordsTest, BusModeRightAfterDisconnectLeavesIO1DisabledWithDashes) {
  MainWindow& w = *f.window;
  for (const char* word : {"I2C", "UART"}) {
    w.updateTabsBasedOnMode(QStringLiteral("DISCONNECT"));
    // queuedBy is used only to drain what the word queues, so nothing carries over to the next
    // word.
    queuedBy([&] { w.updateTabsBasedOnMode(QString::fromLatin1(word)); });
    // Both bus modes leave IO1 untouched, so after DISCONNECT it stays disabled with dashes.
    EXPECT_FALSE(w.gpbIOCtrl[1]->isEnabled()) << word;
    EXPECT_FALSE(w.cboModeIO[1]->isEnabled()) << word;
    EXPECT_EQ(w.cboModeIO[1]->currentText(), "---") << word;
  }
}

// Nothing is deduplicated: the second SPI word queues the full SPI list again after the first.
TEST_F(ModeEnablingOtherWordsTest, TheSameWordTwiceQueuesItsCommandsTwice) {
  MainWindow& w = *f.window;
  const QStringList sent = queuedBy([&] {
    w.updateTabsBasedOnMode(QStringLiteral("SPI"));
    w.updateTabsBasedOnMode(QStringLiteral("SPI"));
  });
  EXPECT_EQ(sent.join(" | ").toStdString(), (kSpi.commands + kSpi.commands).join(" | ").toStdString());
}

// The DISCONNECT path must work with no queue or adapter present, still showing dashes and
// disabling pin rows and the bridge group.
TEST(ModeEnablingWithoutAdapterTest, DisconnectNeedsNoAdapterAndNoQueue) {
  MainWindow window;  // not opened: no queue, no adapter
  window.updateTabsBasedOnMode(QStringLiteral("DISCONNECT"));
  EXPECT_EQ(window.cboModeIO[0]->currentText(), "---");
  EXPECT_FALSE(window.gpbIOCtrl[4]->isEnabled());
  EXPECT_FALSE(window.gpbUartBridge->isEnabled());
}

}  // namespace
