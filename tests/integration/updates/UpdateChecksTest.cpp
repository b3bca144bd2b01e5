// The main window's firmware update and application update check against a real TLS server on
// the loopback interface, with folders standing for the mounted volumes. No adapter is connected
// here; the installation over the simulated adapter is in tests/integration/device/.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "support/TlsTestServer.h"
#include "app/MainMenuBar.h"
#include "platform/UpdateClient.h"
#include "support/FakeVolumes.h"
#include "support/RecordingServices.h"
#include "ui/main/MainWindow.h"

namespace {

const QString kManifestPath = QStringLiteral("/fw/vexo/latest/latest.json");
const QString kAppManifestPath = QStringLiteral("/sw/orvanta/latest.json");
const QString kFigPath = QStringLiteral("/fw/vexo/0.2.10/vexo.fig");
const QString kManifestError = QStringLiteral("Error fetching latest manifest from server.");
const QString kCurrent = QStringLiteral("Your Tarvo Vexo has the latest firmware");
const QString kDone = QStringLiteral("Firmware Update Successful.");
const QString kFailed =
    QStringLiteral("Firmware Update Failed! Please disconnect and reconnect the Vexo adapter from USB and retry.");
const QString kNoVolume = QStringLiteral("Firmware Update Failed! Bootloader volume not found.");
const QString kConfirm =
    QStringLiteral("New firmware v0.2.10 available.\nUpdate will require Vexo to reboot in Bootloader.");

// Builds a 153600-byte (150 × 1024) body whose bytes follow the index, so comparing volumes->taken
// with it checks the whole download byte for byte rather than only its length. Each call yields
// the same bytes.
QByteArray firmwareBytes() {
  QByteArray bytes(150 * 1024, '\0');
  for (int i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 31) ^ (i >> 8));
  return bytes;
}

// Gives the lowercase hex SHA-256 of the bytes, the form a manifest's "checksum" field carries
// here.
QByteArray hexDigest(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(); }

// Builds a main window whose update client talks to the loopback TLS server, with two temporary
// folders as a system volume and a bootloader volume. By default the installed firmware 0.2.8 is
// older than the served 0.2.10, so an unchanged case is offered an update.
class UpdateWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp also skips the test body, so a machine without the test PKI reports why
    // instead of failing every case.
    if (TestPki::get() == nullptr) GTEST_SKIP() << TestPki::error().toStdString();
    ASSERT_TRUE(server.listening());
    // The window must exist before useServer, which reads its tarvoCDN.
    window = std::make_unique<MainWindow>();
    useServer(server);
    volumes->fixed = {system.path()};
    volumes->bootloaders = {boot.path()};
    window->setVolumeProvider(volumes);
    window->txtFWVersion->setText(QStringLiteral(" 0.2.8"));
    // The restarted adapter's volume shows up during the wait for it.
    services.onSleep = [this](int ms) {
      // Only the 200 ms waits, the window's wait for the bootloader volume, mark the volume. The
      // 100 ms completion waits never do, so the volume can vanish only through what the window
      // and FakeVolumes do with it.
      if (ms == 200 && bootloaderAppears) FakeVolumes::mark(boot.path());
    };
    serveFirmware(firmware);
  }

  // Members are destroyed in reverse order, and volumes, system and boot come after window.
  // Resetting here makes the window go first, while the folders and the provider it uses still
  // exist.
  void TearDown() override { window.reset(); }

  // The manifest wait is wide unless a case is about it running out: a loaded machine is slow to
  // shake hands.
  void useServer(TlsTestServer& at, int manifestTimeoutMs = 5000) {
    std::shared_ptr<UpdateClient> client = at.clientFor(*window->tarvoCDN);
    client->manifestTimeoutMs = manifestTimeoutMs;
    client->downloadTimeoutMs = 5000;
    window->setUpdateClient(client);
  }

  // The manifest names kFigPath with the digest of `digestOf`.
  void serveFirmware(const QByteArray& served, const QByteArray& digestOf) {
    server.answer(kManifestPath, 200,
                  "{\"version\":\"0.2.10\",\"url\":\"" + server.url(kFigPath).toEncoded() + "\",\"checksum\":\"" +
                      hexDigest(digestOf) + "\"}");
    server.answer(kFigPath, 200, served);
  }
  void serveFirmware(const QByteArray& served) { serveFirmware(served, served); }

  // The firmware counts as having reached the bootloader only when this file name exists on the
  // boot folder.
  bool written() const { return QFile::exists(QDir(boot.path()).filePath(QStringLiteral("tarvo-app-latest.fig"))); }
  // True while the window's device-list timer is active, which the tests read as a rescan being
  // scheduled after an update.
  bool rescanPending() const { return window->updateDeviceListThread->isActive(); }

  // Holds the dialogs, messages, sleeps and opened links that the tests read back and compare.
  RecordingServices services{0.0};
  TlsTestServer server;
  std::unique_ptr<MainWindow> window;
  // The window shares this object through setVolumeProvider, so a test can set keepsMarker or read
  // taken on the same instance the window uses.
  std::shared_ptr<FakeVolumes> volumes = std::make_shared<FakeVolumes>();
  QTemporaryDir system, boot;
  QByteArray firmware = firmwareBytes();
  // Set false by a case in which the bootloader volume never shows up.
  bool bootloaderAppears = true;
};

