/*
 * Checks the standalone windows: the splash screen, the stretching picture canvas, the About box,
 * the pinout window and the Logic Capture Playback form. Each test takes a window through its
 * singleton instance() or constructor, checks its form against fixed geometry, text, fonts and
 * flags, then closes it with closeAndWait, which passes only once the widget has been deleted.
 * Painting is checked by grabbing the window to an image and reading pixels at known points. The
 * playback tests share a fixture that shows the one instance, and TearDown clears any injected
 * file chooser before closing it.
 */
#include "app/App.h"
#include "ui/windows/AboutWindow.h"
#include "ui/windows/LogicPlaybackWindow.h"
#include "ui/windows/PictureCanvas.h"
#include "ui/windows/PinoutWindow.h"
#include "ui/windows/SplashWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QDir>

namespace {

// Time limit in milliseconds for every exposure, focus and deletion wait.
constexpr int kWait = 10000;

template <typename T>
T* child(QWidget* window, const char* name) {
  return window->findChild<T*>(QString::fromLatin1(name));
}

// Geometry of a control in its window's coordinates.
QRect inWindow(QWidget* control) {
  // Maps the top-left corner up to the top-level window, so controls inside group boxes can be
  // compared with window coordinates instead of coordinates relative to their parent.
  return QRect(control->mapTo(control->window(), QPoint()), control->size());
}

void closeAndWait(QWidget* window) {
  // The guard becomes null only when the widget is destroyed, so the wait passes only if closing
  // also deletes the window.
  QPointer<QWidget> guard = window;
  window->close();
  EXPECT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, kWait));
}

// A picture whose left half is red and right half blue, in proportions far from any canvas's.
QPixmap twoColourPicture() {
  // Drawn into a 200x250 canvas with its 10:1 shape kept, it would be about 200x20, leaving white
  // bands at the canvas corners that the stretch tests look for.
  QImage image(40, 4, QImage::Format_RGB32);
  image.fill(Qt::red);
  for (int y = 0; y < 4; ++y)
    for (int x = 20; x < 40; ++x) image.setPixel(x, y, qRgb(0, 0, 255));
  return QPixmap::fromImage(image);
}

bool allWhite(const QImage& image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) return false;
  return true;
}

// ---- splash ----

