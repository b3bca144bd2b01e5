// Port discovery through the real window over pseudo-terminals.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <string_view>
#include <vector>

#include "platform/SerialPort.h"
#include "protocol/tarvoHostAdapter.h"
#include "support/ConnectedWindow.h"
#include "ui/main/ReplyAssembler.h"

namespace {

using Start = ConnectedWindow::Start;

// Extra simulated ports next to the fixture's own adapter.
struct Bench {
  sim::Simulator sarpa;  // answers "-HWVER 2.0"
  sim::Simulator silent;
  sim::Simulator slow;   // answers 600 ms after the probe
  sim::Simulator named;  // an adapter on a port whose name is no candidate
  ConnectedWindow f{Start::Built};  // goes first, while the ports above still exist

  Bench() {
    sarpa.withState([](sim::DeviceState& s) { s.hwVersion = "2.0"; });
    silent.overrideCommand("+HWVER ?", sim::Reply::silence());
    slow.overrideCommand("+HWVER ?", sim::Reply::raw("-HWVER 1.0\r\n", 600));
  }
};

// True when `slow` wrote its answer after `next` had its probe, by the simulators' own clocks: the
// window had given up on the slow port by then, so the answer came too late to be listed.
bool answeredAfterTheWindowMovedOn(const sim::Simulator& slow, const sim::Simulator& next) {
  const std::vector<sim::Received> sent = slow.sentChunks();
  const QList<sim::ReceivedCommand> probes = next.commands();
  return !sent.empty() && !probes.isEmpty() && sent.front().at > probes.front().at;
}

constexpr int kAttempts = 5;

TEST(DiscoveryTest, ListsExactlyTheAnsweringAdaptersInPortOrder) {
  for (int attempt = 1;; ++attempt) {
    Bench b;
    b.f.ports->setPorts({b.f.sim->portEntry("ttyACM1"), b.named.portEntry("ttyS4"), b.silent.portEntry("ttyACM5"),
                         b.slow.portEntry("ttyACM6"), b.sarpa.portEntry("ttyACM7")});
    ASSERT_TRUE(b.f.open(15000));
    ASSERT_TRUE(b.f.waitUntil([&] { return !b.slow.sentChunks().empty(); }));
    // On a loaded machine the probe time-out can fire so late that the slow answer is already in;
    // such a run shows nothing about late answers, so the scan is made again.
    if (!answeredAfterTheWindowMovedOn(b.slow, b.sarpa)) {
      if (attempt < kAttempts) continue;
      GTEST_SKIP() << "the probe time-out never fired before the slow answer was written";
    }
    EXPECT_EQ(b.f.adapterRows(), (QStringList{"Tarvo Vexo on ttyACM1", "Tarvo Sarpa on ttyACM7"}));
    EXPECT_EQ(b.f.window->cboHostAdapterList->currentIndex(), 0);
    EXPECT_TRUE(b.f.window->btnConnDisconn->isEnabled());
    EXPECT_TRUE(b.f.window->cboHostAdapterList->isEnabled());
    EXPECT_EQ(b.f.window->tarvo(), nullptr);
    EXPECT_FALSE(b.f.window->COMPort->isOpen());
    EXPECT_TRUE(b.f.services.messages.isEmpty());
    // Each candidate got exactly the probe; the other port was never written to.
    for (const sim::Simulator* s : {b.f.sim.get(), &b.sarpa, &b.silent, &b.slow}) {
      EXPECT_EQ(s->received(), QByteArray("+HWVER ?\n"));
    }
    EXPECT_EQ(b.named.received(), QByteArray());
    // The second row connects to the second adapter.
    b.f.window->cboHostAdapterList->setCurrentIndex(1);
    ASSERT_TRUE(b.f.connect());
    EXPECT_EQ(b.f.window->txtHWVersion->text(), " 2.0");
    EXPECT_EQ(b.f.window->connectedAdapter, 2);
    return;
  }
}

TEST(DiscoveryTest, AnAdapterFoundMidScanIsListedAtOnceAndChosenOnlyAtTheEnd) {
  Bench b;
  b.f.ports->setPorts({b.f.sim->portEntry("ttyACM1"), b.silent.portEntry("ttyACM2")});
  b.f.window->Event_Open();
  ASSERT_TRUE(b.f.waitUntil([&] { return b.f.adapterRows().size() == 1; }));
  EXPECT_TRUE(b.f.window->isScanning());
  EXPECT_TRUE(b.f.window->btnConnDisconn->isEnabled());
  EXPECT_EQ(b.f.window->cboHostAdapterList->currentIndex(), -1);
  EXPECT_EQ(b.f.window->cboHostAdapterList->currentText(), "");
  EXPECT_NE(b.f.window->tarvo(), nullptr);  // the adapter found last, until the scan ends
  ASSERT_TRUE(b.f.waitUntil([&] { return !b.f.window->isScanning(); }));
  EXPECT_EQ(b.f.window->cboHostAdapterList->currentIndex(), 0);
  EXPECT_EQ(b.f.window->tarvo(), nullptr);
}

TEST(DiscoveryTest, ConnectDuringAScanEndsTheScan) {
  Bench b;
  b.f.ports->setPorts({b.f.sim->portEntry("ttyACM1"), b.silent.portEntry("ttyACM2")});
  b.f.window->Event_Open();
  ASSERT_TRUE(b.f.waitUntil([&] { return b.f.adapterRows().size() == 1; }));
  ASSERT_TRUE(b.f.window->isScanning());
  b.f.window->cboHostAdapterList->setCurrentIndex(0);
  ASSERT_TRUE(b.f.connect());
  EXPECT_FALSE(b.f.window->isScanning());
  // Past the probe time-out the connection still stands.
  b.f.waitUntil([] { return false; }, 800);
  EXPECT_TRUE(b.f.window->COMPort->isOpen());
  EXPECT_NE(b.f.window->tarvo(), nullptr);
  EXPECT_EQ(b.f.window->COMPort->portName(), "ttyACM1");
  b.f.window->tarvo()->getIOpinOpMode(1);
  EXPECT_TRUE(b.f.waitUntil([&] { return b.f.commands().contains("IO1 MODE ?"); }));
}

TEST(DiscoveryTest, RefreshDuringAProbeStopsItsTimeOut) {
  Bench b;
  int timeOuts = 0;
  MainWindow::setHandlerProbe([&](std::string_view name, int) { timeOuts += name == "IDTimer_Action"; });
  b.f.ports->setPorts({b.f.sim->portEntry("ttyACM1"), b.silent.portEntry("ttyACM2")});
  b.f.window->Event_Open();
  ASSERT_TRUE(b.f.waitUntil([&] { return b.f.adapterRows().size() == 1; }));
  ASSERT_TRUE(b.f.window->IDTimer->isActive());  // probing the silent port
  b.f.ports->setPorts({b.named.portEntry("ttyS0")});
  b.f.window->btnRefresh->click();  // a scan that probes nothing
  EXPECT_FALSE(b.f.window->isScanning());
  b.f.waitUntil([] { return false; }, 800);
  MainWindow::setHandlerProbe(nullptr);
  EXPECT_EQ(timeOuts, 0);
  EXPECT_TRUE(b.f.adapterRows().isEmpty());
  EXPECT_EQ(b.f.window->cboHostAdapterList->currentText(), "");
}

class DiscoverySplitReplyTest : public testing::TestWithParam<int> {};

// A probe answer in two bursts is judged whole: one row, whatever the gap before the hand-off.
TEST_P(DiscoverySplitReplyTest, AnswerInTwoBurstsStillListsTheAdapter) {
  // The window waits at least a look and a quiet time after the answer's first byte, which
  // follows the probe; a second burst written within that after the probe arrived (by the
  // simulator's clock) is inside the wait. A loaded machine can write it later; such a run shows
  // nothing about split answers, so the scan is made again.
  const auto handOffWait = std::chrono::milliseconds(ReplyAssembler::lookMs + ReplyAssembler::quietMs);
  for (int attempt = 1;; ++attempt) {
    ConnectedWindow f(Start::Built);
    f.sim->setReplySplit(GetParam());
    ASSERT_TRUE(f.open());
    ASSERT_TRUE(f.waitUntil([&] { return f.sim->sentChunks().size() == 2; }));
    ASSERT_EQ(f.sim->commands().size(), 1);
    if (f.sim->sentChunks()[1].at - f.sim->commands()[0].at >= handOffWait) {
      if (attempt < kAttempts) continue;
      GTEST_SKIP() << "the simulator never wrote the second burst inside the window's wait";
    }
    EXPECT_EQ(f.adapterRows(), QStringList{"Tarvo Vexo on ttyACM90"});
    return;
  }
}

INSTANTIATE_TEST_SUITE_P(GapsMs, DiscoverySplitReplyTest, testing::Values(5, 30));

TEST(DiscoveryTest, NoSerialPortAtAllSaysSoAtEveryScan) {
  ConnectedWindow f(Start::Built);
  f.ports->setPorts({});
  ASSERT_TRUE(f.open());
  EXPECT_EQ(f.services.messages, QStringList{"No Tarvo Host Adapter Found!"});
  f.window->btnRefresh->click();
  EXPECT_EQ(f.services.messages.size(), 2);
  EXPECT_FALSE(f.window->btnConnDisconn->isEnabled());
  // Ports but no adapter: no message.
  sim::Simulator other;
  f.ports->setPorts({other.portEntry("ttyS1")});
  f.window->btnRefresh->click();
  EXPECT_EQ(f.services.messages.size(), 2);
  // Connect with nothing listed does nothing.
  f.window->btnConnDisconn->click();
  EXPECT_EQ(f.window->btnConnDisconn->text(), "Connect");
}

TEST(DiscoveryTest, TypingIntoTheAdapterListIsSwallowed) {
  ConnectedWindow f(Start::Opened);
  ASSERT_TRUE(f.started);
  QTest::keyClicks(f.window->cboHostAdapterList, "xyz");
  QTest::keyClick(f.window->cboHostAdapterList, Qt::Key_Backspace);
  EXPECT_EQ(f.window->cboHostAdapterList->currentText(), "Tarvo Vexo on ttyACM90");
}

}  // namespace
