#pragma once

#include <QString>

#include "protocol/commandSequence.h"

// Reads the firmware, hardware and command-set versions and the operating mode of a newly
// connected adapter, fills the read-outs and the footer, then runs the quiet firmware check.
class versionSequence : public commandSequence {
 public:
  versionSequence();

  QString outputResults;

  void beginSequence() override;
  void handleResponse(const QString& response) override;
};
