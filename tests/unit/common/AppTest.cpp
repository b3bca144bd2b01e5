/*
 * Checks that the application's version constants and the texts built from them agree, that the
 * build date is one fixed instant, and that the exit flag starts clear. It also captures both
 * standard streams and the Qt message handler to show DebugLog prints nothing, checks the single
 * registered file type, and drives PictureLoader with a counting opener to show it retries until a
 * picture loads and then keeps it.
 */
#include "app/App.h"
#include "app/Pictures.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>

#include <cstdio>
#include <unistd.h>

namespace {

TEST(AppTest, VersionDataAndTheTextsBuiltFromIt) {
  EXPECT_EQ(App::MajorVersion, 1);
  EXPECT_EQ(App::MinorVersion, 1);
  EXPECT_EQ(App::BugVersion, 0);
  EXPECT_EQ(App::NonReleaseVersion, 101);
  EXPECT_EQ(App::StageCode, 0);
  EXPECT_EQ(App::VersionString(), QStringLiteral("1.1.0"));
  // The main window's title and the splash line are made from it.
  EXPECT_EQ(QStringLiteral("Orvanta - V") + App::VersionString(), QStringLiteral("Orvanta - V1.1.0"));
  EXPECT_TRUE(App::ShortVersion().isEmpty());
  EXPECT_TRUE(App::PackageInfo().isEmpty());
  EXPECT_TRUE(App::LongVersion().contains(QStringLiteral("2020")));
  EXPECT_TRUE(App::LongVersion().contains(QStringLiteral("Tarvo")));
  EXPECT_EQ(App::Copyright(), App::LongVersion());
}

TEST(AppTest, BuildDateIsFixedIn2020) {
  const QDateTime built = App::BuildDate();
  EXPECT_EQ(built.date().year(), 2020);
  // The build date is a constant, not the compile time, so it compares equal to a fixed UTC
  // instant and to itself on a later call.
  EXPECT_EQ(built.toUTC(), QDateTime(QDate(2020, 5, 18), QTime(12, 46, 25), Qt::UTC));
  // Seconds from 1904-01-01 as the platform counts them.
  const QDateTime epoch1904(QDate(1904, 1, 1), QTime(0, 0), Qt::UTC);
  EXPECT_EQ(epoch1904.secsTo(built), 3672650785LL);
  EXPECT_EQ(App::BuildDate(), built);
}

TEST(AppTest, ExitFlagIsAtomicAndStartsClear) {
  // Checked at compile time, so a plain bool would fail the build rather than a test.
  static_assert(std::is_same_v<decltype(App::isExit), std::atomic<bool>>);
  EXPECT_FALSE(App::isExit.load());
}

TEST(AppTest, DebugLogWritesNothing) {
  QStringList qtMessages;
  // A captureless lambda cannot reach the local list, so the handler writes through this static
  // pointer, set before the handler is installed.
  static QStringList* sink = nullptr;
  sink = &qtMessages;
  const QtMessageHandler previous = qInstallMessageHandler(
      [](QtMsgType, const QMessageLogContext&, const QString& text) { sink->append(text); });
  // Flushed first so text already buffered does not land in the pipe and pass for DebugLog output.
  std::fflush(stderr);
  std::fflush(stdout);
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  // The real streams are duplicated so they can be put back after both are pointed at the pipe's
  // write end.
  const int savedErr = dup(2);
  const int savedOut = dup(1);
  dup2(pipeFds[1], 2);
  dup2(pipeFds[1], 1);
  App::DebugLog(QStringLiteral("a message"));
  App::DebugLog(QString());
  std::fflush(stderr);
  std::fflush(stdout);
  dup2(savedErr, 2);
  dup2(savedOut, 1);
  close(savedErr);
  close(savedOut);
  // With fds 1 and 2 restored, this closes the last write end, so read returns 0 at once on an
  // empty pipe instead of blocking; any byte written makes n positive.
  close(pipeFds[1]);
  char buffer[64];
  const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
  close(pipeFds[0]);
  // Restored before the checks so later Qt messages reach the usual handler.
  qInstallMessageHandler(previous);
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(qtMessages.isEmpty());
}

TEST(AppTest, FileTypeSetHoldsIntelHex) {
  const FileType& hex = tarvoFileSet::HEX();
  EXPECT_EQ(hex.name, QStringLiteral("Intel HEX"));
  EXPECT_EQ(hex.extensions, QStringList{QStringLiteral(".hex")});
  EXPECT_TRUE(hex.macType.isEmpty());
  EXPECT_TRUE(hex.macCreator.isEmpty());
  EXPECT_TRUE(hex.mimeType.isEmpty());
  EXPECT_TRUE(hex.imported);
  EXPECT_EQ(hex.conformsTo, (QStringList{QString(), QStringLiteral("public.data")}));
  ASSERT_EQ(tarvoFileSet::all().size(), 1);
  // all() hands back the very object HEX() returns, not a copy.
  EXPECT_EQ(&tarvoFileSet::all().front(), &hex);
}

TEST(PictureLoaderTest, RetriesWhileAbsentAndKeepsWhatOpened) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("pic.png"));
  int opens = 0;
  // The opener counts its calls: while the file is absent every get() opens again and returns a
  // null pixmap.
  PictureLoader loader(QStringLiteral("pic"), [&](const QString&) {
    ++opens;
    return QPixmap(path);
  });
  EXPECT_TRUE(loader.get().isNull());
  EXPECT_TRUE(loader.get().isNull());
  EXPECT_EQ(opens, 2);

  QImage image(4, 3, QImage::Format_RGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(path));
  const QPixmap first = loader.get();
  EXPECT_EQ(first.size(), QSize(4, 3));
  EXPECT_EQ(opens, 3);
  // Opened once: a changed or missing file afterwards changes nothing.
  QFile::remove(path);
  // Equal cache keys show the same pixmap comes back after the file is gone, with no further open.
  EXPECT_EQ(loader.get().cacheKey(), first.cacheKey());
  EXPECT_EQ(opens, 3);
}

TEST(PictureLoaderTest, TheProgramsPicturesOpenFromTheResources) {
  const struct {
    QPixmap (*load)();
    QSize size;
  } pictures[] = {{&imgSplash, {800, 500}}, {&imgTarvoPinout, {1160, 760}}, {&imgBreadboardPinout, {1160, 760}}};
  // Each picture loads at its known size, and a second load returns the cached pixmap.
  for (const auto& p : pictures) {
    const QPixmap picture = p.load();
    EXPECT_EQ(picture.size(), p.size);
    EXPECT_EQ(p.load().cacheKey(), picture.cacheKey());
  }
  EXPECT_TRUE(PictureLoader::openResource(QStringLiteral("noSuchPicture")).isNull());
}

}  // namespace