TEST_F(UpdateWindowTest, NewerFirmwareIsInstalledAfterContinue) {
  services.answerDialogs({true});
  window->updateDeviceFirmware(false);

  ASSERT_EQ(services.dialogs.size(), 1);
  EXPECT_EQ(services.dialogs[0].message, kConfirm);
  EXPECT_EQ(services.dialogs[0].explanation, QStringLiteral("Do you want to continue?"));
  EXPECT_EQ(services.dialogs[0].actionCaption, QStringLiteral("Continue"));
  EXPECT_EQ(services.dialogs[0].icon, Services::DialogIcon::warning);
  // The manifest is fetched first and the .fig only after Continue. No other path is requested.
  EXPECT_EQ(server.requests, QStringList({kManifestPath, kFigPath}));
  // The bootloader took exactly what the server served, then restarted.
  EXPECT_EQ(volumes->taken, firmware);
  EXPECT_EQ(services.messages, QStringList({kDone}));
  // One look found no change yet, then the volume was there; gone at the first completion look.
  EXPECT_EQ(services.sleeps, QList<int>({200, 100}));
  EXPECT_TRUE(rescanPending());
}

TEST_F(UpdateWindowTest, CurrentFirmwareSpeaksOnlyWhenAsked) {
  for (const char* published : {"0.2.8", "0.2.7", "0.1.99", "0.2.8.1"}) {
    server.answer(kManifestPath, 200,
                  QByteArray("{\"version\":\"") + published + "\",\"url\":\"https://d.example/a.fig\",\"checksum\":\"" +
                      hexDigest("x") + "\"}");
    services.messages.clear();
    window->updateDeviceFirmware(true);
    EXPECT_TRUE(services.messages.isEmpty()) << published;
    window->updateDeviceFirmware(false);
    EXPECT_EQ(services.messages, QStringList({kCurrent})) << published;
  }
  EXPECT_TRUE(services.dialogs.isEmpty());
}

TEST_F(UpdateWindowTest, CancelChangesNothing) {
  services.answerDialogs({false});
  window->updateDeviceFirmware(true);  // the offer is made also in a quiet check
  EXPECT_EQ(services.dialogs.size(), 1);
  // After Cancel only the manifest was requested. There is no download, no bootloader wait and no
  // written file.
  EXPECT_EQ(server.requests, QStringList({kManifestPath}));
  EXPECT_TRUE(services.messages.isEmpty());
  EXPECT_TRUE(services.sleeps.isEmpty());
  EXPECT_FALSE(written());
}

