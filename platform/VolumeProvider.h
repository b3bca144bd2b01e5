#pragma once

#include <QByteArray>
#include <QStringList>

// The mounted volumes, as root folders in mount order (a volume mounted later comes later).
class VolumeProvider {
 public:
  virtual ~VolumeProvider() = default;
  virtual QStringList roots() const = 0;
};

// The system's volumes that hold real file systems: kernel and memory file systems, image and
// overlay mounts and user-space mounts other than block devices are left out, since they come and
// go on their own (a snap package mounting) and would end a wait for a new volume early.
class SystemVolumeProvider : public VolumeProvider {
 public:
  QStringList roots() const override;

  // True for a file system type that is left out ("proc", "tmpfs", "squashfs", "fuse.portal" ...).
  static bool isPseudoFileSystem(const QByteArray& type);
};
