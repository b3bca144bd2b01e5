// Device page: reset, bootloader, RGB LED, firmware and application updates.
#include "ui/main/MainWindow.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSlider>
#include <QTemporaryFile>
#include <QTimer>

#include "app/App.h"
#include "platform/SerialPort.h"
#include "platform/Services.h"
#include "platform/UpdateClient.h"
#include "platform/VolumeProvider.h"
#include "protocol/replyGrammar.h"
#include "protocol/tarvoHostAdapter.h"
#include "ui/common/enhanceTextField.h"
#include "ui/main/BootloaderVolumes.h"
#include "ui/main/UpdateManifest.h"

namespace {

const QString kFirmwareManifestPath = QStringLiteral("/fw/vexo/latest/latest.json");
const QString kApplicationManifestPath = QStringLiteral("/sw/orvanta/latest.json");
const QString kManifestError = QStringLiteral("Error fetching latest manifest from server.");
const QString kFirmwareCurrent = QStringLiteral("Your Tarvo Vexo has the latest firmware");
const QString kFirmwareDone = QStringLiteral("Firmware Update Successful.");
const QString kFirmwareFailed =
    QStringLiteral("Firmware Update Failed! Please disconnect and reconnect the Vexo adapter from USB and retry.");
const QString kNoBootloaderVolume = QStringLiteral("Firmware Update Failed! Bootloader volume not found.");
const QString kNoDownloadServer = QStringLiteral(
    "This build of Orvanta has no download server. Set ORVANTA_DOWNLOAD_SERVER when building to enable update checks.");

// A manifest is a few hundred bytes; the firmware a few hundred kilobytes.
constexpr qint64 kManifestCap = 64 * 1024;
constexpr qint64 kFirmwareCap = 16 * 1024 * 1024;

// The window can be closed while a request waits for the server (only user input is held back
// meanwhile). A program on its way out offers, asks and reports nothing more.
bool closing() { return App::isExit.load(); }

// False when the build has no download server; only a check the user asked for says so.
bool serverToAsk(const UpdateClient& client, bool quiet) {
  if (client.hasServer()) return true;
  if (!quiet) Services::instance().messageBox(kNoDownloadServer);
  return false;
}

// The manifest's body when the server answered with one; otherwise the failure is shown and none
// is returned. Failures are shown also in a quiet check.
std::optional<QByteArray> manifestBody(UpdateClient& client, const QString& path) {
  const UpdateClient::Result got = client.get(client.urlOf(path), client.manifestTimeoutMs, kManifestCap);
  if (closing()) return std::nullopt;
  Services& services = Services::instance();
  if (got.failedInTransport()) {
    services.messageBox(got.errorText);
    return std::nullopt;
  }
  // The server's error pages name themselves in the body, whatever the status.
  if (replyGrammar::textHolds(QString::fromUtf8(got.body), QStringLiteral("<Error>")) || got.status < 200 ||
      got.status > 299) {
    services.messageBox(kManifestError);
    return std::nullopt;
  }
  if (!got.errorText.isEmpty()) {
    services.messageBox(got.errorText);
    return std::nullopt;
  }
  return got.body;
}

}  // namespace

// ---- LED ----

void MainWindow::sendLEDColour(QSlider* moved) {
  const std::shared_ptr<tarvoHostAdapter> adapter = tarvo();
  if (!adapter) return;
  if (bridgeRefuses(moved)) {
    showKeptValue(moved);
    return;
  }
  // A drag replaces its own unsent colour, so the queue never fills and the last one always goes out.
  adapter->setLEDRGB(sldrRed->value(), sldrGreen->value(), sldrBlue->value(), true);
}

void MainWindow::sldrRed_ValueChanged() { sendLEDColour(sldrRed); }
void MainWindow::sldrGreen_ValueChanged() { sendLEDColour(sldrGreen); }
void MainWindow::sldrBlue_ValueChanged() { sendLEDColour(sldrBlue); }

// ---- reset and bootloader ----

void MainWindow::requestRestart(const QString& request) {
  const std::shared_ptr<tarvoHostAdapter> adapter = tarvo();
  if (!adapter) return;
  // Until the adapter confirms the bridge's end, the request would go out on the bridged line: it
  // follows the confirmation.
  if (bridgeNotLeft()) {
    leaveUartBridge(request, true);
    return;
  }
  adapter->disconnect(request, *this);
}

