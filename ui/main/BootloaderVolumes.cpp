/*
 * Finds the adapter's bootloader volume among the provider's mounted roots, waits for it to appear
 * or go away, and copies a firmware image onto it. count() and find() read the provider's current
 * roots on every call. The two waits re-read them between sleeps on the GUI thread.
 * waitForCountChange takes a count read earlier by count().
 */
#include "ui/main/BootloaderVolumes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Services.h"
#include "platform/VolumeProvider.h"

int BootloaderVolumes::count() const { return static_cast<int>(volumes_.roots().size()); }

void BootloaderVolumes::waitForCountChange(int before) const {
  for (int look = 0; look < kCountLooks; ++look) {
    if (count() != before) return;
    Services::instance().sleepGui(kCountPauseMs);
  }
}

QString BootloaderVolumes::find() const {
  QString found;
  for (const QString& root : volumes_.roots()) {
    // There is no break, so a later matching root replaces an earlier one.
    if (QFileInfo(QDir(root).filePath(kMarker)).isFile()) found = root;
  }
  return found;
}

bool BootloaderVolumes::waitUntilGone() const {
  for (int pass = 0; pass < kGonePasses; ++pass) {
    // Sleeps before the first look, giving a volume still present a pause; at most 21 × 100 ms =
    // 2.1 s in all.
    Services::instance().sleepGui(kGonePauseMs);
    if (find().isEmpty()) return true;
  }
  return false;
}

QString BootloaderVolumes::write(const QString& root, QIODevice& firmware, QString& error) {
  const QString path = QDir(root).filePath(kFirmwareName);
  QFile target(path);
  if (!firmware.seek(0)) {
    error = firmware.errorString();
    return {};
  }
  if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    error = target.errorString();
    return {};
  }
  while (!firmware.atEnd()) {
    const QByteArray block = firmware.read(64 * 1024);
    // An empty read before atEnd is a read error; a short write means the volume took less than
    // the block.
    if (block.isEmpty() || target.write(block) != block.size()) {
      error = block.isEmpty() ? firmware.errorString() : target.errorString();
      return {};
    }
  }
  // A removable volume's writes sit in the page cache; the bootloader must see the whole file.
  if (!target.flush()) {
    error = target.errorString();
    return {};
  }
  // fsync needs the descriptor while it is still open, so close comes only after it.
  if (::fsync(target.handle()) != 0) {
    error = QString::fromLocal8Bit(std::strerror(errno));
    return {};
  }
  target.close();
  return path;
}
