/*
 * Builds a throwaway certificate setup with the openssl command-line tool and runs a scripted
 * HTTPS server over it for update-client tests. TestPki::get makes two chains once, in a temporary
 * folder the static object keeps alive, then loads the trusted authority, the server certificate
 * and key, and the stranger's certificate and key; an openssl or load failure leaves a null object
 * with the reason in pkiError. TlsTestServer takes one of those identities and listens on the
 * loopback address. It answers each request whose headers have arrived with the scripted Answer
 * for its path, or a 404, optionally after a delay, then closes the connection.
 */
#include "support/TlsTestServer.h"

#include <QFile>
#include <QProcess>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

#include "app/App.h"
#include "platform/UpdateClient.h"

namespace {

// A function-local static, so the one reason text exists on first use and is shared by openssl,
// TestPki::get and TestPki::error.
QString& pkiError() {
  static QString error;
  return error;
}

// Output channels are merged so a failure message holds everything the tool printed; a missing
// tool, a run past 60 seconds, a crash or a nonzero exit all count as failure.
bool openssl(const QStringList& arguments) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(QStringLiteral("openssl"), arguments);
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    pkiError() = QStringLiteral("openssl %1: %2").arg(arguments.join(QLatin1Char(' ')), QString::fromLocal8Bit(process.readAll()));
    return false;
  }
  return true;
}

// An unreadable file gives an empty array, which makes the certificate or key built from it null.
QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Options shared by both req calls: a fresh P-256 elliptic-curve key, written without a passphrase
// (-nodes) so QSslKey loads it without one.
const QStringList kEcKey{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                         QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};

// An authority and a server certificate it signs for 127.0.0.1 and localhost.
bool makeChain(const QString& dir, const QString& name) {
  // Every file of one chain shares this prefix, e.g. dir/trusted-ca.pem and
  // dir/trusted-server.key, so the two chains made in one folder keep apart.
  const QString ca = dir + QLatin1Char('/') + name;
  // Step one: a self-signed authority valid for two days, marked as a CA that may sign
  // certificates.
  if (!openssl(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + kEcKey +
               QStringList{QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                           QStringLiteral("/CN=Orvanta test authority ") + name, QStringLiteral("-addext"),
                           QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
                           QStringLiteral("keyUsage=critical,keyCertSign,cRLSign"), QStringLiteral("-keyout"),
                           ca + QStringLiteral("-ca.key"), QStringLiteral("-out"), ca + QStringLiteral("-ca.pem")}))
    return false;
  // Step two: a key and signing request for the server; the names clients check come from the
  // extension file written next.
  if (!openssl(QStringList{QStringLiteral("req")} + kEcKey +
               QStringList{QStringLiteral("-subj"), QStringLiteral("/CN=localhost"), QStringLiteral("-keyout"),
                           ca + QStringLiteral("-server.key"), QStringLiteral("-out"), ca + QStringLiteral("-server.csr")}))
    return false;
  QFile extensions(ca + QStringLiteral("-ext.cnf"));
  if (!extensions.open(QIODevice::WriteOnly) ||
      extensions.write("subjectAltName=DNS:localhost,IP:127.0.0.1\nextendedKeyUsage=serverAuth\n"
                       "basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\n") < 0)
    return false;
  // Closed so the buffered text is on disk before openssl reads it.
  extensions.close();
  // Step three: the authority signs the request with those extensions; -CAcreateserial makes the
  // serial-number file on this first signing.
  return openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), ca + QStringLiteral("-server.csr"),
                  QStringLiteral("-CA"), ca + QStringLiteral("-ca.pem"), QStringLiteral("-CAkey"),
                  ca + QStringLiteral("-ca.key"), QStringLiteral("-CAcreateserial"), QStringLiteral("-days"),
                  QStringLiteral("2"), QStringLiteral("-extfile"), ca + QStringLiteral("-ext.cnf"),
                  QStringLiteral("-out"), ca + QStringLiteral("-server.pem")});
}

}  // namespace

QString TestPki::error() { return pkiError(); }

const TestPki* TestPki::get() {
  // Run once for the program's life: later calls return the same pointer, or the same null when
  // the first attempt failed, without retrying.
  static std::unique_ptr<TestPki> pki = []() -> std::unique_ptr<TestPki> {
    auto made = std::make_unique<TestPki>();
    // The folder belongs to the object, so the made files last exactly as long as it.
    const QString dir = made->dir_.path();
    // The stranger chain has its own authority, so its server certificate does not chain to the
    // trusted one.
    if (!made->dir_.isValid() || !makeChain(dir, QStringLiteral("trusted")) || !makeChain(dir, QStringLiteral("stranger")))
      return nullptr;
    made->authority = QSslCertificate(readFile(dir + QStringLiteral("/trusted-ca.pem")));
    made->serverCertificate = QSslCertificate(readFile(dir + QStringLiteral("/trusted-server.pem")));
    // QSslKey is told the algorithm (Ec) to parse the PEM key.
    made->serverKey = QSslKey(readFile(dir + QStringLiteral("/trusted-server.key")), QSsl::Ec);
    made->strangerCertificate = QSslCertificate(readFile(dir + QStringLiteral("/stranger-server.pem")));
    made->strangerKey = QSslKey(readFile(dir + QStringLiteral("/stranger-server.key")), QSsl::Ec);
    if (made->authority.isNull() || made->serverKey.isNull() || made->strangerKey.isNull()) {
      pkiError() = QStringLiteral("the made certificates do not load");
      return nullptr;
    }
    return made;
  }();
  return pki.get();
}