void MainWindow::btnReset_Action() { requestRestart(QStringLiteral("+RESET")); }
void MainWindow::btnBtldr_Action() { requestRestart(QStringLiteral("+BTLDR")); }

// ---- firmware update ----

void MainWindow::setUpdateClient(std::shared_ptr<UpdateClient> client) { updateClient_ = std::move(client); }

void MainWindow::setVolumeProvider(std::shared_ptr<const VolumeProvider> volumes) { volumes_ = std::move(volumes); }

UpdateClient& MainWindow::updateClient() {
  if (!updateClient_) updateClient_ = std::make_shared<UpdateClient>(*tarvoCDN);
  return *updateClient_;
}

const VolumeProvider& MainWindow::volumeProvider() {
  if (!volumes_) volumes_ = std::make_shared<SystemVolumeProvider>();
  return *volumes_;
}

void MainWindow::btnCheckForFWUpdate_Action() {
  // Nothing to check: said at once, and a running bridge (the user's capture) is left alone.
  if (!serverToAsk(updateClient(), false)) return;
  if (bridgeNotLeft()) {
    // Unlike reset and bootloader, the UART settings stay as they are.
    if (tarvo()) leaveUartBridge(QStringLiteral("BTLDR"), false);
    return;
  }
  updateDeviceFirmware(false);
}

void MainWindow::updateDeviceFirmware(bool quiet) { runUpdateCheck({UpdateCheck::firmware, quiet, tarvo()}); }

bool MainWindow::adapterGone(const std::shared_ptr<tarvoHostAdapter>& adapter) const {
  return adapter && (tarvo() != adapter || !COMPort->isOpen() ||
                     !replyGrammar::textIs(btnConnDisconn->text(), QStringLiteral("Disconnect")));
}

void MainWindow::runUpdateCheck(const UpdateCheck& check) {
  if (updateRunning_) {
    // Runs when the current check ends; asked twice, it runs once, and speaks if either asked it to.
    for (UpdateCheck& waiting : pendingChecks_) {
      if (waiting.kind == check.kind) {
        waiting.quiet = waiting.quiet && check.quiet;
        waiting.adapter = check.adapter;
        return;
      }
    }
    pendingChecks_.push_back(check);
    return;
  }
  std::optional<UpdateCheck> next = check;
  while (next && !closing()) {
    {
      const QScopedValueRollback running(updateRunning_, true);
      if (next->kind == UpdateCheck::firmware) {
        firmwareCheck(next->quiet);
      } else {
        applicationCheck(next->quiet);
      }
    }
    next.reset();
    while (!next && !pendingChecks_.empty()) {
      next = pendingChecks_.front();
      pendingChecks_.pop_front();
      // A firmware check waited for is for the adapter it was asked for, still connected.
      if (next->kind == UpdateCheck::firmware && next->adapter && adapterGone(next->adapter)) next.reset();
    }
  }
}

