// The volume waits, the bootloader volume search and the firmware write of the installation.
#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/VolumeProvider.h"
#include "support/FakeVolumes.h"
#include "support/RecordingServices.h"
#include "ui/main/BootloaderVolumes.h"

namespace {

// Each requested sleep is recorded in services.sleeps and passed to onSleep, which the tests use
// to change the volumes between looks. system stands for a volume that is always present; first
// and second are candidate bootloader volumes.
class BootloaderVolumesTest : public ::testing::Test {
 protected:
  RecordingServices services{0.0};
  QTemporaryDir system, first, second;
  FakeVolumes volumes;
  // Members are built in declaration order, so volumes exists before bootloader is built over it.
  BootloaderVolumes bootloader{volumes};

  // Only the system volume is listed at the start, so the count before any change is 1.
  void SetUp() override { volumes.fixed = {system.path()}; }
};

TEST_F(BootloaderVolumesTest, CountWaitEndsAtTheFirstChangeEitherWay) {
  // The volume appears after the third sleep.
  volumes.bootloaders = {first.path()};
  services.onSleep = [&](int) {
    if (services.sleeps.size() == 3) FakeVolumes::mark(first.path());
  };
  // Trace: look (1), sleep, look, sleep, look, sleep (first gets marked), look (2): three sleeps
  // of 200 ms, and the changed count ends the wait.
  bootloader.waitForCountChange(1);
  EXPECT_EQ(services.sleeps, QList<int>({200, 200, 200}));

  // A volume going away ends it as well; so does a count already different at the first look.
  services.sleeps.clear();
  services.onSleep = [&](int) { volumes.fixed.clear(); };
  // The count is now 2; clearing the fixed list at the first sleep drops it to 1.
  bootloader.waitForCountChange(2);
  EXPECT_EQ(services.sleeps, QList<int>({200}));
  services.sleeps.clear();
  // The count is 1, not 5, at the very first look, so the wait ends without sleeping.
  bootloader.waitForCountChange(5);
  EXPECT_TRUE(services.sleeps.isEmpty());
}

TEST_F(BootloaderVolumesTest, CountWaitGivesUpAfterTwentyOneLooks) {
  bootloader.waitForCountChange(1);
  // With nothing changing, it stops after 21 looks and 21 sleeps of 200 ms, about 4.2 s in all.
  EXPECT_EQ(services.sleeps, QList<int>(21, 200));
  EXPECT_EQ(volumes.looks, 21);
}

TEST_F(BootloaderVolumesTest, TheLastVolumeHoldingTheMarkerWins) {
  EXPECT_TRUE(bootloader.find().isEmpty());
  volumes.fixed = {first.path(), system.path(), second.path()};
  ASSERT_TRUE(FakeVolumes::mark(first.path()));
  // Roots are searched in list order, and a later match replaces an earlier one.
  EXPECT_EQ(bootloader.find(), first.path());
  ASSERT_TRUE(FakeVolumes::mark(second.path()));
  EXPECT_EQ(bootloader.find(), second.path());
  // A folder named like the marker is not the marker.
  volumes.fixed = {first.path(), system.path()};
  // The marker must be a file; a directory called INFO.TXT on the system volume is passed over.
  ASSERT_TRUE(QDir(system.path()).mkdir(QStringLiteral("INFO.TXT")));
  EXPECT_EQ(bootloader.find(), first.path());
}

TEST_F(BootloaderVolumesTest, GoneWaitSleepsBeforeEachLook) {
  volumes.bootloaders = {first.path()};
  ASSERT_TRUE(FakeVolumes::mark(first.path()));
  volumes.keepsMarker = true;
  // With the marker kept, it gives up and returns false after 21 sleeps of 100 ms.
  EXPECT_FALSE(bootloader.waitUntilGone());
  EXPECT_EQ(services.sleeps, QList<int>(21, 100));

  // Gone at the first look: success after one sleep.
  services.sleeps.clear();
  // Once the marker is removed, the single look after the first sleep finds the volume gone.
  QFile::remove(QDir(first.path()).filePath(QStringLiteral("INFO.TXT")));
  EXPECT_TRUE(bootloader.waitUntilGone());
  EXPECT_EQ(services.sleeps, QList<int>({100}));
}

TEST_F(BootloaderVolumesTest, WritesTheWholeFileFromItsStart) {
  // 300 KiB of varied bytes, so a misplaced or partial copy cannot match by chance.
  QByteArray bytes(300 * 1024, '\0');
  for (int i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  QBuffer source(&bytes);
  ASSERT_TRUE(source.open(QIODevice::ReadOnly));
  // The source is left at its end, so write() must read from the start itself or it copies
  // nothing.
  source.seek(bytes.size());  // left at its end by the download
  // A stale file of the same name is replaced, not appended to.
  QFile stale(QDir(first.path()).filePath(QStringLiteral("tarvo-app-latest.fig")));
  ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  // The stale file is longer than the new one. A write that appended, or that did not truncate,
  // would read back more than bytes.
  stale.write(QByteArray(400 * 1024, 'x'));
  stale.close();

  QString error;
  const QString path = BootloaderVolumes::write(first.path(), source, error);
  // On success the path of the written file comes back; on failure it is empty and error holds the
  // reason, printed here.
  ASSERT_EQ(path, QDir(first.path()).filePath(QStringLiteral("tarvo-app-latest.fig"))) << error.toStdString();
  QFile written(path);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), bytes);
}

