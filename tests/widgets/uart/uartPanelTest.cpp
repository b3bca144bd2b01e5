// The UART tab without an adapter: the baud field, the traffic view as text arrives, its keys and
// the traffic file.
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QDropEvent>
#include <QTextCursor>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "support/EventWait.h"
#include "support/FileSizeLimit.h"
#include "support/fileBytes.h"
#include "support/RecordingServices.h"
#include "support/ScopedTempFolder.h"
#include "ui/common/enhanceTextField.h"
#include "ui/main/MainWindow.h"
#include "ui/panels/logTextView.h"
#include "ui/panels/uartTraffic.h"

namespace {

// Each test gets a fresh recorder of messages and save dialogs, a new main window and its own
// temporary folder. The services are declared before the window, so they are built first and
// destroyed last.
class uartPanelTest : public ::testing::Test {
 protected:
  RecordingServices services;
  std::unique_ptr<MainWindow> window = std::make_unique<MainWindow>();
  QTemporaryDir dir;
};

// One case of applying the baud field: the text typed, and the text the field must show once it is
// applied.
struct BaudApply {
  const char* typed;
  const char* shown;
};

// Names each case in the test output by its typed text, with the quotes kept so that the blank and
// padded cases can be told apart.
void PrintTo(const BaudApply& c, std::ostream* os) { *os << '"' << c.typed << '"'; }

class uartBaudApplyTest : public uartPanelTest, public ::testing::WithParamInterface<BaudApply> {};

// A value that cannot be used is changed in the field rather than reported, so no message may
// appear. The field keeps the base the text was typed in.
TEST_P(uartBaudApplyTest, ClampsIntoTheRateRangeWithoutCuttingDigits) {
  window->txtUartBaudRate->setText(QString::fromUtf8(GetParam().typed));
  window->txtUartBaudRate_ApplyValue();
  EXPECT_EQ(window->txtUartBaudRate->text(), QString::fromUtf8(GetParam().shown));
  EXPECT_TRUE(services.messages.isEmpty());
}

// Below 300 is raised to 300 and above 1000000 is lowered to 1000000. Spaces are trimmed, and text
// that is not a number leaves the field empty. Hex and binary keep their prefix, and 0x5 is raised
// to 300, shown as 0x012C.
INSTANTIATE_TEST_SUITE_P(Texts, uartBaudApplyTest,
                         ::testing::Values(BaudApply{"250", "300"}, BaudApply{"2000000", "1000000"},
                                           BaudApply{" 9600 ", "9600"}, BaudApply{"abc", ""}, BaudApply{"", ""},
                                           BaudApply{"0x1C200", "0x01C200"}, BaudApply{"0x5", "0x012C"},
                                           BaudApply{"0b1", "0b0000000100101100"}));

struct BaudReport {
  qint64 value;
  const char* field;  // nullptr: the message, and the field as it was
};

void PrintTo(const BaudReport& c, std::ostream* os) { *os << c.value; }

class uartBaudReportTest : public uartPanelTest, public ::testing::WithParamInterface<BaudReport> {};

// The field starts at 4800, so a refused report can be seen to leave it untouched.
TEST_P(uartBaudReportTest, ShowsTheReportedRateOrSaysItIsOutOfRange) {
  window->txtUartBaudRate->setText(QStringLiteral("4800"));
  window->updateUARTPanel(QStringLiteral("baud"), GetParam().value, QString());
  if (GetParam().field) {
    EXPECT_EQ(window->txtUartBaudRate->text(), QString::fromUtf8(GetParam().field));
    EXPECT_TRUE(services.messages.isEmpty());
  } else {
    EXPECT_EQ(window->txtUartBaudRate->text(), "4800");
    EXPECT_EQ(services.messages, QStringList{"Error getting UART Baudrate"});
  }
}

// 299 and 1000001 lie one past each end of the accepted range; zero and a negative rate are
// refused as well.
INSTANTIATE_TEST_SUITE_P(Values, uartBaudReportTest,
                         ::testing::Values(BaudReport{300, "300"}, BaudReport{1000000, "1000000"},
                                           BaudReport{115200, "115200"}, BaudReport{299, nullptr},
                                           BaudReport{1000001, nullptr}, BaudReport{0, nullptr},
                                           BaudReport{-9600, nullptr}));

// Near misses such as RXDATAX and an empty key must reach neither the view, the baud field nor the
// data bits box. An index of -1 is the box's state with no entry chosen.
TEST_F(uartPanelTest, OtherKeysChangeNothing) {
  for (const char* key : {"DATABITS", "PARITY", "STOPBITS", "RXDATAX", ""}) {
    window->updateUARTPanel(QString::fromUtf8(key), 7, QStringLiteral("text"));
  }
  EXPECT_EQ(window->txtUartTraffic->toPlainText(), QString());
  EXPECT_EQ(window->txtUartBaudRate->text(), QString());
  EXPECT_EQ(window->cboUARTDataBits->currentIndex(), -1);
  EXPECT_TRUE(services.messages.isEmpty());
}

// The text carries a literal backslash and letter, not control characters. In this trace "\n\r"
// counts as one line end, "\r\n" as two, and the key is matched in either case. Received text must
// not be undoable.
TEST_F(uartPanelTest, ReceivedTextIsAppendedWithItsBackslashLineEnds) {
  window->updateUARTPanel(QStringLiteral("RXDATA"), 1, QStringLiteral(R"(abc\n\rdef)"));
  window->updateUARTPanel(QStringLiteral("rxdata"), 1, QStringLiteral(R"(x\r\ny)"));
  EXPECT_EQ(window->txtUartTraffic->toPlainText(), "abc\ndefx\n\ny");
  EXPECT_FALSE(window->txtUartTraffic->document()->isUndoAvailable());
}

// A batch ending in a lone backslash is held until the next batch says what it was. The final "\n"
// is also held, because more may follow, and it shows once the wait runs events.
TEST_F(uartPanelTest, ALineEndCutBetweenBatchesIsStillALineEnd) {
  window->updateUARTPanel(QStringLiteral("RXDATA"), 1, QStringLiteral(R"(abc\)"));
  window->updateUARTPanel(QStringLiteral("RXDATA"), 1, QStringLiteral(R"(ndef\n)"));
  EXPECT_EQ(window->txtUartTraffic->toPlainText(), "abc\ndef");
  // The last line end could still be the start of a longer sequence; alone, it shows shortly.
  EXPECT_TRUE(waitWhileRunningEvents([&] { return window->txtUartTraffic->toPlainText() == "abc\ndef\n"; }, 5000));
}

// Save between the two halves: the file holds what the view shows, and the view still joins them
// into one line end.
TEST_F(uartPanelTest, ASaveBetweenTheHalvesOfALineEndLeavesItOne) {
  // The first save runs while "\n" is still held, so it writes only "abc". When "\r" arrives, the
  // two form one line end rather than two.
  const QString path = dir.filePath(QStringLiteral("UartLog.txt"));
  window->updateUARTPanel(QStringLiteral("RXDATA"), 1, QStringLiteral(R"(abc\n)"));
  services.saveAnswers.push_back(path);
  window->btnUARTSaveLog_Action();
  EXPECT_EQ(fileBytes(path), "abc");
  window->updateUARTPanel(QStringLiteral("RXDATA"), 1, QStringLiteral(R"(\rdef)"));
  EXPECT_EQ(window->txtUartTraffic->toPlainText(), "abc\ndef");
  services.saveAnswers.push_back(path);
  window->btnUARTSaveLog_Action();
  EXPECT_EQ(fileBytes(path), "abc\ndef");
}

// With no adapter connected, Send leaves the typed text in place and adds nothing to the traffic
// view.
TEST_F(uartPanelTest, SendWithoutAnAdapterQueuesEchoesAndEmptiesNothing) {
  window->txtUartTransmit->setText(QStringLiteral("hello"));
  window->btnUARTSend_Action();
  EXPECT_EQ(window->txtUartTransmit->text(), "hello");
  EXPECT_EQ(window->txtUartTraffic->toPlainText(), QString());
}

// The group box is enabled so that the view can take focus and key events. The handler returns
// true for a letter, swallowing it, and false for Tab (character 9), so focus can move on.
TEST_F(uartPanelTest, TrafficViewTakesNoTypingButLetsTabMoveOn) {
  window->gpbUartBridge->setEnabled(true);
  window->updateUARTPanel(QStringLiteral("RXDATA"), 1, QStringLiteral("seen"));
  window->txtUartTraffic->setFocus();
  QTest::keyClicks(window->txtUartTraffic, QStringLiteral("typed"));
  QTest::keyClick(window->txtUartTraffic, Qt::Key_Backspace);
  QTest::keyClick(window->txtUartTraffic, Qt::Key_Return);
  EXPECT_EQ(window->txtUartTraffic->toPlainText(), "seen");
  EXPECT_TRUE(window->txtUartTraffic_KeyDown(QStringLiteral("a")));
  EXPECT_FALSE(window->txtUartTraffic_KeyDown(QString(QChar(9))));
}

// Ways past the key filter that would edit the view: chords that skip it, and the view's own
// cut and paste (its context menu's actions).
struct TrafficEdit {
  const char* name;
  std::function<void(QPlainTextEdit&)> edit;
};

void PrintTo(const TrafficEdit& c, std::ostream* os) { *os << c.name; }

class uartTrafficEditTest : public uartPanelTest, public ::testing::WithParamInterface<TrafficEdit> {};

// The received text holds a real newline. The clipboard is filled so that any paste would show,
// and everything is selected so that any cut or delete would remove text. Events are then run so
// that any queued change lands before the check.
TEST_P(uartTrafficEditTest, LeavesTheViewAsReceivedAndStillCopies) {
  window->gpbUartBridge->setEnabled(true);
  window->updateUARTPanel(QStringLiteral("RXDATA"), 1, QStringLiteral(R"(first
second)"));
  QPlainTextEdit& view = *window->txtUartTraffic;
  view.setFocus();
  QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
  view.selectAll();
  GetParam().edit(view);
  QCoreApplication::processEvents();
  EXPECT_EQ(view.toPlainText(), "first\nsecond");

  QGuiApplication::clipboard()->clear();
  view.selectAll();
  // Copying must still work, with Ctrl+C, after the edit attempt.
  QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "first\nsecond");

  // What is shown is what a save writes.
  services.saveAnswers.push_back(dir.filePath(QStringLiteral("UartLog.txt")));
  window->btnUARTSaveLog_Action();
  EXPECT_EQ(fileBytes(dir.filePath(QStringLiteral("UartLog.txt"))), "first\nsecond");
}

// Each case tries one route past the key filter; the view must end exactly as received.
INSTANTIATE_TEST_SUITE_P(
    Ways, uartTrafficEditTest,
    ::testing::Values(
        TrafficEdit{"CtrlX", [](QPlainTextEdit& v) { QTest::keyClick(&v, Qt::Key_X, Qt::ControlModifier); }},
        TrafficEdit{"CtrlV", [](QPlainTextEdit& v) { QTest::keyClick(&v, Qt::Key_V, Qt::ControlModifier); }},
        TrafficEdit{"CtrlBackspace",
                    [](QPlainTextEdit& v) {
                      // Moving the cursor drops the selection, so Ctrl+Backspace would remove the
                      // word before the end.
                      v.moveCursor(QTextCursor::End);
                      QTest::keyClick(&v, Qt::Key_Backspace, Qt::ControlModifier);
                    }},
        TrafficEdit{"CtrlDelete",
                    [](QPlainTextEdit& v) {
                      // From the start, Ctrl+Delete would remove the first word.
                      v.moveCursor(QTextCursor::Start);
                      QTest::keyClick(&v, Qt::Key_Delete, Qt::ControlModifier);
                    }},
        TrafficEdit{"ShiftInsert", [](QPlainTextEdit& v) { QTest::keyClick(&v, Qt::Key_Insert, Qt::ShiftModifier); }},
        TrafficEdit{"MenuCut", [](QPlainTextEdit& v) { v.cut(); }},
        TrafficEdit{"MenuPaste", [](QPlainTextEdit& v) { v.paste(); }},
        TrafficEdit{"Dropped",
                    [](QPlainTextEdit& v) {
                      // Enter, move and drop are sent in that order to the viewport, as a real
                      // drag delivers them. The mime data lives on the stack, past all three
                      // events.
                      QMimeData data;
                      data.setText(QStringLiteral("dropped"));
                      const QPointF at(5, 5);
                      QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                      QCoreApplication::sendEvent(v.viewport(), &enter);
                      QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                      QCoreApplication::sendEvent(v.viewport(), &move);
                      QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                      QCoreApplication::sendEvent(v.viewport(), &drop);
                    }}));

TEST_F(uartPanelTest, SavedFileHoldsTheTrafficExactly) {
  // Echo-like and received text, a CR LF delivered as such and a no-break space, which the view
  // would show differently; the file holds what was appended.
  window->updateUARTPanel(QStringLiteral("RXDATA"), 1, QStringLiteral(R"(hello\n)"));
  // Literal backslash sequences, which the view turns into line ends.
  window->updateUARTPanel(QStringLiteral("RXDATA"), 1, QStringLiteral(R"(abc\n\rdef\nx\r\ny)"));
  // A real CR LF, not backslash text.
  window->updateUARTPanel(QStringLiteral("RXDATA"), 1, QStringLiteral("and a CR LF as delivered\r\n"));
  // U+00A0, the no-break space, placed at the start of a batch.
  window->updateUARTPanel(QStringLiteral("RXDATA"), 1, QString(QChar(0xA0)) + QStringLiteral("nbsp kept"));
  const QByteArray expected = fileBytes(QStringLiteral(ORVANTA_TEST_SOURCE_DIR "/widgets/uart/UartLog.expected.txt"));
  // Both a .txt and a .csv name must produce the same bytes, matched against a file kept beside
  // the test source.
  for (const QString name : {"UartLog.txt", "UartLog.csv"}) {
    services.saveAnswers.push_back(dir.filePath(name));
    window->btnUARTSaveLog_Action();
    EXPECT_EQ(fileBytes(dir.filePath(name)), expected) << name.toStdString();
  }
  // One dialog per save; the first is checked for its title and suggested name.
  ASSERT_EQ(services.saveDialogs.size(), 2);
  EXPECT_EQ(services.saveDialogs.at(0).title, "Save UART Transaction Log As...");
  EXPECT_EQ(services.saveDialogs.at(0).suggestedName, "UartLog");
  EXPECT_TRUE(services.messages.isEmpty());
}

TEST_F(uartPanelTest, ClearThenSaveWritesAnEmptyFileAndAFailedSaveKeepsTheOldOne) {
  window->updateUARTPanel(QStringLiteral("RXDATA"), 1, QStringLiteral("some traffic that is long enough"));
  const QString path = dir.filePath(QStringLiteral("UartLog.txt"));
  {
    // An existing file with known content, to show that a failed save leaves it intact.
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old\n");
  }
  services.saveAnswers.push_back(path);
  {
    // The 32-character traffic cannot fit under a limit of 8 bytes. The limit is lifted when the
    // scope ends, before the later save.
    FileSizeLimit limit(8);
    window->btnUARTSaveLog_Action();
  }
  ASSERT_EQ(services.messages.size(), 1);
  // The message names both the file and the system's reason.
  EXPECT_TRUE(services.messages.at(0).contains(path));
  EXPECT_TRUE(services.messages.at(0).contains("File too large")) << services.messages.at(0).toStdString();
  EXPECT_EQ(fileBytes(path), "old\n");

  // Clear empties the view, and a save afterwards writes an empty file. Text received after Clear
  // is shown on its own.
  window->btnUARTClearLog_Action();
  EXPECT_EQ(window->txtUartTraffic->toPlainText(), QString());
  services.saveAnswers.push_back(path);
  window->btnUARTSaveLog_Action();
  EXPECT_EQ(fileBytes(path), QByteArray());
  window->updateUARTPanel(QStringLiteral("RXDATA"), 1, QStringLiteral("after"));
  EXPECT_EQ(window->txtUartTraffic->toPlainText(), "after");
}

// A stream without line ends is one line that never ends: the view breaks it into lines it can
// lay out at the cost of what is added, still holds only the newest characters, and Save writes
// them all as received.
TEST_F(uartPanelTest, ALineWithoutEndIsShownByItsNewestCharactersInLinesOfBoundedWidth) {
  QString all;
  // This stops once twice kShownCharacters have been sent, so the oldest text must already have
  // been dropped from the view.
  for (int i = 0; all.size() < 2 * uartTraffic::kShownCharacters; ++i) {
    // Pieces that do not fall on the line width, and a character of two code units at every
    // possible place of a break.
    QString piece(300007, QChar(u'a' + i % 26));
    // Pairs sit every 1009 units, starting at an offset of 0 to 6 that changes with each piece, so
    // breaks fall at many places within a pair.
    for (qsizetype at = i % 7; at + 1 < piece.size(); at += 1009) {
      piece[at] = QChar::highSurrogate(0x1F600);
      piece[at + 1] = QChar::lowSurrogate(0x1F600);
    }
    all += piece;
    window->updateUARTPanel(QStringLiteral("RXDATA"), 1, piece);
  }
  const QTextDocument& view = *window->txtUartTraffic->document();
  qsizetype longest = 0;
  // No line may start with the second half of a pair, which would mean the pair was split across
  // two lines.
  for (QTextBlock line = view.firstBlock(); line.isValid(); line = line.next()) {
    longest = std::max<qsizetype>(longest, line.text().size());
    ASSERT_FALSE(line.text().startsWith(QChar::lowSurrogate(0x1F600))) << "a character was cut in two";
  }
  // The extra unit lets a line run one past the width so that a pair is kept whole.
  EXPECT_LE(longest, uartTraffic::kShownLineWidth + 1);
  // Whole lines are cut from the start.
  const QString shown = window->txtUartTraffic->toPlainText();
  // Cutting whole lines from the start can lose at most one line below the target, and the slack
  // bounds how far above it the view may grow.
  EXPECT_GE(shown.size(), uartTraffic::kShownCharacters - uartTraffic::kShownLineWidth - 1);
  EXPECT_LE(shown.size(), uartTraffic::kShownCharacters + uartTraffic::kShownCharacters / logTextView::kSlack);
  // The line ends the view added are removed; what is left must be the end of everything sent.
  EXPECT_TRUE(all.endsWith(QString(shown).remove(uartTraffic::kLineEnd))) << "the view does not end with the newest text";
  services.saveAnswers.push_back(dir.filePath(QStringLiteral("UartLog.txt")));
  window->btnUARTSaveLog_Action();
  // The save holds every character sent, in UTF-8, not just those still shown.
  EXPECT_TRUE(fileBytes(dir.filePath(QStringLiteral("UartLog.txt"))) == all.toUtf8());
}

// The session's file cannot take the traffic: once it is full, or when no folder can hold it. That
// is said once, with the system's reason; the view goes on, a save holds what was kept before,
// and Clear starts a new session that is kept again. A cache folder that cannot be made leaves the
// session in the temp folder, without a word.
struct SessionFailure {
  const char* name;
  bool cacheUsable;  // else the user's cache folder lies below a file
  bool tempExists;
  bool fillsUp;            // a file size limit of 16 bytes
  const char* saidFolder;  // the folder the message names (below the test's folder), nullptr: no message
  const char* reason;      // part of the message
  const char* keptBeforeClear;
};

void PrintTo(const SessionFailure& c, std::ostream* os) { *os << c.name; }

class uartSessionFailureTest : public uartPanelTest, public ::testing::WithParamInterface<SessionFailure> {};

// The cache and temp folders are made. A plain file named "file" means that "file/cache" can never
// be created.
TEST_P(uartSessionFailureTest, IsSaidOnceAndTheViewGoesOn) {
  const SessionFailure& c = GetParam();
  ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("cache"))));
  ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("temp"))));
  QFile notAFolder(dir.filePath(QStringLiteral("file")));
  ASSERT_TRUE(notAFolder.open(QIODevice::WriteOnly));
  const QString cache = dir.filePath(c.cacheUsable ? QStringLiteral("cache") : QStringLiteral("file/cache"));
  const QString temp = dir.filePath(c.tempExists ? QStringLiteral("temp") : QStringLiteral("missing"));
  {
    const ScopedCacheFolder cacheFolder(cache);
    const ScopedTempFolder tempFolder(temp);
    std::optional<FileSizeLimit> full;
    // 16 bytes take the first batch of 10, but 20 would not fit.
    if (c.fillsUp) full.emplace(16);
    for (const char* text : {"0123456789", "abcdefghij", "more"}) {
      window->updateUARTPanel(QStringLiteral("RXDATA"), 1, QString::fromLatin1(text));
    }
    if (c.saidFolder == nullptr) {
      // With no message, the session's file must be open in the temp folder.
      EXPECT_EQ(ScopedFolderVariable::openFiles(temp), 1) << "the session is not kept in the temp folder";
    }
  }
  if (c.saidFolder == nullptr) {
    EXPECT_TRUE(services.messages.isEmpty()) << services.messages.join('\n').toStdString();
  } else {
    ASSERT_EQ(services.messages.size(), 1) << services.messages.join('\n').toStdString();
    EXPECT_TRUE(services.messages.at(0).contains(dir.filePath(QString::fromLatin1(c.saidFolder))))
        << services.messages.at(0).toStdString();
    EXPECT_TRUE(services.messages.at(0).contains(QString::fromLatin1(c.reason))) << services.messages.at(0).toStdString();
  }
  // Whatever happened to the file, the view shows all three batches.
  EXPECT_EQ(window->txtUartTraffic->toPlainText(), "0123456789abcdefghijmore");
  const QString path = dir.filePath(QStringLiteral("UartLog.txt"));
  services.saveAnswers.push_back(path);
  window->btnUARTSaveLog_Action();
  EXPECT_EQ(fileBytes(path), c.keptBeforeClear);

  // After Clear, the new session is kept again, and no further message may appear.
  const qsizetype said = services.messages.size();
  window->btnUARTClearLog_Action();
  window->updateUARTPanel(QStringLiteral("RXDATA"), 1, QStringLiteral("after"));
  services.saveAnswers.push_back(path);
  window->btnUARTSaveLog_Action();
  EXPECT_EQ(fileBytes(path), "after");
  EXPECT_EQ(services.messages.size(), said);
}

// FileFull keeps the 10 bytes written before the limit. NoFolder names the missing temp folder and
// keeps nothing. CacheFolderUnusable falls back to temp silently and keeps all 24 characters.
INSTANTIATE_TEST_SUITE_P(
    Ways, uartSessionFailureTest,
    ::testing::Values(SessionFailure{"FileFull", true, true, true, "cache", "File too large", "0123456789"},
                      SessionFailure{"NoFolder", false, false, false, "missing", "does not exist", ""},
                      SessionFailure{"CacheFolderUnusable", false, true, false, nullptr, "",
                                     "0123456789abcdefghijmore"}));

}  // namespace
