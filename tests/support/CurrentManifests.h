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
  // How often each manifest was asked for, through any client made here.
  int firmwareRequests() const { return counts_->firmware; }
  int applicationRequests() const { return counts_->application; }

  struct Counts {
    int firmware = 0;
    int application = 0;
  };

 private:
  std::shared_ptr<Counts> counts_ = std::make_shared<Counts>();
};
