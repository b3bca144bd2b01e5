// The Device page against the simulated adapter over a pseudo-terminal: reset and bootloader
// (also with a command awaiting its reply, and with the UART bridge running), the LED sliders,
// and the firmware installation from the download server onto the bootloader's volume.
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/App.h"
#include "protocol/serialQueue.h"
#include "protocol/tarvoHostAdapter.h"
#include "support/ConnectedWindow.h"
#include "support/FakeVolumes.h"
#include "support/TlsTestServer.h"
#include "ui/common/enhanceTextField.h"

namespace {

using Start = ConnectedWindow::Start;

// Footer text the window shows once no adapter is connected; several tests compare against it to
// confirm that a restart, an unplug or an update ended the connection.
const QString kDisconnected = QStringLiteral("Mode: Disconnected");

// The four widgets that configure the UART bridge. The bridge tests disable them to mimic a
// running bridge, then check that ending the bridge enables each one again.
QList<QWidget*> uartSettings(MainWindow& w) {
  return {w.txtUartBaudRate, w.cboUARTDataBits, w.cboUARTStopBits, w.cboUARTParity};
}

// One case of the restart tests. `button` is a pointer to a MainWindow member, so one test body
// clicks either button through `(w.*c.button)`. `request` is the expected command line without its
// newline. `windowDelayMs` is the second sleep the window asks for after sending it.
struct RestartCase {
  const char* name;
  QPushButton* MainWindow::*button;
  QByteArray request;
  int windowDelayMs;
};

// gtest calls this to print the parameter, so failing cases show their name instead of the
// struct's raw bytes.
void PrintTo(const RestartCase& c, std::ostream* os) { *os << c.name; }

class RestartRequest : public ::testing::TestWithParam<RestartCase> {};

TEST_P(RestartRequest, ReachesTheAdapterWhileACommandAwaitsItsReply) {
  const RestartCase& c = GetParam();
  ConnectedWindow f;
  ASSERT_TRUE(f.started);
  MainWindow& w = *f.window;
  // The gate holds back the simulator's replies, so the LED command below stays unanswered and the
  // queue is waiting on a reply when the button is clicked.
  f.sim->setGate(true);
  w.sldrBlue->setValue(7);  // written, and its reply held back
  ASSERT_TRUE(f.sim->waitForReceivedContaining("+LED 0 0 7\n"));
  // Clicking before this point would test an idle queue rather than one with a reply outstanding.
  ASSERT_TRUE(f.waitUntil([&] { return w.commandQueue().waitForResponse(); }));

  // The adapter's sleep lasts until the request is on the wire, or 3 s.
  bool sentWhileAdapterSlept = false;
  // onSleep runs for each sleep the window asks of its services. Only the first one, the 1000 ms
  // sleep, blocks for up to 3000 ms until the request reaches the simulator. That proves the
  // request went out during that sleep and was not held behind the pending LED reply.
  f.services.onSleep = [&](int) {
    if (f.services.sleeps.size() == 1) sentWhileAdapterSlept = f.sim->waitForReceivedContaining(c.request + "\n", 3000);
  };
  (w.*c.button)->click();

  EXPECT_TRUE(sentWhileAdapterSlept);
  // The request follows straight after the still-unanswered LED command on the wire.
  EXPECT_TRUE(f.sim->received().endsWith("+LED 0 0 7\n" + c.request + "\n"));
  // Two sleeps in order: 1000 ms, then the case's delay, for example 2000 for Reset and 1000 for
  // Bootloader.
  EXPECT_EQ(f.services.sleeps, QList<int>({1000, c.windowDelayMs}));
  EXPECT_EQ(w.lblModeFooter->text(), kDisconnected);
  EXPECT_EQ(w.btnConnDisconn->text(), QStringLiteral("Connect"));
  EXPECT_FALSE(w.btnConnDisconn->isEnabled());
  EXPECT_FALSE(w.btnReset->isEnabled());
  EXPECT_FALSE(w.btnBtldr->isEnabled());
  EXPECT_TRUE(w.txtFWVersion->text().isEmpty());
  EXPECT_EQ(w.commandQueue().size(), 0);
  EXPECT_TRUE(w.updateDeviceListThread->isActive());

  // The adapter restarts and drops off the line: that is no unplug to report.
  f.sim->releaseReplies();
  ASSERT_TRUE(f.sim->waitForUnplugged());
  f.waitUntil([] { return false; }, 300);
  EXPECT_TRUE(f.services.messages.isEmpty()) << f.services.messages.join(QLatin1Char('|')).toStdString();
}

TEST_P(RestartRequest, WithTheBridgeRunningFollowsTheBridgeEnd) {
  const RestartCase& c = GetParam();
  ConnectedWindow f;
  ASSERT_TRUE(f.started);
  MainWindow& w = *f.window;
  // The bridge as its own button leaves it: group on, settings off.
  w.btnUARTStartStop->setText(QStringLiteral("Stop UART Bridge"));
  w.gpbUartBridge->setEnabled(true);
  for (QWidget* setting : uartSettings(w))
    setting->setEnabled(false);
  // The received record is emptied so the checks below see only what the click sends. The gate
  // holds back the reply that confirms the bridge end.
  f.sim->clearReceived();
  f.sim->setGate(true);
  f.services.onSleep = [&](int) {
    if (f.services.sleeps.size() == 1) f.sim->waitForReceivedContaining(c.request + "\n", 3000);
  };

  (w.*c.button)->click();
  // With the bridge running, the click only ends the bridge. The 300 ms of silence and the empty
  // sleep list show that the restart request waits for that end to be confirmed.
  ASSERT_TRUE(f.sim->waitForReceived("+++UART0\n"));
  EXPECT_TRUE(f.sim->expectSilence(300));
  EXPECT_EQ(w.btnUARTStartStop->text(), QStringLiteral("Start UART Bridge"));
  EXPECT_FALSE(w.gpbUartBridge->isEnabled());
  // isEnabledTo(parent) looks at each setting's own enabled state whatever the parent's state is,
  // so the disabled group box does not hide the result.
  for (QWidget* setting : uartSettings(w))
    EXPECT_TRUE(setting->isEnabledTo(setting->parentWidget())) << setting->objectName().toStdString();
  EXPECT_TRUE(f.services.sleeps.isEmpty());
  EXPECT_EQ(w.btnConnDisconn->text(), QStringLiteral("Disconnect"));

  // The adapter confirms the bridge's end; the request follows, then the disconnect.
  f.sim->setGate(false);
  f.sim->releaseReplies();
  ASSERT_TRUE(f.waitUntil([&] { return w.lblModeFooter->text() == kDisconnected; }));
  EXPECT_EQ(f.commands(), QStringList({QStringLiteral("+++UART0"), QString::fromLatin1(c.request)}));
  EXPECT_EQ(f.services.sleeps, QList<int>({1000, c.windowDelayMs}));
}

// The lambda names each instance after its case, so the test names end in Reset and Bootloader.
INSTANTIATE_TEST_SUITE_P(Buttons, RestartRequest,
                         ::testing::Values(RestartCase{"Reset", &MainWindow::btnReset, "+RESET", 2000},
                                           RestartCase{"Bootloader", &MainWindow::btnBtldr, "+BTLDR", 1000}),
                         [](const ::testing::TestParamInfo<RestartCase>& info) { return std::string(info.param.name); });

TEST(DeviceLed, AFastDragEndsWithTheLastColourOnTheAdapter) {
  ConnectedWindow f;
  ASSERT_TRUE(f.started);
  MainWindow& w = *f.window;
  // Green and blue are set first, so the final LED state shows that the red moves are combined
  // with the other two channels.
  w.sldrGreen->setValue(20);
  w.sldrBlue->setValue(30);
  ASSERT_TRUE(f.settle());
  EXPECT_EQ(f.sim->state().led, QByteArray("0 20 30"));

  // 500 steps up to 255 and back down, with the GUI thread's events run now and then, as a drag
  // leaves them.
  qsizetype most = 0;
  // Steps 1 to 255 set red to the step number, and steps 256 to 500 set it to 510 minus the step,
  // so step 500 leaves 10. Every 25th step runs events for 5 ms. `most` keeps the largest queue
  // size seen, which must stay at 3 or below rather than growing one command per move.
  for (int step = 1; step <= 500; ++step) {
    w.sldrRed->setValue(step <= 255 ? step : 510 - step);
    most = std::max(most, w.commandQueue().size());
    if (step % 25 == 0) f.waitUntil([] { return false; }, 5);
  }
  EXPECT_EQ(w.sldrRed->value(), 10);
  ASSERT_TRUE(f.settle());
  EXPECT_EQ(f.sim->state().led, QByteArray("10 20 30"));
  EXPECT_LE(most, 3);
  EXPECT_EQ(f.commands().last(), QStringLiteral("+LED 10 20 30"));
}

TEST(ApplicationCheckAtScanEnd, OffersANewerVersionQuietly) {
  ConnectedWindow f(Start::Built);
  ASSERT_TRUE(f.started);
  if (TestPki::get() == nullptr) GTEST_SKIP() << TestPki::error().toStdString();
  TlsTestServer downloads;
  // The window's update client is pointed at the local TLS server, so the application manifest
  // comes from this test.
  f.window->setUpdateClient(downloads.clientFor(*f.window->tarvoCDN));
  downloads.answer(QStringLiteral("/sw/orvanta/latest.json"), 200,
                     "{\"vMajor\":1,\"vMinor\":2,\"vBuild\":0,\"url\":\"https://d.example/orvanta\"}");
  // The single offer dialog is answered yes, and the offered address must then be the only entry
  // in services.urls.
  f.services.answerDialogs({true});
  ASSERT_TRUE(f.open());
  ASSERT_EQ(f.services.dialogs.size(), 1);
  EXPECT_EQ(f.services.dialogs[0].message, QStringLiteral("New Tarvo Orvanta Version v1.2.0 available."));
  EXPECT_EQ(f.services.urls, QList<QUrl>({QUrl(QStringLiteral("https://d.example/orvanta"))}));
  EXPECT_TRUE(f.services.messages.isEmpty());
}

// With the window opened but not connected, a slider move must write nothing to the port for 200
// ms and show no message.
TEST(DeviceLed, NothingIsSentWithoutAnAdapter) {
  ConnectedWindow f(Start::Opened);
  ASSERT_TRUE(f.started);
  f.sim->clearReceived();
  f.window->sldrRed->setValue(99);
  EXPECT_TRUE(f.sim->expectSilence(200));
  EXPECT_TRUE(f.services.messages.isEmpty());
}

// ---- firmware installation ----

const QString kFigPath = QStringLiteral("/fw/vexo/0.2.10/vexo.fig");

// 204800 bytes, each computed from its index alone (index 1 gives 131), so every call returns the
// same content and the same SHA-256 digest.
QByteArray firmwareBytes() {
  QByteArray bytes(200 * 1024, '\0');
  for (int i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131) ^ (i >> 9));
  return bytes;
}

