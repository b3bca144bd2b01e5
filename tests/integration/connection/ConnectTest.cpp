// Connect, disconnect and unplug through the real window, worker and reply assembly against the
// simulated adapter on a pseudo-terminal.
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <ctime>

#include "platform/SerialPort.h"
#include "protocol/serialQueue.h"
#include "protocol/tarvoHostAdapter.h"
#include "support/ConnectedWindow.h"

namespace {

using Start = ConnectedWindow::Start;

// Holds each reply at the simulator, so the test can see whether the next query waits for it.
TEST(ConnectTest, VersionQueriesGoOutOneAtATimeAndFillTheReadOuts) {
  ConnectedWindow f(Start::Opened);
  ASSERT_TRUE(f.started);
  f.sim->clearReceived();
  f.sim->setGate(true);  // each reply waits until the test lets it go
  f.window->btnConnDisconn->click();
  EXPECT_EQ(f.window->btnConnDisconn->text(), "Disconnect");
  EXPECT_FALSE(f.window->cboHostAdapterList->isEnabled());
  EXPECT_FALSE(f.window->btnRefresh->isEnabled());
  EXPECT_TRUE(f.window->btnReset->isEnabled());
  EXPECT_TRUE(f.window->btnBtldr->isEnabled());
  EXPECT_TRUE(f.window->btnCheckForFWUpdate->isEnabled());

  const QStringList sequence = {"+FWVER", "+HWVER", "+CMDVER", "+MODE 0 ?"};
  for (int i = 0; i < sequence.size(); ++i) {
    ASSERT_TRUE(f.waitUntil([&] { return f.commands().size() == i + 1; })) << sequence[i].toStdString();
    EXPECT_EQ(f.commands().last(), sequence[i]);
    // Nothing more goes out while the reply is held back.
    ASSERT_TRUE(f.sim->waitForHeld(1));
    // The predicate is never true, so this just runs the event loop for 300 ms and gives a
    // premature write time to show.
    f.waitUntil([] { return false; }, 300);
    EXPECT_EQ(f.commands().size(), i + 1) << "written before the reply to " << sequence[i].toStdString();
    f.sim->releaseReplies(1);
  }
  f.sim->setGate(false);
  ASSERT_TRUE(f.settle());
  // The 32 bytes are exactly the four queries, each ending in "\n", in the order they were sent.
  EXPECT_EQ(f.sim->received().left(32), QByteArray("+FWVER\n+HWVER\n+CMDVER\n+MODE 0 ?\n"));
  // The leading blank is there because the version reply is kept from its first blank on, blank
  // included.
  EXPECT_EQ(f.window->txtFWVersion->text(), " 1.0.3");
  EXPECT_EQ(f.window->txtHWVersion->text(), " 1.0");
  EXPECT_EQ(f.window->txtCMDVersion->text(), " 1.0");
  EXPECT_EQ(f.window->lblModeFooter->text(), "Mode: IO");
  EXPECT_EQ(f.window->connectedAdapter, 1);
  EXPECT_TRUE(f.window->COMPort->lineStateNotification());
}

// mode is what the simulator reports; button and group are member pointers, left null for IO,
// which has neither; query is a command that mode's settings must send.
struct ModeCase {
  const char* mode;
  QPushButton* MainWindow::*button;
  const char* caption;
  QGroupBox* MainWindow::*group;
  const char* query;
};

// Lets gtest print the mode instead of the raw bytes of the struct when a case fails.
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.mode; }

class ConnectModeTest : public testing::TestWithParam<ModeCase> {};

// The tabs follow the mode the adapter reports, and the mode's own settings are asked for.
TEST_P(ConnectModeTest, TabsFollowTheReportedMode) {
  const ModeCase& c = GetParam();
  ConnectedWindow f(Start::Opened);
  ASSERT_TRUE(f.started);
  f.sim->withState([&](sim::DeviceState& s) { s.mode = c.mode; });
  ASSERT_TRUE(f.connect());
  ASSERT_TRUE(f.settle());
  EXPECT_EQ(f.window->lblModeFooter->text(), QStringLiteral("Mode: ") + c.mode);
  if (c.button) {
    EXPECT_EQ(((*f.window).*c.button)->text(), c.caption);
  }
  if (c.group) {
    EXPECT_TRUE(((*f.window).*c.group)->isEnabled());
  }
  EXPECT_TRUE(f.commands().contains(c.query)) << f.commands().join(" | ").toStdString();
  // contains has already passed, so both indexes are real, and the query must come after the mode
  // query.
  EXPECT_GT(f.commands().indexOf(c.query), f.commands().indexOf("+MODE 0 ?"));
}