// "1.0" against "1.0.3" cannot be ordered, so no offer is made. Only an asked check explains this,
// quoting both versions without the label's leading space.
TEST_F(UpdateWindowTest, UncomparableVersionsOfferNothing) {
  server.answer(kManifestPath, 200,
                "{\"version\":\"1.0\",\"url\":\"https://d.example/a.fig\",\"checksum\":\"" + hexDigest("x") + "\"}");
  window->txtFWVersion->setText(QStringLiteral(" 1.0.3"));
  window->updateDeviceFirmware(true);
  EXPECT_TRUE(services.messages.isEmpty());
  window->updateDeviceFirmware(false);
  EXPECT_EQ(services.messages,
            QStringList({QStringLiteral("Cannot compare the installed firmware version 1.0.3 with the published version 1.0.")}));
  // No read-out at all (a malformed version reply) is never older than anything.
  window->txtFWVersion->setText(QString());
  window->updateDeviceFirmware(true);
  EXPECT_TRUE(services.dialogs.isEmpty());
  services.messages.clear();
  window->updateDeviceFirmware(false);  // pressed before the adapter told its version
  EXPECT_EQ(services.messages, QStringList({QStringLiteral("The firmware version of the Vexo adapter is not known yet.")}));
  EXPECT_TRUE(services.dialogs.isEmpty());
}

// One refused manifest: the status and body served, the server's delay before answering, and the
// single message expected.
struct ManifestCase {
  const char* name;
  int status;
  QByteArray body;
  int delayMs;
  QString message;
};

// Lets gtest print a case by its name in test names and failure output instead of dumping its
// bytes.
void PrintTo(const ManifestCase& c, std::ostream* os) { *os << c.name; }

class FirmwareManifestRefused : public UpdateWindowTest, public ::testing::WithParamInterface<ManifestCase> {};

// Unlike a current firmware, a refused manifest is reported even by a quiet check, with the same
// message both times. No dialog, download or wait follows.
TEST_P(FirmwareManifestRefused, ShowsWhyAndSendsNothingEvenWhenQuiet) {
  const ManifestCase& c = GetParam();
  server.answer(kManifestPath, {c.status, c.body, c.delayMs});
  // A 300 ms client wait against the 3000 ms server delay. The expected message, "within 0.3 s",
  // is derived from these 300 ms.
  if (c.delayMs > 0) useServer(server, 300);  // ten times shorter than the server's delay
  for (const bool quiet : {true, false}) {
    services.messages.clear();
    window->updateDeviceFirmware(quiet);
    EXPECT_EQ(services.messages, QStringList({c.message})) << "quiet " << quiet;
  }
  EXPECT_TRUE(services.dialogs.isEmpty());
  EXPECT_FALSE(server.requests.contains(kFigPath));
  EXPECT_TRUE(services.sleeps.isEmpty());
}

// The digest of "x". It matches nothing that is served, which does not matter here because none of
// these manifests leads to a download.
const QByteArray kDigestX = hexDigest("x");

// Only statuses 200 through 299 have their body read. With 199 and 300 the generic fetch error
// appears, while 299 gets as far as reporting the missing "version". A 200 answer carrying an XML
// error body still gives the generic error.
INSTANTIATE_TEST_SUITE_P(
    Cases, FirmwareManifestRefused,
    ::testing::Values(
        ManifestCase{"ErrorBody", 200, "<?xml version=\"1.0\"?><Error><Code>NoSuchKey</Code></Error>", 0, kManifestError},
        ManifestCase{"ErrorBodyAnyCase", 403, "<error>denied</error>", 0, kManifestError},
        ManifestCase{"NotFound", 404, "gone", 0, kManifestError},
        ManifestCase{"ServerError", 500, "{\"version\":\"9.9.9\"}", 0, kManifestError},
        // The edges of a successful status: past them the body is never read.
        ManifestCase{"Status199", 199, "{\"url\":\"https://d.example/a.fig\",\"checksum\":\"" + kDigestX + "\"}", 0, kManifestError},
        ManifestCase{"Status299", 299, "{\"url\":\"https://d.example/a.fig\",\"checksum\":\"" + kDigestX + "\"}", 0,
                     QStringLiteral("Invalid firmware manifest from server: \"version\" is missing or not text.")},
        ManifestCase{"Status300", 300, "{\"url\":\"https://d.example/a.fig\",\"checksum\":\"" + kDigestX + "\"}", 0, kManifestError},
        ManifestCase{"TimedOut", 200, "{}", 3000, QStringLiteral("No answer from 127.0.0.1 within 0.3 s.")},
        ManifestCase{"MalformedJson", 200, "{\"version\": \"0.2.10\",", 0,
                     QStringLiteral("Invalid firmware manifest from server: it is not a JSON object.")},
        ManifestCase{"MissingVersion", 200, "{\"url\":\"https://d.example/a.fig\",\"checksum\":\"" + kDigestX + "\"}", 0,
                     QStringLiteral("Invalid firmware manifest from server: \"version\" is missing or not text.")},
        ManifestCase{"MissingChecksum", 200, "{\"version\":\"0.2.10\",\"url\":\"https://d.example/a.fig\"}", 0,
                     QStringLiteral("Invalid firmware manifest from server: \"checksum\" is not a SHA-256 digest.")},
        ManifestCase{"PlainHttpUrl", 200,
                     "{\"version\":\"0.2.10\",\"url\":\"http://d.example/a.fig\",\"checksum\":\"" + kDigestX + "\"}", 0,
                     QStringLiteral("Invalid firmware manifest from server: \"url\" is not an https address of a .fig file.")}),
    [](const ::testing::TestParamInfo<ManifestCase>& info) { return std::string(info.param.name); });

