#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

class QIODevice;
class QNetworkAccessManager;

// Requests to the maker's download server over HTTPS. Server certificates are always validated;
// a caller may add certificate authorities to trust (tests do, with one made for the test), never
// switch validation off. Each request blocks the calling (GUI) thread in a local event loop that
// leaves user input queued, so timers and serial events still run meanwhile.
class UpdateClient {
 public:
  // Limits of the manifest and firmware requests.
  static constexpr int kManifestTimeoutMs = 30000;
  static constexpr int kDownloadTimeoutMs = 60000;

  struct Result {
    int status = 0;  // HTTP status; 0 when no HTTP answer arrived
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorText;  // why the request failed, for the user; empty on success
    bool timedOut = false;
    bool tooLarge = false;  // the body passed the cap; the transfer was stopped there
    QByteArray body;        // when no sink was given
    qint64 size = 0;        // bytes received
    QByteArray sha256;      // digest of the bytes received

    // No usable HTTP answer: no status, stopped by the time limit or by the size cap.
    bool failedInTransport() const { return status == 0 || timedOut || tooLarge; }
  };

  // The base URL of the build (a build setting); empty when the build has no download server.
  static QUrl defaultBaseUrl();

  // `network` must outlive the client.
  explicit UpdateClient(QNetworkAccessManager& network, QUrl baseUrl = defaultBaseUrl(),
                        QList<QSslCertificate> extraAuthorities = {});
  virtual ~UpdateClient() = default;

  QUrl baseUrl() const { return baseUrl_; }
  // False for a build without a download server: there is nothing to ask.
  bool hasServer() const { return !baseUrl_.isEmpty(); }
  // `path` ("/sw/...") on the download server.
  QUrl urlOf(const QString& path) const;

  // GET with a limit on the whole exchange and on the body. The body goes into `sink` when one is
  // given (written as it arrives), else into Result::body.
  virtual Result get(const QUrl& url, int timeoutMs, qint64 maxBytes, QIODevice* sink = nullptr);

  int manifestTimeoutMs = kManifestTimeoutMs;
  int downloadTimeoutMs = kDownloadTimeoutMs;

 private:
  QNetworkAccessManager& network_;
  QUrl baseUrl_;
  QList<QSslCertificate> extraAuthorities_;
};
