#pragma once

#include <QIODevice>
#include <QString>

class VolumeProvider;

// The adapter's bootloader as the computer sees it: a mounted volume whose root holds "INFO.TXT",
// which takes a firmware file and goes away when the adapter restarts. The waits sleep the GUI
// thread through the desktop services, in the counts and steps the installation uses.
class BootloaderVolumes {
 public:
  static constexpr int kCountLooks = 21;
  static constexpr int kCountPauseMs = 200;
  static constexpr int kGonePasses = 21;
  static constexpr int kGonePauseMs = 100;
  static inline const QString kMarker = QStringLiteral("INFO.TXT");
  static inline const QString kFirmwareName = QStringLiteral("tarvo-app-latest.fig");

  explicit BootloaderVolumes(const VolumeProvider& volumes) : volumes_(volumes) {}

  int count() const;
  // Looks at the count up to kCountLooks times, sleeping kCountPauseMs after each look that finds
  // it equal to `before`; returns as soon as it differs (more or fewer).
  void waitForCountChange(int before) const;
  // The root of the last volume in the list that holds the marker, or an empty text.
  QString find() const;
  // Up to kGonePasses times: sleeps kGonePauseMs, then looks. True as soon as no volume holds
  // the marker.
  bool waitUntilGone() const;

  // Writes `firmware` (read from its start) to `root`/kFirmwareName and syncs it to the device.
  // The path written on success; otherwise an empty text and the reason in `error`.
  static QString write(const QString& root, QIODevice& firmware, QString& error);

 private:
  const VolumeProvider& volumes_;
};