// digestOfServed chooses whether the manifest's checksum matches the served body or the real
// firmware. The message is matched as a prefix.
struct DownloadCase {
  const char* name;
  TlsTestServer::Answer answer;
  bool digestOfServed;  // the manifest's digest is that of what is served
  QString message;
};

void PrintTo(const DownloadCase& c, std::ostream* os) { *os << c.name; }

class FirmwareDownloadRefused : public UpdateWindowTest, public ::testing::WithParamInterface<DownloadCase> {};

TEST_P(FirmwareDownloadRefused, ShowsWhyAndNeverReachesTheBootloader) {
  const DownloadCase& c = GetParam();
  // The digest is chosen first. The next line then replaces the plain answer that serveFirmware
  // set for kFigPath with the case's full Answer, including its extra fields.
  serveFirmware(c.answer.body, c.digestOfServed ? c.answer.body : firmware);
  server.answer(kFigPath, c.answer);
  services.answerDialogs({true});
  window->updateDeviceFirmware(false);
  EXPECT_EQ(services.dialogs.size(), 1);
  ASSERT_EQ(services.messages.size(), 1);
  // Only the start of the message is fixed, because the detail after it varies. The Truncated case
  // checks no more than the common prefix.
  EXPECT_TRUE(services.messages[0].startsWith(c.message)) << services.messages[0].toStdString();
  // An empty service sleep list shows that no bootloader wait began.
  EXPECT_TRUE(services.sleeps.isEmpty());  // no wait for a bootloader: none was asked for
  EXPECT_FALSE(written());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FirmwareDownloadRefused,
    ::testing::Values(
        DownloadCase{"ChecksumMismatch", {200, "not the firmware"}, false,
                     QStringLiteral("Firmware download failed: the file does not match its checksum")},
        DownloadCase{"NotFound", {404, "missing"}, true,
                     QStringLiteral("Firmware download failed: the server answered with status 404")},
        DownloadCase{"Empty", {200, ""}, true, QStringLiteral("Firmware download failed: the file is empty")},
        DownloadCase{"Truncated", {200, "0123456789", 0, 4096}, true, QStringLiteral("Firmware download failed: ")},
        DownloadCase{"Oversize", {200, QByteArray(16 * 1024 * 1024 + 1, 'z')}, true,
                     QStringLiteral("Firmware download failed: The file from 127.0.0.1 is larger than 16777216 bytes.")}),
    [](const ::testing::TestParamInfo<DownloadCase>& info) { return std::string(info.param.name); });

TEST_F(UpdateWindowTest, ServerOfAnUnknownAuthorityIsRefused) {
  // The flag yields a server whose certificate the update client does not accept.
  TlsTestServer stranger(true);
  ASSERT_TRUE(stranger.listening());
  stranger.answer(kManifestPath, 200, "{\"version\":\"9.0.0\",\"url\":\"https://d.example/a.fig\",\"checksum\":\"" + kDigestX + "\"}");
  useServer(stranger);
  // Accepting any dialog means that an offer, had one been made, would have gone ahead. That makes
  // the empty dialog list below meaningful.
  services.dialogAnswer = true;
  window->updateDeviceFirmware(true);
  ASSERT_EQ(services.messages.size(), 1);
  EXPECT_TRUE(services.messages[0].startsWith(QStringLiteral("SSL handshake failed"))) << services.messages[0].toStdString();
  EXPECT_TRUE(services.dialogs.isEmpty());
  // The handshake fails before any request reaches the server, so none is recorded.
  EXPECT_TRUE(stranger.requests.isEmpty());
  EXPECT_FALSE(written());
}

