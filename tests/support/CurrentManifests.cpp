#include "support/CurrentManifests.h"

#include <QTcpSocket>

CurrentManifests::CurrentManifests() {
  server_.listen(QHostAddress::LocalHost);
  QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
      QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
        const QByteArray request = socket->peek(socket->bytesAvailable());
        if (request.contains("\r\n\r\n")) answer(socket, socket->readAll());
      });
    }
  });
}

QUrl CurrentManifests::baseUrl() const {
  return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()));
}

void CurrentManifests::answer(QTcpSocket* socket, const QByteArray& request) {
  const QByteArray path = request.split(' ').value(1);
  QByteArray status = "200 OK";
  QByteArray body;
  if (path == "/fw/vexo/latest/latest.json") {
    body = "{\"version\":\"0.0.0\",\"url\":\"https://127.0.0.1/vexo.fig\",\"checksum\":\"" + QByteArray(64, '0') + "\"}";
  } else if (path == "/sw/orvanta/latest.json") {
    body = "{\"vMajor\":\"0\",\"vMinor\":\"0\",\"vBuild\":\"0\",\"url\":\"https://127.0.0.1/orvanta\"}";
  } else {
    status = "404 Not Found";
  }
  socket->write("HTTP/1.1 " + status + "\r\nContent-Type: application/json\r\nContent-Length: " +
                QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
  socket->disconnectFromHost();
}
