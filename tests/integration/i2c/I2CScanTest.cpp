// The whole-bus scan end to end: the scan button, the simulated adapter's replies in one or several
// bursts, the progress and results windows, and the choice applied to the target address.
#include <QGroupBox>
#include <QRadioButton>
#include <QTabWidget>
#include <gtest/gtest.h>

#include "I2CWindowFixture.h"
#include "ui/common/enhanceTextField.h"

namespace {

const QString kPullUpMessage = QStringLiteral(
    "Cannot scan I2C Bus at this time, SCL & SDA aren't pulled up! Please check for the presence of "
    "external pullup resistors, or enable the internal pull up resistors and try again.");

bool groupsEnabled(const MainWindow& w) {
  return w.gpbI2CRead->isEnabled() && w.gpbI2CReadRegister->isEnabled() && w.gpbI2CWrite->isEnabled();
}
bool groupsDisabled(const MainWindow& w) {
  return !w.gpbI2CRead->isEnabled() && !w.gpbI2CReadRegister->isEnabled() && !w.gpbI2CWrite->isEnabled();
}

class I2CScan : public ::testing::Test {
 protected:
  // A bus with three devices, scanned in `bursts` writes `gapMs` apart; the tab in I2C mode with
  // an empty target address, so the scan button scans the whole bus.
  void prepare(int bursts, int gapMs, bool sevenBit = true) {
    ASSERT_TRUE(wire.connected);
    wire.sim.withState([&](sim::DeviceState& s) {
      s.i2cDevices.insert(0x90, {});
      s.i2cScanBursts = bursts;
      s.i2cScanGapMs = gapMs;
    });
    MainWindow& w = *wire.window;
    w.tabMain->setCurrentWidget(w.btnActivateI2C->parentWidget());
    w.gpbI2CSettings->setEnabled(true);
    w.gpbI2CTarget->setEnabled(true);
    w.rdoAddress7bit->setChecked(sevenBit);
    w.rdoAddress8bit->setChecked(!sevenBit);
    w.txtI2CTargetDeviceAddress->setText(QString());
    wire.watchWindows();
  }

  void scan() { MainWindow::pushButton(wire.window->btnI2CScan); }

  // Runs events until done() holds; returning at all means no scan window's loop is still running.
  bool runUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
    return waitWhileRunningEvents(done, timeoutMs);
  }

  bool noScanWindow() const {
    return QApplication::activeModalWidget() == nullptr && wire.window->i2CScanResultsWindow.isNull();
  }

  QStringList rowsOf(int shown) const { return wire.shownWindows.value(shown).rows; }

  I2CWindowFixture wire;
};

struct ScanCase {
  const char* name;
  int bursts;
  bool sevenBit;
  QStringList progress;  // rows of the progress window, or none when it is not shown
  QStringList results;
  int chosen;           // row chosen
  bool byDoubleClick;
};

void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }

class I2CScanChoice : public I2CScan, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(I2CScanChoice, ListsTheSimulatedTargetsAndAppliesTheChoice) {
  const ScanCase& c = GetParam();
  prepare(c.bursts, 150, c.sevenBit);
  wire.onWindow = [&](I2CScanResultsWindow& shown) {
    if (!shown.scanComplete) return;  // the progress window
    EXPECT_FALSE(shown.btnTargetDevice->isEnabled());
    QListWidgetItem* item = shown.lstDevices->item(c.chosen);
    ASSERT_NE(item, nullptr);
    if (c.byDoubleClick) {
      shown.lstDevices->setCurrentItem(item);
      emit shown.lstDevices->itemDoubleClicked(item);
    } else {
      shown.lstDevices->setCurrentItem(item);
      EXPECT_TRUE(shown.btnTargetDevice->isEnabled());
      shown.btnTargetDevice->click();
    }
  };
  scan();
  const QString chosen = c.results.value(c.chosen);
  ASSERT_TRUE(runUntil([&] { return wire.window->txtI2CTargetDeviceAddress->text() == chosen && noScanWindow(); }));