// Members are built in declaration order before SetUp runs, so the window, the server, the fake
// volumes and the temporary boot folder all exist by then.
class FirmwareInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(f.started);
    // Without the test PKI no TLS server can be built, so the test is skipped and the PKI's error
    // is given as the reason.
    if (TestPki::get() == nullptr) GTEST_SKIP() << TestPki::error().toStdString();
    downloads.serveLatest("0.2.8");
    f.window->setUpdateClient(downloads.clientFor(*f.window->tarvoCDN));
    // The temporary folder is the only bootloader volume offered, and the simulator's bootloader
    // folder names the same path.
    volumes->bootloaders = {boot.path()};
    f.window->setVolumeProvider(volumes);
    // The adapter reports 0.2.8, older than the 0.2.10 the manifest offers, so the check at
    // connect has an update to offer.
    f.sim->withState([this](sim::DeviceState& s) {
      s.fwVersion = "0.2.8";
      s.bootloaderFolder = boot.path().toLocal8Bit();
    });
    serve(firmware);
    downloads.answer(kFigPath, 200, firmware);
    // Records whether +BTLDR had already reached the adapter when the firmware file was requested.
    // It starts true, so a test expecting false also fails if the file is never requested.
    downloads.onRequest = [this](const QString& path) {
      if (path == kFigPath) btldrBeforeDownload = f.sim->received().contains("+BTLDR");
    };
    // The adapter's sleep lasts until its request is on the wire; the other sleeps are cut short.
    f.services.onSleep = [this](int) {
      if (f.services.sleeps.size() == 1) f.sim->waitForReceivedContaining("+BTLDR\n", 3000);
    };
    // The scan runs before each test; each test then connects on its own.
    ASSERT_TRUE(f.open());
  }

  // The manifest offers 0.2.10 with the digest of `digestOf`.
  void serve(const QByteArray& digestOf) {
    // The manifest's checksum is the SHA-256 of `digestOf`. serve(firmware) makes it match the
    // served file, and any other bytes make the download fail its check while the file itself
    // stays the same.
    downloads.answer(QStringLiteral("/fw/vexo/latest/latest.json"), 200,
                       "{\"version\":\"0.2.10\",\"url\":\"" + downloads.url(kFigPath).toEncoded() +
                           "\",\"checksum\":\"sha256:" +
                           QCryptographicHash::hash(digestOf, QCryptographicHash::Sha256).toHex() + "\"}");
  }

  ConnectedWindow f{Start::Built};
  TlsTestServer downloads;
  std::shared_ptr<FakeVolumes> volumes = std::make_shared<FakeVolumes>();
  QTemporaryDir boot;
  QByteArray firmware = firmwareBytes();
  bool btldrBeforeDownload = true;
};

