#pragma once

#include <QByteArray>
#include <QTcpServer>
#include <QUrl>

// A plain-HTTP download server on 127.0.0.1 (GUI thread) whose firmware and application
// manifests name versions older than any in use, so that update checks find nothing and say
// nothing. Any other path is a 404.
class CurrentManifests {
 public:
  CurrentManifests();
  QUrl baseUrl() const;

 private:
  void answer(QTcpSocket* socket, const QByteArray& request);
  QTcpServer server_;
};