TEST_F(UpdateWindowTest, NoBootloaderVolumeIsReported) {
  bootloaderAppears = false;
  services.answerDialogs({true});
  window->updateDeviceFirmware(false);
  EXPECT_EQ(services.messages, QStringList({kNoVolume}));
  // The volume never appears, so the window looks 21 times, sleeping 200 ms after each look, then
  // gives up without writing.
  EXPECT_EQ(services.sleeps, QList<int>(21, 200));
  EXPECT_FALSE(written());
}

TEST_F(UpdateWindowTest, BootloaderThatKeepsItsVolumeIsAFailure) {
  volumes->keepsMarker = true;
  services.answerDialogs({true});
  window->updateDeviceFirmware(false);
  EXPECT_TRUE(written());
  EXPECT_EQ(services.messages, QStringList({kFailed}));
  // The file is written after the first 200 ms wait. Because the marker never goes, all 21
  // completion waits of 100 ms pass, the failure is reported and no rescan is scheduled.
  EXPECT_EQ(services.sleeps, QList<int>({200}) + QList<int>(21, 100));
  EXPECT_FALSE(rescanPending());
}

TEST_F(UpdateWindowTest, TheLaterOfTwoBootloaderVolumesGetsTheFile) {
  QTemporaryDir earlier;
  // The earlier folder is marked before the update starts and listed as a fixed volume. The boot
  // folder is marked only during the wait, so it is the later of the two.
  ASSERT_TRUE(FakeVolumes::mark(earlier.path()));
  volumes->fixed = {system.path(), earlier.path()};
  services.answerDialogs({true});
  window->updateDeviceFirmware(false);
  EXPECT_EQ(volumes->taken, firmware);
  EXPECT_FALSE(QFile::exists(QDir(earlier.path()).filePath(QStringLiteral("tarvo-app-latest.fig"))));
  // The earlier volume still holds its marker, so the completion wait never sees them all gone.
  EXPECT_EQ(services.messages, QStringList({kFailed}));
}

TEST_F(UpdateWindowTest, CompletionOfAnotherDownloadIsIgnored) {
  // Calling the completion handler directly with a name not ending in .fig leaves no trace: no
  // wait and no message.
  window->tarvoCDN_FileReceived(QUrl(QStringLiteral("https://d.example/notes.txt")), 200, system.path());
  EXPECT_TRUE(services.sleeps.isEmpty());
  EXPECT_TRUE(services.messages.isEmpty());
  // The ".FIG" in capitals is accepted, so the extension test ignores case. No volume is marked at
  // this point, so the completion wait finds none and reports success.
  window->tarvoCDN_FileReceived(QUrl(QStringLiteral("https://d.example/a.FIG")), 200, system.path());
  EXPECT_EQ(services.messages, QStringList({kDone}));
}

// ---- application update ----

struct AppCase {
  const char* name;
  QByteArray body;
  bool quiet;
  bool accept;
  // The expected offer text; the expected messages in order; and whether the manifest's url was
  // opened.
  QString offer;  // empty: none
  QStringList messages;
  bool opened;
};

void PrintTo(const AppCase& c, std::ostream* os) { *os << c.name; }

class ApplicationCheck : public UpdateWindowTest, public ::testing::WithParamInterface<AppCase> {};

// Fields are inserted exactly as passed, so a caller can give JSON numbers or quoted text, as
// TextShownAsWritten does.
QByteArray appManifest(const QByteArray& major, const QByteArray& minor, const QByteArray& build,
                       const QByteArray& url = "https://d.example/orvanta") {
  return "{\"vMajor\":" + major + ",\"vMinor\":" + minor + ",\"vBuild\":" + build + ",\"url\":\"" + url + "\"}";
}