TEST_F(FirmwareInstall, NewerVersionFoundAtConnectIsInstalledAndTheAdapterFoundAgain) {
  f.services.answerDialogs({true});
  f.window->btnConnDisconn->click();  // the version exchange ends in the quiet check
  // The 20 s limit covers the download, the bootloader restart and the copy onto the volume.
  ASSERT_TRUE(f.waitUntil([&] { return !f.services.messages.isEmpty(); }, 20000));

  ASSERT_EQ(f.services.dialogs.size(), 1);
  EXPECT_EQ(f.services.dialogs[0].message,
            QStringLiteral("New firmware v0.2.10 available.\nUpdate will require Vexo to reboot in Bootloader."));
  EXPECT_FALSE(btldrBeforeDownload);
  EXPECT_EQ(f.commands().last(), QStringLiteral("+BTLDR"));
  // The bytes handed to the bootloader volume are the downloaded file, byte for byte.
  EXPECT_EQ(volumes->taken, firmware);
  EXPECT_EQ(f.services.messages, QStringList({QStringLiteral("Firmware Update Successful.")}));
  EXPECT_EQ(f.services.sleeps, QList<int>({1000, 1000, 100}));
  EXPECT_EQ(f.window->lblModeFooter->text(), kDisconnected);

  // The adapter comes back with its new firmware, and the restarted rescan lists it.
  ASSERT_TRUE(f.sim->waitForUnplugged());
  f.replug();
  f.sim->withState([](sim::DeviceState& s) { s.fwVersion = "0.2.10"; });
  ASSERT_TRUE(f.waitUntil([&] { return f.sim->received().contains("+HWVER ?"); }));
  ASSERT_TRUE(f.waitUntil([&] { return !f.window->isScanning() && f.window->btnConnDisconn->isEnabled(); }));
  EXPECT_EQ(f.adapterRows(), QStringList({QStringLiteral("Tarvo Vexo on ttyACM90")}));
  // No "Device disconnected" in between, and the quiet checks after the scans stay quiet.
  EXPECT_EQ(f.services.messages, QStringList({QStringLiteral("Firmware Update Successful.")}));
  // Two requests show that the application check ran after each of the two scans: the one at open
  // and the restarted one.
  EXPECT_EQ(downloads.requests.count(QStringLiteral("/sw/orvanta/latest.json")), 2);
}

