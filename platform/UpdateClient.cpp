/*
 * Builds HTTPS requests on a base URL and runs each GET to its end in a local event loop on the
 * calling thread. get starts from the default TLS setup plus any extra authorities and forbids
 * redirects to less safe schemes. It then streams the body chunk by chunk, into a sink or the
 * result, hashing it with SHA-256 and checking a byte cap, while a single-shot timer aborts the
 * reply at the time limit. The result gets the status, network error, digest and one user text.
 */
#include "platform/UpdateClient.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>

// ORVANTA_DOWNLOAD_SERVER is the build setting of the same name.
QUrl UpdateClient::defaultBaseUrl() { return QUrl(QStringLiteral(ORVANTA_DOWNLOAD_SERVER)); }

UpdateClient::UpdateClient(QNetworkAccessManager& network, QUrl baseUrl, QList<QSslCertificate> extraAuthorities)
    : network_(network), baseUrl_(std::move(baseUrl)), extraAuthorities_(std::move(extraAuthorities)) {}

QUrl UpdateClient::urlOf(const QString& path) const {
  QUrl url = baseUrl_;
  QString base = url.path();
  while (base.endsWith(QLatin1Char('/'))) base.chop(1);
  url.setPath(base + path);
  return url;
}

UpdateClient::Result UpdateClient::get(const QUrl& url, int timeoutMs, qint64 maxBytes, QIODevice* sink) {
  QNetworkRequest request(url);
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  // The extra authorities are added to the default ones rather than replacing them.
  if (!extraAuthorities_.isEmpty()) tls.addCaCertificates(extraAuthorities_);
  request.setSslConfiguration(tls);
  // Redirects may not leave https.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);

  Result result;
  QCryptographicHash digest(QCryptographicHash::Sha256);
  QString sinkError;
  QNetworkReply* reply = network_.get(request);
  QEventLoop loop;
  QTimer limit;
  limit.setSingleShot(true);

  // Drains what the reply has buffered. After the cap is passed, the sink fails or the reply is
  // closed by an abort, nothing more is read or counted.
  const auto take = [&] {
    if (result.tooLarge || !sinkError.isEmpty() || !reply->isOpen()) return;
    const QByteArray chunk = reply->readAll();
    if (chunk.isEmpty()) return;
    // Checked before the chunk is counted: with maxBytes 100 and 90 already taken, a 20-byte chunk
    // sets tooLarge, none of it is kept and size stays 90.
    if (result.size + chunk.size() > maxBytes) {
      result.tooLarge = true;
      reply->abort();
      return;
    }
    result.size += chunk.size();
    digest.addData(chunk);
    if (sink == nullptr) {
      result.body += chunk;
    } else if (sink->write(chunk) != chunk.size()) {
      sinkError = sink->errorString();
      reply->abort();
    }
  };
  QObject::connect(reply, &QNetworkReply::readyRead, &loop, take);
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  // timedOut is set before the abort so that the time-limit text, not the abort's error, reaches
  // the user.
  QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
    result.timedOut = true;
    reply->abort();
  });
  limit.start(timeoutMs);
  // A reply already finished needs no loop. User input stays queued while it runs.
  if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
  limit.stop();
  // Reads what is still buffered once the loop has ended.
  take();

  result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  result.error = reply->error();
  result.sha256 = digest.result();
  if (result.timedOut) {
    // Checked in this order, so a timeout outranks size, sink and network errors; 30000 ms shows
    // as "30 s".
    result.errorText = QStringLiteral("No answer from %1 within %2 s.").arg(url.host()).arg(timeoutMs / 1000.0);
  } else if (result.tooLarge) {
    result.errorText = QStringLiteral("The file from %1 is larger than %2 bytes.").arg(url.host()).arg(maxBytes);
  } else if (!sinkError.isEmpty()) {
    result.errorText = sinkError;
  } else if (result.error != QNetworkReply::NoError) {
    result.errorText = reply->errorString();
  }
  reply->deleteLater();
  return result;
}