TEST(SplashWindowTest, FormTextsAndFrame) {
  QPointer<SplashWindow> splash = SplashWindow::instance();
  // A second instance() call while the first is alive must return the same object.
  EXPECT_EQ(SplashWindow::instance(), splash.data());
  EXPECT_EQ(splash->size(), QSize(400, 250));
  // Equal minimum and maximum sizes mean the window cannot be resized.
  EXPECT_EQ(splash->minimumSize(), splash->maximumSize());
  EXPECT_EQ(splash->windowTitle(), QStringLiteral("Splash"));
  EXPECT_TRUE(splash->windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(splash->isModal());
  EXPECT_EQ(splash->canvasLogo->geometry(), QRect(0, 0, 400, 250));
  EXPECT_EQ(splash->canvasLogo->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(splash->lblVersion->parentWidget(), splash->canvasLogo);
  EXPECT_EQ(inWindow(splash->lblVersion), QRect(0, 190, 400, 20));
  EXPECT_EQ(inWindow(splash->lblLegal), QRect(0, 224, 400, 20));
  EXPECT_EQ(splash->lblVersion->text(), QStringLiteral(" v1.1.0"));
  EXPECT_TRUE(splash->lblLegal->text().contains(QStringLiteral("2020")));
  EXPECT_TRUE(splash->lblVersion->font().bold());
  EXPECT_FALSE(splash->lblLegal->font().bold());
  EXPECT_EQ(splash->lblVersion->palette().color(QPalette::WindowText), QColor(0x20, 0x26, 0x2E));
  EXPECT_EQ(splash->lblLegal->palette().color(QPalette::WindowText), QColor(0x20, 0x26, 0x2E));
  const struct {
    QLabel* label;
    int pixelSize;
  } fonts[] = {{splash->lblVersion, 16}, {splash->lblLegal, 9}};
  for (const auto& f : fonts) {
    EXPECT_EQ(f.label->font().family(), QStringLiteral("Calibri")) << f.label->objectName().toStdString();
    EXPECT_EQ(f.label->font().pixelSize(), f.pixelSize) << f.label->objectName().toStdString();
    EXPECT_EQ(f.label->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  }
  // Created after the version label, the legal line lies above the picture and the version.
  EXPECT_EQ(splash->lblLegal->parentWidget(), splash);
  // Later siblings paint above earlier ones, so a higher child index keeps the legal line drawn
  // over the logo canvas.
  EXPECT_GT(splash->children().indexOf(splash->lblLegal), splash->children().indexOf(splash->canvasLogo));
  EXPECT_FALSE(splash->lblVersion->autoFillBackground());
  EXPECT_FALSE(splash->lblLegal->autoFillBackground());
  EXPECT_EQ(splash->tmrSplash->interval(), 2500);
  EXPECT_TRUE(splash->tmrSplash->isActive());
  // After the close, the QPointer must be null, which shows the splash deletes itself.
  closeAndWait(splash);
  EXPECT_TRUE(splash.isNull());
}

TEST(SplashWindowTest, CentresOnTheMainScreenTruncatingTowardZero) {
  const struct {
    QSize screen;
    QPoint topLeft;
  } cases[] = {{{1440, 900}, {520, 325}}, {{1440, 901}, {520, 325}}, {{390, 250}, {-5, 0}},
               {{399, 249}, {0, 0}},      {{1920, 1080}, {760, 415}}};
  // Each corner is (screen - 400x250) / 2 truncated toward zero: 1440x901 gives (520, 325.5) and
  // so (520, 325); 399x249 gives (-0.5, -0.5) and so (0, 0); 390x250 gives (-5, 0).
  for (const auto& c : cases) EXPECT_EQ(SplashWindow::centredPosition(c.screen), c.topLeft) << c.screen.width();
}

TEST(SplashWindowTest, ClosesByItselfAfterTwoAndAHalfSeconds) {
  QElapsedTimer clock;
  clock.start();
  QPointer<SplashWindow> splash = SplashWindow::instance();
  QSignalSpy finished(splash.data(), &QDialog::finished);
  // The modal show returns once the splash has closed.
  splash->exec();
  // 2400 rather than 2500 leaves some room for timer imprecision.
  EXPECT_GE(clock.elapsed(), 2400);
  // The dialog must finish exactly once, with no second close.
  EXPECT_EQ(finished.count(), 1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return splash.isNull(); }, kWait));
}

TEST(SplashWindowTest, KeyOrClickClosesAtOnce) {
  const std::function<void(SplashWindow*)> triggers[] = {
      [](SplashWindow* s) { QTest::keyClick(s, Qt::Key_A); },
      [](SplashWindow* s) { QTest::keyClick(s, Qt::Key_Escape); },
      // Keys the dialog or the focus chain would otherwise take for themselves.
      [](SplashWindow* s) { QTest::keyClick(s, Qt::Key_Tab); },
      [](SplashWindow* s) { QTest::keyClick(s, Qt::Key_Return); },
      [](SplashWindow* s) { QTest::mouseClick(s->canvasLogo, Qt::LeftButton, {}, QPoint(50, 50)); },
      [](SplashWindow* s) { QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(390, 240)); },
  };
  // A fresh splash for each trigger, since the previous one was deleted.
  for (const auto& trigger : triggers) {
    QPointer<SplashWindow> splash = SplashWindow::instance();
    // Only the trigger under test may close it, however slow the machine.
    splash->tmrSplash->stop();
    splash->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(splash, kWait));
    trigger(splash);
    // Right after the event the splash must at least be hidden; it may already be gone.
    EXPECT_TRUE(splash.isNull() || !splash->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return splash.isNull(); }, kWait));
  }
}

TEST(SplashWindowTest, ClosesWhenAnotherWindowIsActivated) {
  QPointer<SplashWindow> splash = SplashWindow::instance();
  splash->tmrSplash->stop();
  splash->show();
  splash->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(splash, kWait));
  // A plain stack widget is enough; its activation takes focus away from the splash.
  QWidget other;
  other.show();
  other.activateWindow();
  EXPECT_TRUE(QTest::qWaitFor([&] { return splash.isNull(); }, kWait));
  // If the splash failed to close, delete it so the next test's instance() call does not get a
  // stale window.
  if (splash) delete splash;
}

