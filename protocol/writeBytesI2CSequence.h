#pragma once

#include <QString>
#include <QtGlobal>

#include "protocol/commandSequence.h"

// An I2C write through the adapter's buffer: clear, fill, start, write the buffer, end; then the
// write is logged. A refused step means the bytes may not have reached the device, so then no
// row is logged and the write is reported as failed instead; so is a step the queue refuses.
class writeBytesI2CSequence : public commandSequence {
 public:
  using commandSequence::commandSequence;

  QString outputResults;
  qint64 payloadBytesCount = 0;
  QString payloadBytesString;      // as typed
  QString targetDeviceAddress;     // "0x" and the 8-bit address in upper-case hexadecimal

  // Adds the five commands built from the three properties above.
  void addWriteCommands(bool repeatedStart);
  void beginSequence() override;
  void handleResponse(const QString& response) override;
  void setParams(const QString& address, const QString& bytes, qint64 count);

 protected:
  void stepRefused(const QString& message) override;

 private:
  bool refused_ = false;
};