TEST_F(FirmwareInstall, ServerOfAnUnknownAuthorityGetsNothingToTheAdapter) {
  // The update client is pointed at this server instead. The handshake fails before any request is
  // made, so only the handshake error is shown, no dialog appears and the adapter stays connected.
  TlsTestServer stranger(true);
  ASSERT_TRUE(stranger.listening());
  f.window->setUpdateClient(stranger.clientFor(*f.window->tarvoCDN));
  f.services.dialogAnswer = true;
  ASSERT_TRUE(f.connect());
  ASSERT_TRUE(f.waitUntil([&] { return !f.services.messages.isEmpty(); }));
  ASSERT_EQ(f.services.messages.size(), 1);
  EXPECT_TRUE(f.services.messages[0].startsWith(QStringLiteral("SSL handshake failed")));
  EXPECT_TRUE(f.services.dialogs.isEmpty());
  EXPECT_TRUE(stranger.requests.isEmpty());
  EXPECT_FALSE(f.commands().contains(QStringLiteral("+BTLDR")));
  EXPECT_EQ(f.window->btnConnDisconn->text(), QStringLiteral("Disconnect"));
}

TEST_F(FirmwareInstall, RefusedDownloadLeavesTheAdapterConnected) {
  // The manifest's digest no longer matches the served file. The file is still fetched but
  // rejected: no +BTLDR, no sleeps, and nothing is written into the boot folder.
  serve("something else");
  f.services.answerDialogs({true});
  ASSERT_TRUE(f.connect());
  ASSERT_TRUE(f.waitUntil([&] { return !f.services.messages.isEmpty(); }));
  EXPECT_EQ(f.services.messages,
            QStringList({QStringLiteral("Firmware download failed: the file does not match its checksum")}));
  EXPECT_TRUE(downloads.requests.contains(kFigPath));
  EXPECT_FALSE(f.commands().contains(QStringLiteral("+BTLDR")));
  EXPECT_EQ(f.window->btnConnDisconn->text(), QStringLiteral("Disconnect"));
  EXPECT_TRUE(f.services.sleeps.isEmpty());
  EXPECT_FALSE(QFile::exists(QDir(boot.path()).filePath(QStringLiteral("INFO.TXT"))));
}

