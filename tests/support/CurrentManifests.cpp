/*
 * Supplies an UpdateClient whose get never opens a socket. CannedClient answers the two manifest
 * paths with fixed version-zero JSON and every other path with a 404. Each manifest request is
 * counted in one Counts object shared by every client that CurrentManifests::client creates, so
 * the counts cover all of them.
 */
#include "support/CurrentManifests.h"

#include <QCryptographicHash>
#include <QIODevice>

#include "platform/UpdateClient.h"

namespace {

class CannedClient : public UpdateClient {
 public:
  CannedClient(QNetworkAccessManager& network, std::shared_ptr<CurrentManifests::Counts> counts)
      : UpdateClient(network, QUrl(QStringLiteral("https://downloads.invalid"))), counts_(std::move(counts)) {}

  Result get(const QUrl& url, int, qint64, QIODevice* sink) override {
    Result result;
    result.status = 200;
    QByteArray body;
    if (url.path() == QLatin1String("/fw/vexo/latest/latest.json")) {
      ++counts_->firmware;
      body = "{\"version\":\"0.0.0\",\"url\":\"https://127.0.0.1/vexo.fig\",\"checksum\":\"" + QByteArray(64, '0') + "\"}";
    } else if (url.path() == QLatin1String("/sw/orvanta/latest.json")) {
      ++counts_->application;
      body = "{\"vMajor\":\"0\",\"vMinor\":\"0\",\"vBuild\":\"0\",\"url\":\"https://127.0.0.1/orvanta\"}";
    } else {
      result.status = 404;
      result.error = QNetworkReply::ContentNotFoundError;
      result.errorText = QStringLiteral("not found");
    }
    result.size = body.size();
    result.sha256 = QCryptographicHash::hash(body, QCryptographicHash::Sha256);
    // As with the real client, a sink receives the body and result.body is left empty. size and
    // sha256 are filled either way; for a 404 they describe an empty body.
    if (sink != nullptr) {
      sink->write(body);
    } else {
      result.body = body;
    }
    return result;
  }

 private:
  std::shared_ptr<CurrentManifests::Counts> counts_;
};

}  // namespace

std::shared_ptr<UpdateClient> CurrentManifests::client(QNetworkAccessManager& network) const {
  return std::make_shared<CannedClient>(network, counts_);
}
