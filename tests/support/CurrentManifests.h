#pragma once

#include <memory>

class QNetworkAccessManager;
class UpdateClient;

// The download server as the connected-window tests see it, answered in-process (no socket, no
// network thread): its firmware and application manifests name versions older than any in use,
// so that update checks find nothing and say nothing. Any other path is a 404.
class CurrentManifests {
 public:
  std::shared_ptr<UpdateClient> client(QNetworkAccessManager& network) const;
};
