#include "support/CurrentManifests.h"

#include <QCryptographicHash>
#include <QIODevice>

#include "platform/UpdateClient.h"

namespace {

class CannedClient : public UpdateClient {
 public:
  using UpdateClient::UpdateClient;

  Result get(const QUrl& url, int, qint64, QIODevice* sink) override {
    Result result;
    result.status = 200;
    QByteArray body;
    if (url.path() == QLatin1String("/fw/vexo/latest/latest.json")) {
      body = "{\"version\":\"0.0.0\",\"url\":\"https://127.0.0.1/vexo.fig\",\"checksum\":\"" + QByteArray(64, '0') + "\"}";
    } else if (url.path() == QLatin1String("/sw/orvanta/latest.json")) {
      body = "{\"vMajor\":\"0\",\"vMinor\":\"0\",\"vBuild\":\"0\",\"url\":\"https://127.0.0.1/orvanta\"}";
    } else {
      result.status = 404;
      result.error = QNetworkReply::ContentNotFoundError;
      result.errorText = QStringLiteral("not found");
    }
    result.size = body.size();
    result.sha256 = QCryptographicHash::hash(body, QCryptographicHash::Sha256);
    if (sink != nullptr) {
      sink->write(body);
    } else {
      result.body = body;
    }
    return result;
  }
};

}  // namespace

std::shared_ptr<UpdateClient> CurrentManifests::client(QNetworkAccessManager& network) const {
  return std::make_shared<CannedClient>(network, QUrl(QStringLiteral("https://downloads.invalid")));
}
