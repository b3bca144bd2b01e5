#pragma once

#include <QList>
#include <QString>

// One serial port as the system lists it: the name users see and the device to open.
struct PortEntry {
  QString name;      // "ttyACM0"
  QString location;  // "/dev/ttyACM0"
};

// Lists the system's serial ports. Discovery and connect both go through this, so tests can
// show pseudo-terminals as adapters.
class PortLister {
 public:
  virtual ~PortLister() = default;
  virtual QList<PortEntry> ports() const = 0;

  // Adapter candidates: "usbmodem..." or "ttyACM..." (USB CDC devices), letter case ignored.
  static bool isCandidatePort(const QString& name);
};

// The real list: QSerialPortInfo plus ORVANTA_EXTRA_PORTS (colon-separated paths, each named by
// its last path component as given), sorted in natural order (ttyACM2 before ttyACM10).
class SystemPortLister : public PortLister {
 public:
  QList<PortEntry> ports() const override;
};