TEST_F(FirmwareInstall, AdapterPulledOutWhileTheUserDecidesGetsNothing) {
  // The record hook sees every services call. When the offer dialog is called, the adapter is
  // unplugged, and the yes answer then meets an adapter that is gone.
  f.services.record = [this](const QString& call, const QVariantList&) {
    if (call == QStringLiteral("twoButtonDialog")) f.sim->unplug();  // the user pulls it, then presses Continue
  };
  f.services.answerDialogs({true});
  f.window->btnConnDisconn->click();
  ASSERT_TRUE(f.waitUntil([&] { return f.services.messages.size() >= 2; }, 20000));
  EXPECT_EQ(f.services.messages,
            QStringList({QStringLiteral("Device disconnected from USB Unexpectedly!"),
                         QStringLiteral("Firmware Update Failed! The Vexo adapter is no longer connected.")}));
  EXPECT_FALSE(f.commands().contains(QStringLiteral("+BTLDR")));
  // Nothing is copied to the boot folder once the adapter is gone.
  EXPECT_FALSE(QFile::exists(QDir(boot.path()).filePath(QStringLiteral("tarvo-app-latest.fig"))));
  EXPECT_EQ(f.window->lblModeFooter->text(), kDisconnected);
}

TEST_F(FirmwareInstall, AdapterPulledOutWhileTheManifestIsFetchedEndsTheCheckQuietly) {
  f.services.answerDialogs({false});  // the check at connect: not now
  ASSERT_TRUE(f.connect());
  ASSERT_TRUE(f.waitUntil([&] { return f.services.dialogs.size() == 1; }));
  // After the first offer is declined, the manifest is served 800 ms late, and any request unplugs
  // the adapter, so the adapter vanishes while the manifest is on its way.
  TlsTestServer::Answer slow;
  slow.body = "{\"version\":\"0.2.10\",\"url\":\"" + downloads.url(kFigPath).toEncoded() + "\",\"checksum\":\"" +
              QCryptographicHash::hash(firmware, QCryptographicHash::Sha256).toHex() + "\"}";
  slow.delayMs = 800;
  downloads.answer(QStringLiteral("/fw/vexo/latest/latest.json"), slow);
  downloads.onRequest = [this](const QString&) { f.sim->unplug(); };
  f.services.dialogAnswer = true;
  f.window->btnCheckForFWUpdate->click();
  // Only the unplug is reported: no second dialog and no firmware request follow.
  EXPECT_EQ(f.services.messages.join(QLatin1Char('|')), QStringLiteral("Device disconnected from USB Unexpectedly!"));
  EXPECT_EQ(f.services.dialogs.size(), 1);
  EXPECT_FALSE(downloads.requests.contains(kFigPath));
}

// The window closed while an update check waits for a slow server: once the answer comes, the
// program on its way out offers nothing, downloads nothing and shows nothing.
struct SlowCheck {
  const char* name;
  const char* manifest;
  bool afterConnect;  // the firmware check ends the version exchange; the application check a scan
};

void PrintTo(const SlowCheck& c, std::ostream* os) { *os << c.name; }

// Reuses FirmwareInstall's SetUp and takes a SlowCheck as its parameter.
class ClosedDuringCheck : public FirmwareInstall, public ::testing::WithParamInterface<SlowCheck> {};