TEST_F(BootloaderVolumesTest, AnUnwritableVolumeGivesTheReason) {
  QBuffer source;
  source.setData("firmware");
  ASSERT_TRUE(source.open(QIODevice::ReadOnly));
  QString error;
  // Writing into a folder that does not exist gives an empty path and a non-empty reason.
  EXPECT_TRUE(BootloaderVolumes::write(first.filePath(QStringLiteral("no/such/folder")), source, error).isEmpty());
  EXPECT_FALSE(error.isEmpty());
}

struct FileSystemCase {
  const char* type;
  bool pseudo;
};

void PrintTo(const FileSystemCase& c, std::ostream* os) { *os << c.type; }

class PseudoFileSystems : public ::testing::TestWithParam<FileSystemCase> {};

TEST_P(PseudoFileSystems, OnlyRealFileSystemsCount) {
  // The table shows that types starting with "fuse." count as pseudo in either case, while
  // "fuseblk" does not.
  EXPECT_EQ(SystemVolumeProvider::isPseudoFileSystem(GetParam().type), GetParam().pseudo) << GetParam().type;
}

INSTANTIATE_TEST_SUITE_P(Table, PseudoFileSystems,
                         ::testing::Values(FileSystemCase{"vfat", false}, FileSystemCase{"msdos", false},
                                           FileSystemCase{"exfat", false}, FileSystemCase{"ext4", false},
                                           FileSystemCase{"fuseblk", false}, FileSystemCase{"proc", true},
                                           FileSystemCase{"sysfs", true}, FileSystemCase{"tmpfs", true},
                                           FileSystemCase{"devtmpfs", true}, FileSystemCase{"squashfs", true},
                                           FileSystemCase{"overlay", true}, FileSystemCase{"cgroup2", true},
                                           FileSystemCase{"autofs", true}, FileSystemCase{"fuse.portal", true},
                                           FileSystemCase{"FUSE.sshfs", true}));

TEST(SystemVolumeProvider, ListsNoPseudoFileSystem) {
  // Runs against the live system: /proc and /sys never appear among the listed roots.
  const QStringList roots = SystemVolumeProvider().roots();
  EXPECT_FALSE(roots.contains(QStringLiteral("/proc")));
  EXPECT_FALSE(roots.contains(QStringLiteral("/sys")));
}

}  // namespace
