/*
 * Lists root folders of mounted volumes as Qt reports them, leaving out those whose file system
 * type is in a fixed pseudo list or is a user-space "fuse." mount.
 */
#include "platform/VolumeProvider.h"

#include <QStorageInfo>

bool SystemVolumeProvider::isPseudoFileSystem(const QByteArray& type) {
  static const QList<QByteArray> kPseudo{
      "autofs",  "binfmt_misc", "bpf",     "cgroup",    "cgroup2",     "configfs", "debugfs",
      "devpts",  "devtmpfs",    "efivarfs", "fusectl",  "hugetlbfs",   "mqueue",   "nsfs",
      "overlay", "proc",        "pstore",  "ramfs",     "rpc_pipefs",  "securityfs", "squashfs",
      "sysfs",   "tmpfs",       "tracefs", "fuse"};
  // Compared in lower case, so "FUSE.sshfs" is left out too.
  const QByteArray lower = type.toLower();
  // User-space mounts ("fuse.sshfs", "fuse.portal") are left out; block-device ones ("fuseblk") stay.
  return kPseudo.contains(lower) || lower.startsWith("fuse.");
}

QStringList SystemVolumeProvider::roots() const {
  QStringList out;
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    // Invalid and not-ready volumes are skipped as well. The remaining ones keep the order Qt
    // lists them in.
    if (!volume.isValid() || !volume.isReady() || isPseudoFileSystem(volume.fileSystemType())) continue;
    out << volume.rootPath();
  }
  return out;
}