TEST(PictureCanvasTest, StretchesThePictureOverTheWholeAreaOrLeavesItWhite) {
  QWidget window;
  window.setAutoFillBackground(true);
  QPalette palette = window.palette();
  palette.setColor(QPalette::Window, Qt::white);
  window.setPalette(palette);
  window.resize(300, 300);
  QPixmap picture = twoColourPicture();
  // The canvas calls the lambda each time it paints, so resetting `picture` below changes what the
  // next grab draws.
  PictureCanvas canvas([&] { return picture; }, &window);
  canvas.setGeometry(10, 10, 200, 250);
  // The canvas covers x 10..209 and y 10..259 in window coordinates, so the points 11 and 208, 258
  // sit just inside its corners and 5,5 lies outside it.
  const QImage drawn = window.grab().toImage();
  // Corners of the canvas: red on the left, blue on the right, nothing letterboxed.
  EXPECT_EQ(drawn.pixel(11, 11) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(drawn.pixel(11, 258) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(drawn.pixel(208, 11) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(drawn.pixel(208, 258) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(drawn.pixel(5, 5) & 0xFFFFFF, 0xFFFFFFu);
  picture = QPixmap();
  // With a null picture, nothing but the white window background shows anywhere.
  EXPECT_TRUE(allWhite(window.grab().toImage()));
}

// ---- About ----

TEST(AboutWindowTest, OneWindowWithVersionTextFreshAfterClose) {
  QPointer<AboutWindow> about = AboutWindow::instance();
  about->show();
  EXPECT_EQ(AboutWindow::instance(), about.data());
  EXPECT_EQ(about->size(), QSize(320, 88));
  EXPECT_EQ(about->minimumSize(), about->maximumSize());
  EXPECT_EQ(about->windowTitle(), QStringLiteral("About"));
  // Minimise is allowed but maximise is not.
  EXPECT_FALSE(about->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_TRUE(about->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_EQ(about->AboutText->geometry(), QRect(9, 22, 300, 48));
  EXPECT_TRUE(about->AboutText->alignment().testFlag(Qt::AlignHCenter));
  EXPECT_EQ(about->AboutText->textInteractionFlags(), Qt::NoTextInteraction);
  const QStringList lines = about->AboutText->text().split(QLatin1Char('\n'));
  EXPECT_EQ(lines, (QStringList{QStringLiteral("Orvanta"), QStringLiteral("Version 1.1.0"), App::Copyright()}));
  EXPECT_EQ(about->AboutText->font().family(), QStringLiteral("Calibri"));
  EXPECT_EQ(about->AboutText->palette().color(QPalette::WindowText), QColor(Qt::black));
  closeAndWait(about);
  EXPECT_TRUE(about.isNull());
  // Once the old window is deleted, instance() builds a new one, and it must carry the same text.
  QPointer<AboutWindow> again = AboutWindow::instance();
  EXPECT_EQ(again->AboutText->text().split(QLatin1Char('\n')), lines);
  closeAndWait(again);
}

// Centred on the screen that holds the parent, wherever the parent itself stands.
TEST(AboutWindowTest, CentredOnTheScreenNotOnItsParent) {
  QWidget parent;
  // At 10,10 with size 200x150 the parent's centre is near (110, 85), far from the centre of any
  // ordinary screen, so the two checks below can tell the two placements apart.
  parent.setGeometry(10, 10, 200, 150);
  parent.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent, kWait));
  QPointer<AboutWindow> about = AboutWindow::instance(&parent);
  about->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(about, kWait));
  const QRect screen = parent.screen()->geometry();
  // A few pixels of window frame aside.
  EXPECT_LE((about->geometry().center() - screen.center()).manhattanLength(), 8)
      << screen.width() << "x" << screen.height();
  // More than 100 pixels away rules out centring on the parent.
  EXPECT_GT((about->geometry().center() - parent.geometry().center()).manhattanLength(), 100);
  closeAndWait(about);
}

// ---- pinout ----

TEST(PinoutWindowTest, CanvasKeepsTenPixelMarginsAtEverySize) {
  QPointer<PinoutWindow> pinout = new PinoutWindow();
  EXPECT_EQ(pinout->size(), QSize(600, 400));
  // Resizes are capped at 32000x32000 and cannot go below 64x64.
  EXPECT_EQ(pinout->minimumSize(), QSize(64, 64));
  EXPECT_EQ(pinout->maximumSize(), QSize(32000, 32000));
  EXPECT_TRUE(pinout->pinoutImage.isNull());
  // Fitting waits until the window shows.
  EXPECT_EQ(pinout->canvasPinout->geometry(), QRect(0, 0, 600, 407));
  pinout->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(pinout, kWait));
  EXPECT_EQ(pinout->canvasPinout->geometry(), QRect(10, 10, 580, 380));
  const QSize sizes[] = {{64, 64}, {1000, 700}, {300, 900}};
  for (const QSize& size : sizes) {
    pinout->resize(size);
    EXPECT_TRUE(QTest::qWaitFor([&] { return pinout->size() == size; }, kWait));
    // At each size the canvas is the window less 20 pixels, for example 1000x700 gives 980x680 at
    // 10,10.
    EXPECT_EQ(pinout->canvasPinout->geometry(), QRect(QPoint(10, 10), size - QSize(20, 20)));
  }
  pinout->resize(10, 10);
  // The 64x64 minimum wins over 10x10, so the canvas is 64 - 20 = 44 on each side.
  EXPECT_EQ(pinout->canvasPinout->size(), QSize(44, 44));
  closeAndWait(pinout);
  EXPECT_TRUE(pinout.isNull());
}

TEST(PinoutWindowTest, DrawsItsPictureStretchedOrStaysWhite) {
  auto* pinout = new PinoutWindow();
  pinout->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(pinout, kWait));
  // A pinout window with no image draws nothing but white.
  EXPECT_TRUE(allWhite(pinout->grab().toImage()));
  pinout->pinoutImage = twoColourPicture();
  const QImage drawn = pinout->grab().toImage();
  // Red near the top-left and bottom-left canvas corners and blue at the bottom-right show the
  // picture is stretched; the points at x 5 and 595 are in the white margins.
  EXPECT_EQ(drawn.pixel(11, 11) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(drawn.pixel(11, 388) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(drawn.pixel(588, 388) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(drawn.pixel(5, 200) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(drawn.pixel(595, 200) & 0xFFFFFF, 0xFFFFFFu);
  closeAndWait(pinout);
}

// ---- Replay Logic Capture ----

struct ControlRow {
  const char* name;
  const char* className;
  const char* parent;
  QRect rect;  // window coordinates
  const char* text;
};

class LogicPlaybackWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = LogicPlaybackWindow::instance();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, kWait));
  }
  void TearDown() override {
    // Clears any file chooser a test injected so later tests don't use its lambda and captured
    // locals.
    LogicPlaybackWindow::setFileChooser(nullptr);
    // A test may already have closed the window, which nulls the QPointer.
    if (window) closeAndWait(window);
  }

  QPointer<LogicPlaybackWindow> window;
};

TEST_F(LogicPlaybackWindowTest, FormHasEveryControlWithItsPlaceAndText) {
  EXPECT_EQ(window->size(), QSize(500, 478));
  EXPECT_EQ(window->minimumSize(), window->maximumSize());
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Logic Capture Playback"));
  EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  const ControlRow rows[] = {
      {"lblCaptureFile", "QLabel", "LogicPlaybackWindow", {20, 20, 125, 20}, "Capture FIle:"},
      {"txtCaptureFile", "QLineEdit", "LogicPlaybackWindow", {20, 40, 365, 22}, ""},
      {"btnCaptureFileBrowse", "QPushButton", "LogicPlaybackWindow", {395, 40, 85, 22}, "Browse..."},
      {"lblCaptureProtocol", "QLabel", "LogicPlaybackWindow", {20, 70, 125, 20}, "Protocol:"},
      {"cboPlaybackProtocol", "QComboBox", "LogicPlaybackWindow", {175, 70, 210, 22}, "SPI"},
      {"gpbSPISettings", "QGroupBox", "LogicPlaybackWindow", {20, 100, 460, 155}, "SPI Settings"},
      {"lblSPIClkFreq", "QLabel", "gpbSPISettings", {40, 117, 107, 20}, "Clock Frequency:"},
      {"txtSPIClkFreq", "QLineEdit", "gpbSPISettings", {175, 116, 210, 22}, ""},
      {"lblSPIClkFreqUnits", "QLabel", "gpbSPISettings", {392, 116, 52, 20}, "kHz"},
      {"lblSPIMode", "QLabel", "gpbSPISettings", {40, 147, 106, 20}, "SPI Mode:"},
      {"cboSPIMode", "QComboBox", "gpbSPISettings", {175, 146, 210, 22}, ""},
      {"gpbI2CSettings", "QGroupBox", "LogicPlaybackWindow", {20, 100, 460, 155}, "I2C Settings"},
      {"lblI2CClkFreq", "QLabel", "gpbI2CSettings", {40, 137, 107, 20}, "Clock Frequency:"},
      {"txtI2CClkFreq", "QLineEdit", "gpbI2CSettings", {175, 136, 210, 22}, "400"},
      {"lblI2CClkFreqUnits", "QLabel", "gpbI2CSettings", {392, 136, 52, 20}, "kHz"},
      {"lblI2CInternalPullUps", "QLabel", "gpbI2CSettings", {40, 167, 106, 20}, "Internal PullUps:"},
      {"cboI2CInternalPullUps", "QComboBox", "gpbI2CSettings", {175, 166, 210, 22}, "ENABLED"},
      {"gpbUartSettings", "QGroupBox", "LogicPlaybackWindow", {20, 100, 460, 155}, "UART Settings"},
      {"lblUartBaudRate", "QLabel", "gpbUartSettings", {40, 120, 85, 20}, "Baudrate:"},
      {"txtUartBaudRate", "QLineEdit", "gpbUartSettings", {175, 119, 210, 22}, "9600"},
      {"lblUartDataBits", "QLabel", "gpbUartSettings", {40, 150, 85, 20}, "Data Bits:"},
      {"cboUARTDataBits", "QComboBox", "gpbUartSettings", {175, 149, 210, 22}, "8"},
      {"lblUartParity", "QLabel", "gpbUartSettings", {40, 180, 85, 20}, "Parity:"},
      {"cboUARTParity", "QComboBox", "gpbUartSettings", {175, 179, 210, 22}, "NONE"},
      {"lblUartStopBits", "QLabel", "gpbUartSettings", {40, 210, 85, 20}, "Stop Bits:"},
      {"cboUARTStopBits", "QComboBox", "gpbUartSettings", {175, 209, 210, 22}, "1"},
      {"gpbPlaybackLog", "QGroupBox", "LogicPlaybackWindow", {20, 275, 460, 160}, "Log"},
      {"lstPlaybackLog", "QListWidget", "gpbPlaybackLog", {27, 300, 440, 126}, ""},
      {"btnClearLog", "QPushButton", "LogicPlaybackWindow", {20, 447, 80, 22}, "Clear Log"},
      {"btnBeginStop", "QPushButton", "LogicPlaybackWindow", {373, 447, 107, 22}, "Begin Playback"},
  };
  for (const ControlRow& row : rows) {
    SCOPED_TRACE(row.name);
    // ASSERT ends the test on a missing control, since the checks below dereference it.
    QWidget* control = child<QWidget>(window, row.name);
    ASSERT_NE(control, nullptr);
    EXPECT_STREQ(control->metaObject()->className(), row.className);
    EXPECT_EQ(control->parentWidget()->objectName(), QString::fromLatin1(row.parent));
    EXPECT_EQ(inWindow(control), row.rect);
    // Each cast matches one control type only, so text comes from the right property; a list
    // widget leaves it empty, which matches its "" row.
    QString text;
    if (auto* label = qobject_cast<QLabel*>(control)) text = label->text();
    if (auto* edit = qobject_cast<QLineEdit*>(control)) text = edit->text();
    if (auto* button = qobject_cast<QPushButton*>(control)) {
      text = button->text();
      // None of the buttons may be default or auto-default, and all start enabled.
      EXPECT_FALSE(button->isDefault());
      EXPECT_FALSE(button->autoDefault());
      EXPECT_TRUE(button->isEnabled());
    }
    if (auto* box = qobject_cast<QComboBox*>(control)) {
      text = box->currentText();
      EXPECT_TRUE(box->isEditable());
      // Combo boxes must accept typed text without adding it as a new item.
      EXPECT_EQ(box->insertPolicy(), QComboBox::NoInsert);
    }
    if (auto* group = qobject_cast<QGroupBox*>(control)) text = group->title();
    EXPECT_EQ(text, QString::fromLatin1(row.text));
  }
  // Labels are Calibri 14 unless they carry units.
  EXPECT_EQ(window->lblCaptureFile->font().family(), QStringLiteral("Calibri"));
  EXPECT_EQ(window->lblCaptureFile->font().pixelSize(), 14);
  // Only the unit labels use a different family; this one checks the SPI unit label.
  EXPECT_NE(window->lblSPIClkFreqUnits->font().family(), QStringLiteral("Calibri"));
}

TEST_F(LogicPlaybackWindowTest, ListsAndDefaults) {
  // Reads every item's text in order, so both the entries and their order are compared.
  const auto rows = [](QComboBox* box) {
    QStringList list;
    for (int i = 0; i < box->count(); ++i) list << box->itemText(i);
    return list;
  };
  EXPECT_EQ(rows(window->cboPlaybackProtocol), (QStringList{"SPI", "I2C", "UART"}));
  EXPECT_EQ(rows(window->cboI2CInternalPullUps), (QStringList{"ENABLED", "DISABLED"}));
  EXPECT_EQ(rows(window->cboUARTDataBits), (QStringList{"5", "6", "7", "8"}));
  // Index 3 is "8", the default number of data bits.
  EXPECT_EQ(window->cboUARTDataBits->currentIndex(), 3);
  EXPECT_EQ(rows(window->cboUARTParity), (QStringList{"NONE", "ODD", "EVEN"}));
  EXPECT_EQ(rows(window->cboUARTStopBits), (QStringList{"1", "2"}));
  EXPECT_EQ(window->cboSPIMode->count(), 0);
  // The SPI mode box starts empty and, unlike the protocol box, has no completer.
  EXPECT_EQ(window->cboSPIMode->completer(), nullptr);
  EXPECT_NE(window->cboPlaybackProtocol->completer(), nullptr);
  EXPECT_EQ(window->lstPlaybackLog->count(), 0);
  EXPECT_EQ(window->lstPlaybackLog->selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_EQ(window->lstPlaybackLog->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  // Only the SPI group shows at first.
  EXPECT_TRUE(window->gpbSPISettings->isVisible());
  EXPECT_FALSE(window->gpbI2CSettings->isVisible());
  // The three settings groups share one rectangle, so only one may be visible at a time.
  EXPECT_FALSE(window->gpbUartSettings->isVisible());
}

TEST_F(LogicPlaybackWindowTest, ProtocolTextPicksTheGroupAndKeepsHiddenValues) {
  // Joins the names of all visible groups, so two shown at once gives "a,b" and fails the
  // comparison.
  const auto visibleGroup = [&]() -> QString {
    QStringList shown;
    for (QGroupBox* g : {window->gpbSPISettings, window->gpbI2CSettings, window->gpbUartSettings})
      if (g->isVisible()) shown << g->objectName();
    return shown.join(QLatin1Char(','));
  };
  // A value set in the SPI group before the switches must still be there once the group has been
  // hidden and shown again.
  window->txtSPIClkFreq->setText(QStringLiteral("1000"));
  const struct {
    std::function<void()> act;
    const char* group;
  } steps[] = {
      {[&] { window->cboPlaybackProtocol->setCurrentIndex(2); }, "gpbUartSettings"},
      {[&] { window->cboPlaybackProtocol->setCurrentIndex(0); }, "gpbSPISettings"},
      // Typed text counts, in any letter case; other text leaves the last group.
      {[&] {
         // Selecting all first makes the typed text replace the current entry rather than add to
         // it.
         window->cboPlaybackProtocol->lineEdit()->selectAll();
         QTest::keyClicks(window->cboPlaybackProtocol->lineEdit(), QStringLiteral("i2c"));
       },
       "gpbI2CSettings"},
      {[&] {
         window->cboPlaybackProtocol->lineEdit()->selectAll();
         QTest::keyClicks(window->cboPlaybackProtocol->lineEdit(), QStringLiteral("CAN"));
       },
       "gpbI2CSettings"},
      {[&] {
         window->cboPlaybackProtocol->lineEdit()->selectAll();
         QTest::keyClicks(window->cboPlaybackProtocol->lineEdit(), QStringLiteral("uart"));
       },
       "gpbUartSettings"},
      {[&] { window->cboPlaybackProtocol->setEditText(QStringLiteral("Spi")); }, "gpbSPISettings"},
  };
  for (const auto& step : steps) {
    // The steps run in order; the "CAN" step only passes because the step before left I2C showing.
    step.act();
    EXPECT_EQ(visibleGroup(), QString::fromLatin1(step.group));
  }
  // Switching groups hides their fields but resets none of the values.
  EXPECT_EQ(window->txtSPIClkFreq->text(), QStringLiteral("1000"));
  EXPECT_EQ(window->txtUartBaudRate->text(), QStringLiteral("9600"));
  EXPECT_EQ(window->cboUARTParity->currentText(), QStringLiteral("NONE"));
  // Return in the protocol field adds no row.
  QTest::keyClick(window->cboPlaybackProtocol->lineEdit(), Qt::Key_Return);
  // Three items remain, so Return did not add the typed "Spi" as a new entry.
  EXPECT_EQ(window->cboPlaybackProtocol->count(), 3);
}

TEST_F(LogicPlaybackWindowTest, BrowsePutsTheChosenPathAndCancelKeepsTheOld) {
  QString caption, folder, filter;
  QString answer = QStringLiteral("/home/user/captures/bus.csv");
  // Injected chooser: records what the window asks for and returns `answer` in place of a real
  // file dialog.
  LogicPlaybackWindow::setFileChooser([&](QWidget*, const QString& c, const QString& f, const QString& t) {
    caption = c;
    folder = f;
    filter = t;
    return answer;
  });
  QTest::mouseClick(window->btnCaptureFileBrowse, Qt::LeftButton);
  EXPECT_EQ(window->txtCaptureFile->text(), answer);
  EXPECT_EQ(caption, QStringLiteral("Select Exported Capture File..."));
  EXPECT_EQ(filter, QStringLiteral("CSV File (*.csv)"));
  EXPECT_EQ(folder, LogicPlaybackWindow::desktopFolder());
  // The suggested starting folder must exist on this machine.
  EXPECT_TRUE(QDir(folder).exists());
  // An empty answer stands for a cancelled dialog, which must leave the field as it was.
  answer.clear();
  QTest::mouseClick(window->btnCaptureFileBrowse, Qt::LeftButton);
  EXPECT_EQ(window->txtCaptureFile->text(), QStringLiteral("/home/user/captures/bus.csv"));
}

TEST_F(LogicPlaybackWindowTest, ButtonsWithoutEffectAndTabLeavesComboBoxes) {
  window->lstPlaybackLog->addItem(QStringLiteral("row"));
  QTest::mouseClick(window->btnClearLog, Qt::LeftButton);
  // Clear Log empties the list.
  EXPECT_EQ(window->lstPlaybackLog->count(), 0);
  QTest::mouseClick(window->btnBeginStop, Qt::LeftButton);
  // Begin Playback changes neither its own text nor the visible group.
  EXPECT_EQ(window->btnBeginStop->text(), QStringLiteral("Begin Playback"));
  EXPECT_TRUE(window->gpbSPISettings->isVisible());

  // No combo box keeps the keyboard: Tab moves on from each one.
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window, kWait));
  // Switching to UART shows its combo boxes; hidden widgets cannot take focus.
  window->cboPlaybackProtocol->setCurrentIndex(2);
  for (QComboBox* box : {window->cboPlaybackProtocol, window->cboUARTDataBits, window->cboUARTParity,
                         window->cboUARTStopBits}) {
    box->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->hasFocus(); }, kWait));
    // Tab goes to whichever widget Qt reports as focused, not directly to the box.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !box->hasFocus(); }, kWait)) << box->objectName().toStdString();
  }
}

TEST_F(LogicPlaybackWindowTest, OneWindowThatKeepsEntriesUntilClosed) {
  window->txtCaptureFile->setText(QStringLiteral("typed.csv"));
  EXPECT_EQ(LogicPlaybackWindow::instance(), window.data());
  EXPECT_EQ(window->txtCaptureFile->text(), QStringLiteral("typed.csv"));
  closeAndWait(window);
  ASSERT_TRUE(window.isNull());
  // Reassigning the guard lets TearDown close the new window.
  window = LogicPlaybackWindow::instance();
  // The new window shows the form defaults again: an empty file field and 400 for the I2C clock.
  EXPECT_TRUE(window->txtCaptureFile->text().isEmpty());
  EXPECT_EQ(window->txtI2CClkFreq->text(), QStringLiteral("400"));
}

}  // namespace
