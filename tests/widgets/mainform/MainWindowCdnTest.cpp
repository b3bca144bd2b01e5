// The download connection refuses a server whose certificate cannot be validated.
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>

#include "FormFixture.h"

namespace {

// A throw-away self-signed certificate for localhost, made with the openssl tool.
bool makeSelfSigned(const QTemporaryDir& dir, QSslCertificate& certificate, QSslKey& key) {
  // Both PEM files are written into the temporary directory, so they are removed along with it
  // when the test's QTemporaryDir goes out of scope.
  const QString certFile = dir.filePath(QStringLiteral("cert.pem"));
  const QString keyFile = dir.filePath(QStringLiteral("key.pem"));
  QProcess openssl;
  openssl.start(QStringLiteral("openssl"),
                {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                 QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                 QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=localhost"),
                 QStringLiteral("-keyout"), keyFile, QStringLiteral("-out"), certFile});
  // A missing openssl program, a run longer than 60 seconds or a non-zero exit status all make the
  // helper return false, which the caller's ASSERT turns into a test failure.
  if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) return false;
  QFile cert(certFile), privateKey(keyFile);
  if (!cert.open(QIODevice::ReadOnly) || !privateKey.open(QIODevice::ReadOnly)) return false;
  certificate = QSslCertificate(&cert, QSsl::Pem);
  key = QSslKey(&privateKey, QSsl::Rsa, QSsl::Pem);
  // Output that does not parse as PEM leaves a null certificate or key, so this check also covers
  // files that exist but hold nothing usable.
  return !certificate.isNull() && !key.isNull();
}

class MainWindowCdnTest : public ::testing::Test, public MainFormFixture {
 protected:
  void SetUp() override { buildWindow(); }
  void TearDown() override { dropWindow(); }
};

TEST_F(MainWindowCdnTest, UntrustedServerCertificateFailsTheRequest) {
  // Without a TLS backend no handshake can take place, so the test is skipped rather than failed.
  if (!QSslSocket::supportsSsl()) GTEST_SKIP() << "no TLS backend";
  QTemporaryDir dir;
  QSslCertificate certificate;
  QSslKey key;
  ASSERT_TRUE(makeSelfSigned(dir, certificate, key));

  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.setLocalCertificate(certificate);
  tls.setPrivateKey(key);
  // The server never asks the client for a certificate, so the only check that can fail is the
  // client's check of the server's self-signed certificate.
  tls.setPeerVerifyMode(QSslSocket::VerifyNone);
  QSslServer server;
  server.setSslConfiguration(tls);
  // No port is given, so the system picks a free one, which the request reads back through
  // serverPort().
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
  // Anything that gets through the handshake is answered, so a success would show.
  QObject::connect(&server, &QSslServer::pendingConnectionAvailable, &server, [&server] {
    while (QTcpSocket* socket = server.nextPendingConnection()) {
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
        socket->readAll();
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}");
        socket->disconnectFromHost();
      });
    }
  });

  // The host is localhost, the same name the certificate was issued for, so the handshake fails on
  // the unknown issuer and not on a name mismatch.
  QNetworkRequest request(QUrl(QStringLiteral("https://localhost:%1/fw/latest.json").arg(server.serverPort())));
  // The request carries the same file attribute the window's own downloads use, so it takes the
  // download path rather than the plain-request path.
  request.setAttribute(MainWindow::kCdnFileAttribute, dir.filePath(QStringLiteral("saved.bin")));
  QNetworkReply* reply = window->tarvoCDN->get(request);
  QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 30000);
  // A handshake error together with an HTTP status of 0 shows that the canned 200 reply was never
  // read.
  EXPECT_EQ(reply->error(), QNetworkReply::SslHandshakeFailedError);
  EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 0);
  reply->deleteLater();
}

}  // namespace
