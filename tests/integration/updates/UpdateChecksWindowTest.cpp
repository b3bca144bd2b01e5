// When the update checks run, through the connected window and the simulated adapter: a check
// asked for while another waits for the server runs once that one ends, and a build without a
// download server asks nobody and says so only when the user asked.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include "app/MainMenuBar.h"
#include "platform/UpdateClient.h"
#include "protocol/serialQueue.h"
#include "protocol/tarvoHostAdapter.h"
#include "support/ConnectedWindow.h"
#include "support/TlsTestServer.h"

namespace {

using Start = ConnectedWindow::Start;

const QString kFirmwarePath = QStringLiteral("/fw/vexo/latest/latest.json");
const QString kApplicationPath = QStringLiteral("/sw/orvanta/latest.json");
const QString kFirmwareCurrent = QStringLiteral("Your Tarvo Vexo has the latest firmware");
const QString kApplicationCurrent = QStringLiteral("Tarvo Orvanta v1.1.0 is already the latest available.");
const QString kLost = QStringLiteral("Device disconnected from USB Unexpectedly!");

// The connected window asking a server on which the adapter's firmware and this program are current.
class WaitingCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    if (TestPki::get() == nullptr) GTEST_SKIP() << TestPki::error().toStdString();
    ASSERT_TRUE(f.started);
    downloads.serveLatest("1.0.3");
    f.window->setUpdateClient(downloads.clientFor(*f.window->tarvoCDN));
  }

  ConnectedWindow f;
  TlsTestServer downloads;
};

// The adapter confirms the end of the bridge, with Update FW pending, while the Help menu's check
// waits for the server; the firmware check follows that one, unless the adapter has gone meanwhile.
struct BridgeEndCase {
  const char* name;
  bool unplugged;  // pulled out after its confirmation, before the Help check ends
  QStringList requests;
  QStringList messages;
};

void PrintTo(const BridgeEndCase& c, std::ostream* os) { *os << c.name; }

class FirmwareCheckAfterTheBridgeEnd : public WaitingCheck, public ::testing::WithParamInterface<BridgeEndCase> {};

TEST_P(FirmwareCheckAfterTheBridgeEnd, RunsWhenTheHelpCheckEnds) {
  const BridgeEndCase& c = GetParam();
  MainWindow& w = *f.window;
  w.btnUARTStartStop->setText(QStringLiteral("Stop UART Bridge"));
  f.sim->setGate(true);
  w.btnCheckForFWUpdate->click();
  ASSERT_TRUE(f.sim->waitForHeld(1));  // the answer to "+++UART0"
  downloads.onRequest = [&](const QString& path) {
    if (path != kApplicationPath) return;
    f.sim->setGate(false);
    f.sim->releaseReplies();
    ASSERT_TRUE(f.waitUntil([&] { return w.tarvo()->ActivateModeAfterUARTBridgeStop == QLatin1String("NONE"); }));
    if (!c.unplugged) return;
    f.sim->unplug();
    ASSERT_TRUE(f.waitUntil([&] { return w.btnConnDisconn->text() == QLatin1String("Connect"); }));
  };
  MainMenuBar::instance()->HelpCheckForUpdates()->trigger();
  EXPECT_EQ(downloads.requests, c.requests);
  EXPECT_EQ(f.services.messages, c.messages);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FirmwareCheckAfterTheBridgeEnd,
    ::testing::Values(BridgeEndCase{"Connected", false, {kApplicationPath, kFirmwarePath}, {kApplicationCurrent, kFirmwareCurrent}},
                      BridgeEndCase{"PulledOut", true, {kApplicationPath}, {kLost, kApplicationCurrent}}),
    [](const ::testing::TestParamInfo<BridgeEndCase>& info) { return std::string(info.param.name); });

TEST_F(WaitingCheck, ScanCheckDuringTheConnectCheckRunsWhenThatEnds) {
  ASSERT_TRUE(f.disconnect());
  ASSERT_TRUE(f.waitUntil([&] { return !f.window->isScanning() && f.window->btnConnDisconn->isEnabled(); }));
  downloads.requests.clear();
  // While the check at the end of the version exchange waits for the server, the adapter is
  // pulled out and plugged in again, and the rescan that follows ends with its own check.
  downloads.onRequest = [&](const QString& path) {
    if (path != kFirmwarePath) return;
    f.sim->unplug();
    ASSERT_TRUE(f.waitUntil([&] { return f.window->btnConnDisconn->text() == QLatin1String("Connect"); }));
    f.replug();
    ASSERT_TRUE(f.waitUntil([&] { return !f.window->isScanning() && f.window->btnConnDisconn->isEnabled(); }));
  };
  f.window->btnConnDisconn->click();
  ASSERT_TRUE(f.waitUntil([&] { return downloads.requests.size() == 2; }));
  EXPECT_EQ(downloads.requests, QStringList({kFirmwarePath, kApplicationPath}));
  EXPECT_EQ(f.services.messages, QStringList({kLost}));
}

// The window of a build without a download server, connected.
class BuildWithoutDownloadServer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(f.started);
    f.window->setUpdateClient(std::make_shared<UpdateClient>(*f.window->tarvoCDN, QUrl()));
    ASSERT_TRUE(f.open());
    ASSERT_TRUE(f.connect());
  }

  ConnectedWindow f{Start::Built};
  const QString none = QStringLiteral(
      "This build of Orvanta has no download server. Set ORVANTA_DOWNLOAD_SERVER when building to enable update checks.");
};

TEST_F(BuildWithoutDownloadServer, QuietChecksAreSkippedAndAskedOnesSaySo) {
  EXPECT_TRUE(f.services.messages.isEmpty()) << f.services.messages.join(QLatin1Char('|')).toStdString();

  f.window->btnCheckForFWUpdate->click();
  EXPECT_EQ(f.services.messages, QStringList({none}));
  MainMenuBar::instance()->HelpCheckForUpdates()->trigger();
  EXPECT_EQ(f.services.messages, QStringList({none, none}));
  EXPECT_TRUE(f.services.dialogs.isEmpty());
  EXPECT_EQ(f.window->btnConnDisconn->text(), QStringLiteral("Disconnect"));
}

// The check cannot run, so a running bridge (the user's capture) is not left for it.
TEST_F(BuildWithoutDownloadServer, UpdateFWSaysSoAtOnceAndLeavesARunningBridgeAlone) {
  MainWindow& w = *f.window;
  MainWindow::pushButton(w.btnActivateUART);
  ASSERT_TRUE(f.waitUntil([&] { return w.lblModeFooter->text() == QLatin1String("Mode: UART"); }));
  MainWindow::pushButton(w.btnUARTStartStop);
  ASSERT_TRUE(f.waitUntil([&] { return w.tarvo()->uart0BridgeOpen; }));
  ASSERT_TRUE(f.settle());
  const qsizetype before = f.commands().size();

  MainWindow::pushButton(w.btnCheckForFWUpdate);
  EXPECT_EQ(f.services.messages, QStringList({none}));
  EXPECT_EQ(w.commandQueue().size(), 0);
  EXPECT_EQ(w.btnUARTStartStop->text(), QStringLiteral("Stop UART Bridge"));
  EXPECT_EQ(w.tarvo()->ActivateModeAfterUARTBridgeStop, QStringLiteral("NONE"));
  EXPECT_TRUE(f.sim->expectSilence(200));
  EXPECT_EQ(f.commands().mid(before), QStringList());
  EXPECT_TRUE(f.sim->state().bridgeMode);
}

}  // namespace