// The mode text also names each instance, as in
// Modes/ConnectModeTest.TabsFollowTheReportedMode/SPI.
INSTANTIATE_TEST_SUITE_P(
    Modes, ConnectModeTest,
    testing::Values(ModeCase{"IO", nullptr, "", nullptr, "IO0 MODE ?"},
                    ModeCase{"I2C", &MainWindow::btnActivateI2C, "Deactivate I2C Mode", &MainWindow::gpbI2CSettings,
                             "I2C0 CLK ?"},
                    ModeCase{"SPI", &MainWindow::btnActivateSPI, "Deactivate SPI Mode", &MainWindow::gpbSPISettings,
                             "SPI0 TXBITS ?"},
                    ModeCase{"UART", &MainWindow::btnActivateUART, "Deactivate UART Mode",
                             &MainWindow::gpbUARTSettings, "UART0 BAUD ?"}),
    [](const testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.mode); });

// The state the window is in after any disconnect, until the rescan.
void expectDisconnected(ConnectedWindow& f) {
  EXPECT_EQ(f.window->btnConnDisconn->text(), "Connect");
  EXPECT_FALSE(f.window->btnConnDisconn->isEnabled());
  EXPECT_TRUE(f.window->btnRefresh->isEnabled());
  EXPECT_EQ(f.window->lblModeFooter->text(), "Mode: Disconnected");
  EXPECT_EQ(f.window->txtFWVersion->text(), "");
  EXPECT_EQ(f.window->txtHWVersion->text(), "");
  EXPECT_EQ(f.window->txtCMDVersion->text(), "");
  EXPECT_FALSE(f.window->btnReset->isEnabled());
  EXPECT_FALSE(f.window->btnBtldr->isEnabled());
  EXPECT_FALSE(f.window->btnCheckForFWUpdate->isEnabled());
  EXPECT_EQ(f.window->commandQueue().size(), 0);
  EXPECT_EQ(f.window->btnActivateI2C->text(), "Activate I2C Mode");
  EXPECT_FALSE(f.window->gpbIOCtrl[0]->isEnabled());
  EXPECT_TRUE(f.window->updateDeviceListThread->isActive());
}

// Only the rescan releases the port and the adapter, and it does not come until at least 2000 ms
// after the disconnect.
TEST(DisconnectTest, DisconnectWithAnEmptyQueueKeepsThePortUntilTheRescan) {
  ConnectedWindow f;
  ASSERT_TRUE(f.started);
  ASSERT_TRUE(f.disconnect());
  expectDisconnected(f);
  // The adapter stays chosen and its port open until the rescan.
  EXPECT_TRUE(f.window->COMPort->isOpen());
  EXPECT_EQ(f.window->connectedAdapter, 1);
  EXPECT_NE(f.window->tarvo(), nullptr);
  QElapsedTimer clock;
  clock.start();
  ASSERT_TRUE(f.waitUntil([&] { return f.window->btnConnDisconn->isEnabled(); }, 10000));
  EXPECT_GE(clock.elapsed(), 2000);
  EXPECT_EQ(f.window->connectedAdapter, 0);
  EXPECT_EQ(f.window->tarvo(), nullptr);
  EXPECT_FALSE(f.window->COMPort->isOpen());
  EXPECT_EQ(f.adapterRows(), QStringList{"Tarvo Vexo on ttyACM90"});
  // Every scan that lists an adapter ends in the quiet update check, the rescan too.
  EXPECT_EQ(f.downloads.applicationRequests(), 2);
}

// Clicking Refresh stops the timer of the rescan the disconnect had set up.
TEST(DisconnectTest, AConnectMadeWhileTheRescanWaitsIsNotTornDownByIt) {
  ConnectedWindow f;
  ASSERT_TRUE(f.started);
  ASSERT_TRUE(f.disconnect());
  ASSERT_TRUE(f.window->updateDeviceListThread->isActive());
  f.window->btnRefresh->click();  // the user does not wait for the rescan
  EXPECT_FALSE(f.window->updateDeviceListThread->isActive());
  ASSERT_TRUE(f.waitUntil([&] { return !f.window->isScanning(); }));
  ASSERT_TRUE(f.connect());
  // The 3000 ms wait goes past the point where the cancelled rescan would have fired.
  f.waitUntil([] { return false; }, 3000);  // past the rescan the disconnect had asked for
  EXPECT_TRUE(f.window->COMPort->isOpen());
  EXPECT_EQ(f.window->connectedAdapter, 1);
  EXPECT_EQ(f.window->lblModeFooter->text(), "Mode: IO");
  // Even a rescan that fires while connected leaves the connection alone.
  f.window->updateDeviceListThread_UserInterfaceUpdate({});
  EXPECT_TRUE(f.window->COMPort->isOpen());
  EXPECT_FALSE(f.window->isScanning());
}