void MainWindow::firmwareCheck(bool quiet) {
  Services& services = Services::instance();
  UpdateClient& client = updateClient();
  if (!serverToAsk(client, quiet)) return;
  // The adapter the check is for. It can be pulled out while the server is asked (serial events
  // are still handled then); the user has been told, and nothing is offered for it any more.
  const std::shared_ptr<tarvoHostAdapter> adapter = tarvo();

  const std::optional<QByteArray> body = manifestBody(client, kFirmwareManifestPath);
  if (!body || adapterGone(adapter)) return;
  QString problem;
  const std::optional<FirmwareManifest> manifest = FirmwareManifest::parse(*body, problem);
  if (!manifest) {
    services.messageBox(QStringLiteral("Invalid firmware manifest from server: %1.").arg(problem));
    return;
  }

  const QString installed = txtFWVersion->text();
  switch (compareFirmwareVersions(installed, manifest->version)) {
    case VersionOrder::CannotCompare:
      if (quiet) return;
      // An adapter that has not answered its version query yet has an empty read-out.
      if (installed.trimmed().isEmpty()) {
        services.messageBox(QStringLiteral("The firmware version of the Vexo adapter is not known yet."));
      } else {
        services.messageBox(QStringLiteral("Cannot compare the installed firmware version %1 with the published version %2.")
                                .arg(installed.trimmed(), manifest->version));
      }
      return;
    case VersionOrder::NotNewer:
      if (!quiet) services.messageBox(kFirmwareCurrent);
      return;
    case VersionOrder::Newer:
      break;
  }
  if (!services.twoButtonDialog(QStringLiteral("New firmware v") + manifest->version + QStringLiteral(" available.") +
                                    QStringLiteral("\n") + QStringLiteral("Update will require Vexo to reboot in Bootloader."),
                                QStringLiteral("Do you want to continue?"), QStringLiteral("Continue"),
                                Services::DialogIcon::warning)) {
    return;
  }

  // The whole file is fetched and checked while the adapter is still connected: nothing goes to
  // the adapter or its bootloader unless it is exactly what the manifest names.
  QTemporaryFile download;
  if (!download.open()) {
    services.messageBox(download.errorString());
    return;
  }
  const UpdateClient::Result got = client.get(manifest->url, client.downloadTimeoutMs, kFirmwareCap, &download);
  if (closing()) return;
  QString refused;
  if (got.failedInTransport()) {
    refused = got.errorText;
  } else if (got.status != 200) {
    refused = QStringLiteral("the server answered with status %1").arg(got.status);
  } else if (!got.errorText.isEmpty()) {
    refused = got.errorText;  // cut short, or not stored
  } else if (got.size == 0) {
    refused = QStringLiteral("the file is empty");
  } else if (got.sha256 != manifest->sha256) {
    refused = QStringLiteral("the file does not match its checksum");
  }
  if (!refused.isEmpty()) {
    services.messageBox(QStringLiteral("Firmware download failed: %1").arg(refused));
    return;
  }
  if (adapterGone(adapter)) {
    services.messageBox(QStringLiteral("Firmware Update Failed! The Vexo adapter is no longer connected."));
    return;
  }

  const BootloaderVolumes volumes(volumeProvider());
  const int before = volumes.count();
  // Its disconnect also keeps the adapter's restart from counting as an unplug.
  if (adapter) adapter->disconnect(QStringLiteral("+BTLDR"), *this);
  volumes.waitForCountChange(before);
  const QString root = volumes.find();
  if (root.isEmpty()) {
    services.messageBox(kNoBootloaderVolume);
    return;
  }
  QString writeError;
  const QString written = BootloaderVolumes::write(root, download, writeError);
  if (written.isEmpty()) {
    services.messageBox(writeError);
    return;
  }
  tarvoCDN_FileReceived(manifest->url, got.status, written);
}

void MainWindow::tarvoCDN_FileReceived(const QUrl& url, int, const QString&) {
  if (!url.toString().contains(QLatin1String(".fig"), Qt::CaseInsensitive)) return;
  const BootloaderVolumes volumes(volumeProvider());
  if (!volumes.waitUntilGone()) {
    Services::instance().messageBox(kFirmwareFailed);
    return;
  }
  Services::instance().messageBox(kFirmwareDone);
  restartRescan();
}

void MainWindow::restartRescan() {
  updateDeviceListThread->start();  // a pending rescan starts its wait anew
}

// ---- application update ----

bool MainWindow::checkSoftwareUpdate(bool quiet) {
  runUpdateCheck({UpdateCheck::application, quiet, nullptr});
  return true;
}

void MainWindow::applicationCheck(bool quiet) {
  Services& services = Services::instance();
  UpdateClient& client = updateClient();
  if (!serverToAsk(client, quiet)) return;

  const std::optional<QByteArray> body = manifestBody(client, kApplicationManifestPath);
  if (!body) return;
  QString problem;
  const std::optional<ApplicationManifest> manifest = ApplicationManifest::parse(*body, problem);
  if (!manifest) {
    services.messageBox(QStringLiteral("Invalid application manifest from server: %1.").arg(problem));
    return;
  }
  if (manifest->isNewerThan(App::MajorVersion, App::MinorVersion, App::BugVersion)) {
    if (services.twoButtonDialog(QStringLiteral("New Tarvo Orvanta Version v") + manifest->vMajor + QStringLiteral(".") +
                                     manifest->vMinor + QStringLiteral(".") + manifest->vBuild +
                                     QStringLiteral(" available."),
                                 QStringLiteral("Click Ok to Download the latest version."), QStringLiteral("Ok"),
                                 Services::DialogIcon::information)) {
      services.openUrl(manifest->url);
    }
  } else if (!quiet) {
    services.messageBox(QStringLiteral("Tarvo Orvanta v") + App::VersionString() +
                        QStringLiteral(" is already the latest available."));
  }
}