TEST_P(ApplicationCheck, OffersOnlyANewerVersion) {
  const AppCase& c = GetParam();
  server.answer(kAppManifestPath, 200, c.body);
  services.answerDialogs({c.accept});
  // The check returns true in every case below, including refused manifests and declined offers.
  EXPECT_TRUE(window->checkSoftwareUpdate(c.quiet));
  if (c.offer.isEmpty()) {
    EXPECT_TRUE(services.dialogs.isEmpty());
  } else {
    ASSERT_EQ(services.dialogs.size(), 1);
    EXPECT_EQ(services.dialogs[0].message, c.offer);
    EXPECT_EQ(services.dialogs[0].explanation, QStringLiteral("Click Ok to Download the latest version."));
    EXPECT_EQ(services.dialogs[0].actionCaption, QStringLiteral("Ok"));
    EXPECT_EQ(services.dialogs[0].icon, Services::DialogIcon::information);
  }
  EXPECT_EQ(services.messages, c.messages);
  // The url is opened only when an offer was made and accepted.
  EXPECT_EQ(services.urls, c.opened ? QList<QUrl>{QUrl(QStringLiteral("https://d.example/orvanta"))} : QList<QUrl>{});
}

// The reply to an asked check when the manifest is not newer than the running 1.1.0.
const QString kLatest = QStringLiteral("Tarvo Orvanta v1.1.0 is already the latest available.");

// A quiet check still makes an offer when the version is newer, and still reports a refused
// manifest. Only a version that is not newer stays silent when quiet. Text fields are shown as
// written, and "05" counts as newer than 0. A newer version with a missing or plain-http url is
// refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, ApplicationCheck,
    ::testing::Values(
        AppCase{"PatchNewer", appManifest("1", "1", "1"), true, true, QStringLiteral("New Tarvo Orvanta Version v1.1.1 available."), {}, true},
        AppCase{"MinorNewerCancelled", appManifest("1", "2", "0"), false, false, QStringLiteral("New Tarvo Orvanta Version v1.2.0 available."), {}, false},
        AppCase{"MajorNewer", appManifest("2", "0", "0"), true, true, QStringLiteral("New Tarvo Orvanta Version v2.0.0 available."), {}, true},
        AppCase{"TextShownAsWritten", appManifest("\"1\"", "\"1\"", "\"05\""), true, false, QStringLiteral("New Tarvo Orvanta Version v1.1.05 available."), {}, false},
        AppCase{"SameQuiet", appManifest("1", "1", "0"), true, true, {}, {}, false},
        AppCase{"Same", appManifest("1", "1", "0"), false, true, {}, {kLatest}, false},
        AppCase{"OlderMinor", appManifest("1", "0", "9"), false, true, {}, {kLatest}, false},
        AppCase{"OlderMajor", appManifest("0", "9", "9"), false, true, {}, {kLatest}, false},
        AppCase{"ErrorBodyQuiet", "<Error>AccessDenied</Error>", true, true, {}, {kManifestError}, false},
        AppCase{"MissingUrl", "{\"vMajor\":2,\"vMinor\":0,\"vBuild\":0}", true, true, {},
                {QStringLiteral("Invalid application manifest from server: \"url\" is not an https address.")}, false},
        AppCase{"PlainHttpPage", appManifest("2", "0", "0", "http://d.example/orvanta"), false, true, {},
                {QStringLiteral("Invalid application manifest from server: \"url\" is not an https address.")}, false}),
    [](const ::testing::TestParamInfo<AppCase>& info) { return std::string(info.param.name); });

TEST_F(UpdateWindowTest, HelpMenuChecksAndReportsAnUnreachableServer) {
  server.answer(kAppManifestPath, 200, appManifest("1", "1", "0"));
  // The menu action runs an asked check, since kLatest is shown, which a quiet check would not
  // say.
  MainMenuBar::instance()->HelpCheckForUpdates()->trigger();
  EXPECT_EQ(services.messages, QStringList({kLatest}));

  TlsTestServer stranger(true);
  ASSERT_TRUE(stranger.listening());
  useServer(stranger);
  services.messages.clear();
  // Even with the handshake failing, the action returns true and reports the failure as its only
  // message.
  EXPECT_TRUE(window->_HelpCheckForUpdates_Action());
  ASSERT_EQ(services.messages.size(), 1);
  EXPECT_TRUE(services.messages[0].startsWith(QStringLiteral("SSL handshake failed")));
}

}  // namespace
