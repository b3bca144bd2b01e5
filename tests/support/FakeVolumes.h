#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "platform/VolumeProvider.h"

// Mounted volumes for the firmware tests: folders standing for volumes, in mount order. A folder
// in `bootloaders` is listed only while it holds "INFO.TXT", as the adapter's bootloader volume
// shows up only once the adapter has restarted into it. Like that bootloader, a listed folder
// that has been given a complete "tarvo-app-latest.fig" takes it: the bytes are kept in `taken`
// and the marker removed, so the volume goes away (unless `keepsMarker`).
class FakeVolumes : public VolumeProvider {
 public:
  QStringList fixed;
  QStringList bootloaders;
  bool keepsMarker = false;
  mutable QByteArray taken;
  mutable int looks = 0;

  QStringList roots() const override {
    ++looks;
    QStringList out = fixed;
    for (const QString& folder : bootloaders) {
      const QString marker = QDir(folder).filePath(QStringLiteral("INFO.TXT"));
      if (!QFileInfo(marker).isFile()) continue;
      QFile firmware(QDir(folder).filePath(QStringLiteral("tarvo-app-latest.fig")));
      if (!keepsMarker && firmware.open(QIODevice::ReadOnly)) {
        taken = firmware.readAll();
        QFile::remove(marker);
      }
      out << folder;
    }
    return out;
  }

  // Puts the marker into `folder`: the bootloader volume appears.
  static bool mark(const QString& folder) {
    QFile marker(QDir(folder).filePath(QStringLiteral("INFO.TXT")));
    return marker.open(QIODevice::WriteOnly) && marker.write("Vexo bootloader\r\n") > 0;
  }
};