// The simulator never answers the I2C clock query, so the queue keeps waiting for its reply.
TEST(DisconnectTest, AnUnansweredCommandHoldsTheDisconnectAtMostTwoSeconds) {
  ConnectedWindow f;
  ASSERT_TRUE(f.started);
  f.sim->overrideCommand("I2C0 CLK ?", sim::Reply::silence());
  f.window->tarvo()->getI2CFrequencyKHz();
  f.window->tarvo()->getUartBaudRate();  // queued behind it, never written
  ASSERT_TRUE(f.waitUntil([&] { return f.commands().contains("I2C0 CLK ?"); }));
  QElapsedTimer clock;
  clock.start();
  f.window->btnConnDisconn->click();
  EXPECT_EQ(f.window->btnConnDisconn->text(), "Disconnect");  // draining first
  ASSERT_TRUE(f.waitUntil([&] { return f.window->btnConnDisconn->text() == "Connect"; }, 8000));
  // The bound sits 100 ms below two seconds; the disconnect must have waited for the silent reply
  // about that long.
  EXPECT_GE(clock.elapsed(), 1900);
  expectDisconnected(f);
  f.waitUntil([] { return false; }, 300);
  // The extra 300 ms lets a late write show; the baud query queued behind the silent one was
  // dropped, not sent.
  EXPECT_FALSE(f.commands().contains("UART0 BAUD ?"));
}

TEST(DisconnectTest, ConnectFailedStateIsLeftByDisconnect) {
  ConnectedWindow f(Start::Opened);
  ASSERT_TRUE(f.started);
  // With no ports listed, the open fails, yet the button still reads Disconnect, and a second
  // click is what clears that state.
  f.ports->setPorts({});  // the adapter's port is gone before Connect
  f.window->btnConnDisconn->click();
  EXPECT_EQ(f.services.messages, QStringList{"Unable to open serial port, please check connection"});
  EXPECT_EQ(f.window->btnConnDisconn->text(), "Disconnect");
  EXPECT_FALSE(f.window->cboHostAdapterList->isEnabled());
  EXPECT_FALSE(f.window->btnRefresh->isEnabled());
  EXPECT_FALSE(f.window->COMPort->isOpen());
  EXPECT_FALSE(f.window->btnReset->isEnabled());
  f.window->btnConnDisconn->click();
  expectDisconnected(f);
}

// CPU time this process used while its event loop ran for ms milliseconds.
double cpuSecondsOver(int ms) {
  timespec before{}, after{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &before);
  QTest::qWait(ms);
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &after);
  // Subtracts the seconds and nanoseconds separately. The nanosecond part can be negative: from
  // 1.9 s to 2.1 s this gives (2 − 1) + (100000000 − 900000000)/1e9 = 0.2.
  return double(after.tv_sec - before.tv_sec) + double(after.tv_nsec - before.tv_nsec) / 1e9;
}

TEST(UnplugTest, OneMessageNoBusyLoopAndTheRescanFindsTheAdapterAgain) {
  ConnectedWindow f;
  ASSERT_TRUE(f.started);
  f.sim->unplug();
  ASSERT_TRUE(f.waitUntil([&] { return !f.services.messages.isEmpty(); }));
  QElapsedTimer sinceLoss;
  sinceLoss.start();
  // Under 0.3 CPU seconds in one second of waiting means no loop spins on the lost port.
  EXPECT_LT(cpuSecondsOver(1000), 0.3);
  EXPECT_EQ(f.services.messages, QStringList{"Device disconnected from USB Unexpectedly!"});
  EXPECT_FALSE(f.window->COMPort->isOpen());
  EXPECT_FALSE(f.window->COMPort->lineStateNotification());
  expectDisconnected(f);

  f.replug();
  ASSERT_TRUE(f.waitUntil([&] { return f.window->btnConnDisconn->isEnabled(); }, 10000));
  // The adapter is listed again only after the rescan wait of at least 2000 ms from the loss, not
  // as soon as it is replugged.
  EXPECT_GE(sinceLoss.elapsed(), 2000);
  EXPECT_EQ(f.adapterRows(), QStringList{"Tarvo Vexo on ttyACM90"});
  EXPECT_EQ(f.services.messages.size(), 1);
  ASSERT_TRUE(f.connect());
  EXPECT_EQ(f.window->txtHWVersion->text(), " 1.0");
}

// The unplug comes 1 s into the rescan wait that the disconnect started. The adapter must still
// reappear no earlier than 2 s after the unplug, so the wait starts over from it.
TEST(UnplugTest, UnplugSoonAfterAPlainDisconnectShowsTheMessageAgainAndRestartsTheWait) {
  ConnectedWindow f;
  ASSERT_TRUE(f.started);
  ASSERT_TRUE(f.disconnect());
  f.waitUntil([] { return false; }, 1000);
  QElapsedTimer sinceLoss;
  sinceLoss.start();
  f.sim->unplug();
  ASSERT_TRUE(f.waitUntil([&] { return !f.services.messages.isEmpty(); }));
  EXPECT_EQ(f.services.messages, QStringList{"Device disconnected from USB Unexpectedly!"});
  f.replug();
  ASSERT_TRUE(f.waitUntil([&] { return f.window->btnConnDisconn->isEnabled(); }, 10000));
  EXPECT_GE(sinceLoss.elapsed(), 2000);
}

}  // namespace
