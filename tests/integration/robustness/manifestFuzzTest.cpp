// Broken, hostile and huge update manifests served over TLS to the real window: cut short, of the
// wrong types, with absurd numbers and texts, not JSON at all. Nothing may crash; each check ends
// in one short, readable message or in an offer built from a sane manifest, and nothing is
// downloaded, opened or written on the strength of garbage.
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <random>

#include "platform/UpdateClient.h"
#include "support/FakeVolumes.h"
#include "support/RecordingServices.h"
#include "support/TlsTestServer.h"
#include "ui/main/MainWindow.h"

namespace {

const QString kFirmwarePath = QStringLiteral("/fw/vexo/latest/latest.json");
const QString kApplicationPath = QStringLiteral("/sw/orvanta/latest.json");
const QByteArray kDigest(64, 'a');

int below(std::mt19937& rng, int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

// A JSON value of any type, sane or not.
QByteArray hostileJsonValue(std::mt19937& rng) {
  static const QList<QByteArray> values{
      "\"0.2.10\"", "\"9.9.9\"", "0.3", "2", "-1", "1e400", "-1e400", "1.7976931348623157e308", "99999999999999999999999",
      "\"99999999999999999999.0.0\"", "\"1e308.0.0\"", "\"-1.-2.-3\"", "\"..\"", "\"\"", "\"1.2\"", "\"1\"", "\"1..2\"",
      "\"NaN\"", "\"0.2.10\\u0000\"", "\"0.2.10\\n\\u001b[2J\"", "\"0.2.10 \\u202e\"", "null", "true", "false", "[]",
      "[1,2,3]", "{}", "{\"a\":1}", "\"\\u0000\"", "\"a\\nb\"", "\"\\ud800\"", "\"https://d.example/a.fig\"",
      "\"http://d.example/a.fig\"", "\"file:///etc/passwd\"", "\"https://d.example/a.fig\\n\"", "\"javascript:alert(1)\"",
      "\"https://\"", "\"https://d.example/orvanta\"", "\"https://user:pw@d.example/a.fig\"", "\"" + kDigest + "\"",
      "\"sha256:" + kDigest + "\"", "\"" + QByteArray(63, 'a') + "\"", "\"" + QByteArray(64, 'z') + "\"",
  };
  switch (below(rng, 20)) {
    case 0: return "\"" + QByteArray(1000 + below(rng, 100000), char('0' + below(rng, 10))) + "\"";
    case 1: return QByteArray(200, '[') + QByteArray(200, ']');
    case 2: return "\"0." + QByteArray(1000, '9') + ".1\"";
    default: return values.at(below(rng, int(values.size())));
  }
}

// A firmware or application manifest that would offer an update, with one or two members made
// hostile, doubled or left out; now and then the text cut short, wrapped, or not JSON at all.
QByteArray hostileManifest(std::mt19937& rng, bool firmware) {
  QList<QPair<QByteArray, QByteArray>> members =
      firmware ? QList<QPair<QByteArray, QByteArray>>{{"version", "\"0.2.10\""},
                                                      {"url", "\"https://d.example/a.fig\""},
                                                      {"checksum", "\"" + kDigest + "\""}}
               : QList<QPair<QByteArray, QByteArray>>{{"vMajor", "2"}, {"vMinor", "0"}, {"vBuild", "0"},
                                                      {"url", "\"https://d.example/orvanta\""}};
  for (int changes = 1 + below(rng, 2); changes > 0; --changes) {
    const int at = below(rng, int(members.size()));
    switch (below(rng, 6)) {
      case 0: members.removeAt(at); break;
      case 1: members.append({members.at(at).first, hostileJsonValue(rng)}); break;  // doubled
      default: members[at].second = hostileJsonValue(rng); break;
    }
  }
  QByteArray body = "{";
  for (const auto& [key, value] : members) body += (body.size() > 1 ? "," : "") + ("\"" + key + "\":" + value);
  body += "}";
  switch (below(rng, 12)) {
    case 0: body.truncate(below(rng, int(body.size()))); break;
    case 1: body = "[" + body + "]"; break;
    case 2: body = QByteArray("\xef\xbb\xbf") + body; break;  // a byte-order mark
    case 3: body.insert(below(rng, int(body.size())), QByteArray("\0\xff\xfe", 3)); break;
    case 4: body = QByteArray(1 + below(rng, 3000), char(below(rng, 256))); break;
    default: break;
  }
  return body;
}

// What a check shows must be short enough to read, and free of control characters but line breaks.
void expectReadable(const QString& text) {
  EXPECT_LE(text.size(), 400) << text.left(200).toStdString();
  for (const QChar c : text) {
    EXPECT_TRUE(c == u'\n' || c.unicode() >= 0x20) << "control character in: " << text.left(200).toStdString();
    if (c != u'\n' && c.unicode() < 0x20) break;
  }
}

class ManifestFuzz : public ::testing::Test {
 protected:
  void SetUp() override {
    if (TestPki::get() == nullptr) GTEST_SKIP() << TestPki::error().toStdString();
    ASSERT_TRUE(server.listening());
    window = std::make_unique<MainWindow>();
    std::shared_ptr<UpdateClient> client = server.clientFor(*window->tarvoCDN);
    client->manifestTimeoutMs = 5000;
    client->downloadTimeoutMs = 5000;
    window->setUpdateClient(client);
    volumes->fixed = {system.path()};
    volumes->bootloaders = {boot.path()};
    window->setVolumeProvider(volumes);
    window->txtFWVersion->setText(QStringLiteral(" 0.2.8"));
  }

  RecordingServices services{0.0};
  TlsTestServer server;
  std::unique_ptr<MainWindow> window;
  std::shared_ptr<FakeVolumes> volumes = std::make_shared<FakeVolumes>();
  QTemporaryDir system, boot;
};

TEST_F(ManifestFuzz, HostileManifestsEndInAReadableMessageAndNoAction) {
  std::mt19937 rng(31337);
  for (int round = 0; round < 150; ++round) {
    const bool firmware = round % 2 == 0;
    const QByteArray body = hostileManifest(rng, firmware);
    SCOPED_TRACE(QString("round %1: %2").arg(round).arg(QString::fromLatin1(body.left(160).toPercentEncoding("{}\":,[]. "))).toStdString());
    server.answer(firmware ? kFirmwarePath : kApplicationPath, 200, body);
    server.requests.clear();
    services.messages.clear();
    services.dialogs.clear();
    services.urls.clear();
    services.answerDialogs({false});  // an offer is declined: nothing is fetched either way
    const bool quiet = below(rng, 2) == 0;
    if (firmware) {
      window->updateDeviceFirmware(quiet);
    } else {
      EXPECT_TRUE(window->checkSoftwareUpdate(quiet));
    }
    services.dialogAnswers.clear();

    // One outcome: an offer (declined), or a message, or - for a quiet check of a current
    // version - nothing.
    EXPECT_LE(services.dialogs.size() + services.messages.size(), 1);
    for (const QString& message : services.messages) expectReadable(message);
    for (const RecordingServices::Dialog& dialog : services.dialogs) {
      expectReadable(dialog.message);
    }
    EXPECT_EQ(server.requests, QStringList({firmware ? kFirmwarePath : kApplicationPath}));
    EXPECT_TRUE(services.urls.isEmpty());
    EXPECT_TRUE(volumes->taken.isEmpty());
  }
}

}  // namespace