TEST_P(ClosedDuringCheck, NothingIsOfferedOrShownAfterwards) {
  const SlowCheck& c = GetParam();
  const QString path = QString::fromLatin1(c.manifest);
  TlsTestServer::Answer slow;
  slow.body = c.afterConnect
                  ? "{\"version\":\"0.2.10\",\"url\":\"" + downloads.url(kFigPath).toEncoded() +
                        "\",\"checksum\":\"" + QCryptographicHash::hash(firmware, QCryptographicHash::Sha256).toHex() +
                        "\"}"
                  : QByteArray("{\"vMajor\":9,\"vMinor\":0,\"vBuild\":0,\"url\":\"https://d.example/orvanta\"}");
  // The answer comes 1500 ms after the request. The window is closed 100 ms after the server sees
  // the request, so it closes first, and the later 2500 ms wait runs past the answer.
  slow.delayMs = 1500;
  downloads.answer(path, slow);
  f.services.dialogAnswer = true;
  // Closing the window ends the program, and the exit code lands in exitCodes; a clean close gives
  // the single 0 checked below.
  App::quitWhenClosed(f.window.get());
  downloads.onRequest = [&](const QString& asked) {
    if (asked == path) QTimer::singleShot(100, f.window.get(), [this] { f.window->close(); });
  };
  // Connecting triggers the firmware check that ends the version exchange, while a refresh scan
  // triggers the application check.
  if (c.afterConnect) {
    f.window->btnConnDisconn->click();
  } else {
    f.window->btnRefresh->click();
  }
  ASSERT_TRUE(f.waitUntil([&] { return !f.exitCodes.isEmpty(); }));
  f.waitUntil([] { return false; }, 2500);  // past the slow answer
  EXPECT_EQ(f.exitCodes, QList<int>{0});
  EXPECT_TRUE(f.services.dialogs.isEmpty());
  EXPECT_TRUE(f.services.messages.isEmpty()) << f.services.messages.join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(f.services.urls.isEmpty());
  EXPECT_FALSE(downloads.requests.contains(kFigPath));
  EXPECT_FALSE(f.commands().contains(QStringLiteral("+BTLDR")));
}

INSTANTIATE_TEST_SUITE_P(Checks, ClosedDuringCheck,
                         ::testing::Values(SlowCheck{"Firmware", "/fw/vexo/latest/latest.json", true},
                                           SlowCheck{"Application", "/sw/orvanta/latest.json", false}),
                         [](const ::testing::TestParamInfo<SlowCheck>& info) { return std::string(info.param.name); });

TEST_F(FirmwareInstall, CancelKeepsTheConnectionAndQueuesNothing) {
  f.services.answerDialogs({false});
  ASSERT_TRUE(f.connect());
  ASSERT_TRUE(f.settle());
  // The command count is taken after the decline. The 200 ms of silence and the unchanged count
  // show that the decline queued nothing further.
  const qsizetype before = f.commands().size();
  EXPECT_EQ(f.services.dialogs.size(), 1);
  EXPECT_FALSE(downloads.requests.contains(kFigPath));
  EXPECT_TRUE(f.sim->expectSilence(200));
  EXPECT_EQ(f.commands().size(), before);
  EXPECT_EQ(f.window->btnConnDisconn->text(), QStringLiteral("Disconnect"));
}

TEST_F(FirmwareInstall, UpdateButtonWithTheBridgeRunningChecksAfterTheBridgeEnd) {
  f.services.answerDialogs({false, false});
  ASSERT_TRUE(f.connect());
  ASSERT_TRUE(f.waitUntil([&] { return f.services.dialogs.size() == 1; }));
  MainWindow& w = *f.window;
  // Mimics a running bridge: the button shows the stop text and the baud rate field is disabled.
  w.btnUARTStartStop->setText(QStringLiteral("Stop UART Bridge"));
  w.txtUartBaudRate->setEnabled(false);
  f.sim->clearReceived();
  f.sim->setGate(true);

  // The click first ends the bridge and holds the update check; with the reply gated, no second
  // dialog has appeared yet.
  w.btnCheckForFWUpdate->click();
  ASSERT_TRUE(f.sim->waitForReceived("+++UART0\n"));
  EXPECT_EQ(w.btnUARTStartStop->text(), QStringLiteral("Start UART Bridge"));
  EXPECT_FALSE(w.gpbUartBridge->isEnabled());
  EXPECT_FALSE(w.txtUartBaudRate->isEnabled());  // the settings stay as they were
  EXPECT_EQ(f.services.dialogs.size(), 1);

  f.sim->setGate(false);
  // Releasing the bridge-end reply lets the check run and show its second dialog, which is
  // declined.
  f.sim->releaseReplies();
  ASSERT_TRUE(f.waitUntil([&] { return f.services.dialogs.size() == 2; }));
  // No mode was set to be activated after the bridge stop, so the bridge end led only to the
  // update check.
  EXPECT_EQ(f.window->tarvo()->ActivateModeAfterUARTBridgeStop, QStringLiteral("NONE"));
}

}  // namespace