  QList<QStringList> expected;
  if (!c.progress.isEmpty()) expected << c.progress;
  expected << c.results;
  QList<QStringList> shown;
  for (const auto& s : wire.shownWindows) shown << s.rows;
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(wire.window->btnI2CScan->text(), QStringLiteral("Scan Bus For Device at ") + chosen);
  EXPECT_TRUE(groupsEnabled(*wire.window));
  EXPECT_EQ(wire.commands(), QStringList{QStringLiteral("I2C0 SCAN")});
  EXPECT_TRUE(wire.services.messages.isEmpty());
  // The scan has left the queue: a later command goes out.
  wire.settle(0);
  EXPECT_EQ(wire.window->commandQueue().size(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Scans, I2CScanChoice,
    ::testing::Values(
        ScanCase{"ThreeBursts7bit", 3, true, {"Scanning..."}, {"0x21", "0x48", "0x50"}, 2, false},
        ScanCase{"ThreeBursts8bitDoubleClick", 3, false, {"Scanning..."}, {"0x42", "0x90", "0xA0"}, 1, true},
        ScanCase{"OneBatchShowsNoProgress", 1, true, {}, {"0x21", "0x48", "0x50"}, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(I2CScan, RefusedWithoutPullUpsShowsThePullUpMessage) {
  prepare(3, 150);
  wire.sim.withState([](sim::DeviceState& s) {
    s.i2cExternalPullUps = false;
    s.i2cPullEnabled = false;
  });
  scan();
  wire.settle();
  EXPECT_EQ(wire.services.messages, QStringList{kPullUpMessage});
  EXPECT_TRUE(wire.shownWindows.isEmpty());
  EXPECT_TRUE(groupsDisabled(*wire.window));
  EXPECT_EQ(wire.window->commandQueue().size(), 0);
}

TEST_F(I2CScan, NothingFoundListsNoneFoundThatCannotBeChosen) {
  prepare(1, 150);
  wire.sim.withState([](sim::DeviceState& s) { s.i2cDevices.clear(); });
  for (QGroupBox* g : {wire.window->gpbI2CRead, wire.window->gpbI2CReadRegister, wire.window->gpbI2CWrite}) {
    g->setEnabled(true);
  }
  bool closed = false;
  wire.onWindow = [&](I2CScanResultsWindow& shown) {
    EXPECT_TRUE(groupsDisabled(*wire.window));  // before the window is shown
    EXPECT_TRUE(shown.btnClose->isEnabled());
    shown.lstDevices->setCurrentRow(0);
    emit shown.lstDevices->itemDoubleClicked(shown.lstDevices->item(0));
    EXPECT_FALSE(shown.btnTargetDevice->isEnabled());
    EXPECT_TRUE(shown.isVisible());  // the double click chose nothing
    QTest::keyClick(&shown, Qt::Key_Escape);
    closed = !shown.isVisible();
  };
  scan();
  ASSERT_TRUE(runUntil([&] { return closed && noScanWindow(); }));
  EXPECT_EQ(rowsOf(0), QStringList{QStringLiteral("None found")});
  EXPECT_TRUE(wire.window->txtI2CTargetDeviceAddress->text().isEmpty());
  EXPECT_EQ(wire.window->btnI2CScan->text(), QStringLiteral("Scan Entire Bus..."));
}

TEST_F(I2CScan, UnplugMidScanClosesTheProgressWindow) {
  prepare(3, 1500);
  bool unplugged = false;
  wire.onWindow = [&](I2CScanResultsWindow& shown) {
    EXPECT_EQ(wire.window->i2CScanResultsWindow.data(), &shown);
    wire.sim.unplug();
    unplugged = true;
  };
  scan();
  // Returning here at all means the progress window's modal loop has ended.
  ASSERT_TRUE(runUntil([&] { return unplugged && noScanWindow(); }));
  EXPECT_EQ(wire.shownWindows.size(), 1);
  EXPECT_EQ(rowsOf(0), QStringList{QStringLiteral("Scanning...")});
  waitWhileRunningEvents([] { return false; }, 300);
  EXPECT_EQ(wire.shownWindows.size(), 1);
}

TEST_F(I2CScan, ResultsWindowOutlivesAnUnplugAndItsChoiceStillApplies) {
  prepare(1, 150);
  wire.onWindow = [&](I2CScanResultsWindow& shown) {
    wire.sim.unplug();
    // The unplug is handled while the results window is up; it stays.
    ASSERT_TRUE(waitWhileRunningEvents([&] { return !wire.window->tarvo() || wire.window->btnConnDisconn->text() == "Connect"; }));
    ASSERT_TRUE(shown.isVisible());
    shown.lstDevices->setCurrentRow(2);
    shown.btnTargetDevice->click();
  };
  scan();
  ASSERT_TRUE(runUntil([&] { return wire.window->txtI2CTargetDeviceAddress->text() == "0x50" && noScanWindow(); }));
  EXPECT_EQ(wire.window->btnI2CScan->text(), QStringLiteral("Scan Bus For Device at 0x50"));
  EXPECT_TRUE(groupsEnabled(*wire.window));
}

TEST_F(I2CScan, UserClosesTheProgressWindowAndTheScanCarriesOn) {
  prepare(3, 400);
  bool resultsShown = false;
  wire.onWindow = [&](I2CScanResultsWindow& shown) {
    if (shown.scanComplete) resultsShown = true;
    EXPECT_TRUE(shown.btnClose->isEnabled());
    shown.btnClose->click();  // the progress window, then the results window
  };
  scan();
  ASSERT_TRUE(runUntil([&] { return resultsShown && noScanWindow(); }));
  // One progress window only: the later bursts did not bring it back.
  ASSERT_EQ(wire.shownWindows.size(), 2);
  EXPECT_EQ(rowsOf(0), QStringList{QStringLiteral("Scanning...")});
  EXPECT_EQ(rowsOf(1), (QStringList{"0x21", "0x48", "0x50"}));
  EXPECT_TRUE(wire.window->txtI2CTargetDeviceAddress->text().isEmpty());
  EXPECT_EQ(wire.window->focusWidget(), wire.window->btnI2CScan);
}

// A second press of the scan button while the bus is still being scanned: before the first
// reply (a double click), and after the user closed the progress window, which is then said to be
// still running. The bus is scanned once, and each device is listed once.
class I2CScanPressedAgain : public I2CScan, public ::testing::WithParamInterface<bool> {};

TEST_P(I2CScanPressedAgain, StartsNoSecondScan) {
  const bool afterClosingProgress = GetParam();
  prepare(3, 300);
  bool progressClosed = false;
  wire.onWindow = [&](I2CScanResultsWindow& shown) {
    if (!shown.scanComplete && !afterClosingProgress) return;
    if (!shown.scanComplete) progressClosed = true;
    shown.btnClose->click();
  };
  scan();
  if (afterClosingProgress) {
    ASSERT_TRUE(runUntil([&] { return progressClosed && noScanWindow(); }));
  }
  scan();
  ASSERT_TRUE(runUntil([&] { return wire.shownWindows.size() == 2 && noScanWindow(); }));
  wire.settle(700);  // long enough for a second scan's first burst

  EXPECT_EQ(wire.commands(), QStringList{QStringLiteral("I2C0 SCAN")});
  ASSERT_EQ(wire.shownWindows.size(), 2);
  EXPECT_EQ(rowsOf(0), QStringList{QStringLiteral("Scanning...")});
  EXPECT_EQ(rowsOf(1), (QStringList{"0x21", "0x48", "0x50"}));
  const QString stillRunning =
      QStringLiteral("A scan of the whole bus is still in progress. Its results will be shown when it ends.");
  EXPECT_EQ(wire.services.messages, afterClosingProgress ? QStringList{stillRunning} : QStringList());
}

INSTANTIATE_TEST_SUITE_P(Presses, I2CScanPressedAgain, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "AfterClosingProgress" : "BeforeFirstReply"; });

// Replies sent by the simulated adapter in bursts far enough apart to be batches of their own.
// A cut scan line ends where a new reply line begins: a "-NG" refuses the scan (it leaves the
// queue), and a stray "-OK" adds no address. Each found address is listed once, however many
// lines report it and in whatever letter case.
TEST_F(I2CScan, CutLinesAndRepeatedLinesAreReadAsTheAdapterMeantThem) {
  const QByteArray found300 = QByteArray("-I2C0 SCAN 0xA0 OK\r\n").repeated(150);
  const struct {
    const char* name;
    QList<QByteArray> bursts;
    bool sevenBit;
    QList<QStringList> windows;
    QStringList messages;
  } cases[] = {
      {"RefusalAfterCutLine", {"-I2C0 SCAN 0x1", "-NG\r\n"}, true, {}, {kPullUpMessage}},
      {"AcknowledgementAfterCutLine",
       {"-I2C0 SCAN 0xA0 OK\r\n-I2C0 SCAN 0x1", "-OK\r\n", "-I2C0 SCAN OK\r\n"},
       true,
       {{"Scanning..."}, {"0x50"}},
       {}},
      {"RepeatedLines7bit",
       {found300, "-i2c0 scan 0xa0 ok\r\n-I2C0 SCAN 0x42 OK\r\n-I2C0 SCAN 0xA1 OK\r\n" + found300,
        found300 + "-I2C0 SCAN OK\r\n"},
       true,
       {{"Scanning..."}, {"0x50", "0x21"}},
       {}},
      {"RepeatedLines8bit", {found300 + "-I2C0 SCAN 0x42 OK\r\n-i2c0 scan 0xa0 ok\r\n" + found300 + "-I2C0 SCAN OK\r\n"},
       false,
       {{"0xA0", "0x42"}},
       {}},
  };
  prepare(1, 150);
  wire.onWindow = [](I2CScanResultsWindow& shown) {
    if (shown.scanComplete || shown.lstDevices->item(0)->text() != QStringLiteral("Scanning...")) shown.btnClose->click();
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    wire.window->rdoAddress7bit->setChecked(c.sevenBit);
    wire.window->rdoAddress8bit->setChecked(!c.sevenBit);
    wire.shownWindows.clear();
    wire.services.messages.clear();
    wire.sim.clearReceived();
    sim::Reply reply;
    for (const QByteArray& burst : c.bursts) reply.then(burst, reply.chunks.empty() ? 0 : 300);
    wire.sim.overrideCommand("I2C0 SCAN", reply, 1);
    scan();
    wire.settle(200 + 300 * int(c.bursts.size()));
    ASSERT_TRUE(runUntil([&] { return noScanWindow(); }));

    QStringList shown;
    for (const auto& s : wire.shownWindows) shown << s.rows.join(u',');
    QStringList expected;
    for (const QStringList& rows : c.windows) expected << rows.join(u',');
    EXPECT_EQ(shown.join(u'|').toStdString(), expected.join(u'|').toStdString());
    EXPECT_EQ(wire.services.messages.join(u'|').toStdString(), c.messages.join(u'|').toStdString());
    // The scan has left the queue, and it was sent once.
    EXPECT_EQ(wire.window->commandQueue().size(), 0);
    EXPECT_EQ(wire.commands(), QStringList{QStringLiteral("I2C0 SCAN")});
  }
}

TEST_F(I2CScan, EscapeAndTitleBarCloseOnlyWhileCloseIsEnabled) {
  // Escape and the title bar act as the Close button does: not at all while it is disabled.
  I2CScanResultsWindow window(nullptr);
  window.show();
  QTest::keyClick(&window, Qt::Key_Escape);
  window.close();
  EXPECT_TRUE(window.isVisible());
  window.btnClose->setEnabled(true);
  window.close();
  EXPECT_FALSE(window.isVisible());
}

TEST_F(I2CScan, WindowsAreCentredOnTheMainWindow) {
  I2CScanResultsWindow window(nullptr);
  window.placeAround(500, 350);
  EXPECT_EQ(window.geometry(), QRect(350, 192, 300, 315));
  window.placeAround(501, 351);  // halves are cut toward zero
  EXPECT_EQ(window.geometry().topLeft(), QPoint(351, 193));
}

}  // namespace