TlsTestServer::TlsTestServer(bool stranger) {
  const TestPki* pki = TestPki::get();
  // Without certificates the server is never configured or started, so listening() reports false.
  if (pki == nullptr) return;
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.setLocalCertificate(stranger ? pki->strangerCertificate : pki->serverCertificate);
  tls.setPrivateKey(stranger ? pki->strangerKey : pki->serverKey);
  tls.setPeerVerifyMode(QSslSocket::VerifyNone);
  server_.setSslConfiguration(tls);
  // Drains every pending connection each time the signal fires, since one signal can stand for
  // several queued sockets.
  QObject::connect(&server_, &QSslServer::pendingConnectionAvailable, &server_, [this] {
    while (QTcpSocket* socket = server_.nextPendingConnection()) serve(socket);
  });
  // With no port given the system picks a free one, read back through serverPort in baseUrl.
  server_.listen(QHostAddress::LocalHost);
}

QUrl TlsTestServer::baseUrl() const {
  return QUrl(QStringLiteral("https://127.0.0.1:%1").arg(server_.serverPort()));
}

QUrl TlsTestServer::url(const QString& path) const {
  QUrl url = baseUrl();
  url.setPath(path);
  return url;
}

void TlsTestServer::serve(QTcpSocket* socket) {
  // Per-connection buffer shared with the readyRead handler, since one request can arrive over
  // several reads.
  auto request = std::make_shared<QByteArray>();
  QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
    *request += socket->readAll();
    const qsizetype headEnd = request->indexOf("\r\n\r\n");
    // Waits for the blank line ending the headers; any body is ignored, and a buffer past 64 KiB
    // gets no answer.
    if (headEnd < 0 || request->size() > 64 * 1024) return;
    // The path is the request line's second word, e.g. "GET /a HTTP/1.1" gives "/a"; a query
    // string stays part of it.
    const QList<QByteArray> line = request->left(request->indexOf("\r\n")).split(' ');
    const QString path = line.size() > 1 ? QString::fromLatin1(line[1]) : QString();
    requests << path;
    if (onRequest) onRequest(path);
    request->clear();
    const Answer answer = answers_.value(path, Answer{404, "not here"});
    // Content-Length is the body's size unless declaredLength is set, e.g. 100 declared for a
    // 10-byte body.
    const QByteArray head = QByteArray("HTTP/1.1 ") + QByteArray::number(answer.status) + " Scripted\r\n" +
                            "Content-Type: application/octet-stream\r\nContent-Length: " +
                            QByteArray::number(answer.declaredLength >= 0 ? answer.declaredLength : answer.body.size()) +
                            "\r\nConnection: close\r\n\r\n";
    // The guarded pointer lets the delayed send skip a socket deleted after the client left during
    // the delay.
    QPointer<QTcpSocket> alive(socket);
    QTimer::singleShot(answer.delayMs, socket, [alive, head, answer] {
      if (!alive) return;
      alive->write(head + answer.body);
      alive->disconnectFromHost();
    });
  });
}

std::shared_ptr<UpdateClient> TlsTestServer::clientFor(QNetworkAccessManager& network) const {
  const TestPki* pki = TestPki::get();
  // With no test certificates the client gets an empty certificate list.
  return std::make_shared<UpdateClient>(network, baseUrl(),
                                        pki ? QList<QSslCertificate>{pki->authority} : QList<QSslCertificate>{});
}

void TlsTestServer::serveLatest(const QByteArray& firmwareVersion) {
  // The firmware manifest names the given version and a download path on this server; the program
  // manifest carries App's own version numbers.
  answer(QStringLiteral("/fw/vexo/latest/latest.json"), 200,
         "{\"version\":\"" + firmwareVersion + "\",\"url\":\"" + url(QStringLiteral("/fw/latest.fig")).toEncoded() +
             "\",\"checksum\":\"" + QByteArray(64, '0') + "\"}");
  answer(QStringLiteral("/sw/orvanta/latest.json"), 200,
         QStringLiteral("{\"vMajor\":%1,\"vMinor\":%2,\"vBuild\":%3,\"url\":\"https://d.example/orvanta\"}")
             .arg(App::MajorVersion)
             .arg(App::MinorVersion)
             .arg(App::BugVersion)
             .toUtf8());
}
