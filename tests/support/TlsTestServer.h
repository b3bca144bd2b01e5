#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class UpdateClient;

// Certificates made for the test run with the openssl tool: a test authority with a server
// certificate for 127.0.0.1 and localhost, and a second, unknown authority with its own.
class TestPki {
 public:
  // Made once per test program; null (with the reason in error()) when openssl failed.
  static const TestPki* get();
  static QString error();

  QSslCertificate authority;        // the one tests trust
  QSslCertificate serverCertificate;
  QSslKey serverKey;
  QSslCertificate strangerCertificate;  // signed by an authority nobody trusts
  QSslKey strangerKey;

 private:
  QTemporaryDir dir_;
};

// A scripted HTTPS server on 127.0.0.1: each path gets an answer; anything else is a 404.
class TlsTestServer {
 public:
  struct Answer {
    int status = 200;
    QByteArray body;
    int delayMs = 0;               // before the answer is sent
    qint64 declaredLength = -1;    // Content-Length when it should differ from the body's size
  };

  // Serves with the test authority's server certificate, or with the stranger's.
  explicit TlsTestServer(bool stranger = false);

  bool listening() const { return server_.isListening(); }
  QUrl baseUrl() const;  // "https://127.0.0.1:<port>"
  QUrl url(const QString& path) const;

  void answer(const QString& path, Answer answer) { answers_[path] = std::move(answer); }
  void answer(const QString& path, int status, const QByteArray& body) { answers_[path] = {status, body}; }

  // A client of this server through `network`, trusting the test authority.
  std::shared_ptr<UpdateClient> clientFor(QNetworkAccessManager& network) const;
  // Both manifests say that `firmwareVersion` and this program are the latest.
  void serveLatest(const QByteArray& firmwareVersion);

  QStringList requests;  // paths asked for, in order
  std::function<void(const QString& path)> onRequest;  // told of each request as it arrives

 private:
  void serve(QTcpSocket* socket);
  QSslServer server_;
  QHash<QString, Answer> answers_;
};
