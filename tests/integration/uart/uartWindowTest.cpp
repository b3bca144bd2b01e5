// The UART tab of the real window, connected to the simulated adapter over a pseudo-terminal:
// settings on the wire, the bridge from start to stop, and the actions that wait for the bridge
// to stop.
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include <unistd.h>

#include "app/App.h"
#include "app/MainMenuBar.h"
#include "protocol/serialQueue.h"
#include "protocol/serialThread.h"
#include "protocol/tarvoHostAdapter.h"
#include "support/ConnectedWindow.h"
#include "support/ScopedTempFolder.h"
#include "support/wireOf.h"
#include "support/fileBytes.h"
#include "ui/common/enhanceTextField.h"
#include "ui/panels/logTextView.h"
#include "ui/panels/uartTraffic.h"

namespace {

// The four settings' own switches, whatever their group's.
bool settingsEnabled(const MainWindow& w) {
  const QWidget* group = w.gpbUARTSettings;
  return w.txtUartBaudRate->isEnabledTo(group) && w.cboUARTDataBits->isEnabledTo(group) &&
         w.cboUARTParity->isEnabledTo(group) && w.cboUARTStopBits->isEnabledTo(group);
}

bool settingsDisabled(const MainWindow& w) {
  const QWidget* group = w.gpbUARTSettings;
  return !w.txtUartBaudRate->isEnabledTo(group) && !w.cboUARTDataBits->isEnabledTo(group) &&
         !w.cboUARTParity->isEnabledTo(group) && !w.cboUARTStopBits->isEnabledTo(group);
}

// Holds the save's copy (on its own thread) until `flag` is set, or for 10 s at most, so that a
// test does not hang when the flag never comes.
void holdUntil(const std::atomic<bool>& flag) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!flag && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

class uartWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(f.started);
    f.sim->setBridgeHook([this](const QByteArray& payload, sim::DeviceState&) {
      std::lock_guard lock(payloadsMutex);
      payloads << payload;
      return sim::Reply::silence();
    });
    f.window->btnActivateUART->click();
    ASSERT_TRUE(f.settle());
    ASSERT_EQ(f.window->btnActivateUART->text(), "Deactivate UART Mode");
    f.services.messages.clear();  // whatever connecting had to say
  }

  QStringList wireOf(const std::function<void()>& action) { return ::wireOf(f, action); }

  void startBridge() {
    EXPECT_EQ(wireOf([&] { f.window->btnUARTStartStop->click(); }), QStringList{"UART0 BEGIN"});
    ASSERT_TRUE(f.window->tarvo()->uart0BridgeOpen);
  }

  QList<QByteArray> bridgePayloads() {
    std::lock_guard lock(payloadsMutex);
    return payloads;
  }

  // The view ends with `received` (its CR LFs as the view's line ends).
  bool viewEndsWith(const QByteArray& received) {
    const QByteArray shown = QByteArray(received).replace("\r\n", "\n");
    return f.window->txtUartTraffic->toPlainText().toLatin1().endsWith(shown);
  }

  // About a megabyte of lines from the bridged device, once the view shows them all.
  QByteArray receivedSession() {
    QByteArray lines;
    for (int n = 0; lines.size() < 1024 * 1024; ++n) lines += "line " + QByteArray::number(n) + "\r\n";
    f.sim->sendUnsolicited(lines);
    EXPECT_TRUE(f.waitUntil([&] { return viewEndsWith(lines); }));
    return lines;
  }

  // Saves the session (`size` bytes) as `path`. `midCopy` runs once, from the first progress call
  // made while the copy is under way: the copy holds after its first piece until it has run.
  // `eachCall` sees every progress call first. False when `midCopy` never ran.
  bool saveWithMidCopy(const QString& path, qint64 size, const std::function<void()>& midCopy,
                       const std::function<void(qint64 total)>& eachCall) {
    std::atomic<bool> ran{false};
    f.services.onAdvance = [&](qint64 done) {
      if (done < size) holdUntil(ran);
    };
    f.services.onProgress = [&](qint64 done, qint64 total) {
      eachCall(total);
      if (!ran && done > 0 && done < total) {
        midCopy();
        ran = true;
      }
      return true;
    };
    f.services.saveAnswers.push_back(path);
    f.window->btnUARTSaveLog->click();
    f.services.onAdvance = nullptr;
    f.services.onProgress = nullptr;
    return ran;
  }

  ConnectedWindow f;
  std::mutex payloadsMutex;
  QList<QByteArray> payloads;
};

struct BaudCase {
  const char* typed;
  QStringList wire;
  const char* field;  // after the adapter's report
};

void PrintTo(const BaudCase& c, std::ostream* os) { *os << '"' << c.typed << '"'; }

class uartBaudWireTest : public uartWindowTest, public ::testing::WithParamInterface<BaudCase> {};

TEST_P(uartBaudWireTest, ReturnAppliesTheClampedRate) {
  const QStringList wire = wireOf([&] {
    f.window->txtUartBaudRate->setText(QString::fromUtf8(GetParam().typed));
    f.window->txtUartBaudRate->setFocus();
    QTest::keyClick(f.window->txtUartBaudRate, Qt::Key_Return);
  });
  EXPECT_EQ(wire, GetParam().wire);
  EXPECT_EQ(f.window->txtUartBaudRate->text(), QString::fromUtf8(GetParam().field));
  EXPECT_TRUE(f.services.messages.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, uartBaudWireTest,
    ::testing::Values(BaudCase{"250", {"UART0 BAUD 300", "UART0 BAUD ?"}, "300"},
                      BaudCase{"2000000", {"UART0 BAUD 1000000", "UART0 BAUD ?"}, "1000000"},
                      BaudCase{"0x1C200", {"UART0 BAUD 115200", "UART0 BAUD ?"}, "115200"},
                      BaudCase{"0x5", {"UART0 BAUD 300", "UART0 BAUD ?"}, "300"},
                      BaudCase{"abc", {}, ""}, BaudCase{"", {}, ""}));

TEST_F(uartWindowTest, TheSameRateAppliedTwiceIsSentTwice) {
  f.window->txtUartBaudRate->setText(QStringLiteral("9600"));
  const QStringList wire = wireOf([&] {
    f.window->txtUartBaudRate_ApplyValue();
    f.window->txtUartBaudRate_ApplyValue();
  });
  EXPECT_EQ(wire.count("UART0 BAUD 9600"), 2);
  // Leaving the field by Tab applies it too.
  f.window->activateWindow();
  f.window->txtUartBaudRate->setFocus();
  ASSERT_TRUE(f.waitUntil([&] { return f.window->txtUartBaudRate->hasFocus(); }));
  EXPECT_EQ(wireOf([&] { QTest::keyClick(f.window->txtUartBaudRate, Qt::Key_Tab); }),
            (QStringList{"UART0 BAUD 9600", "UART0 BAUD ?"}));
}

TEST_F(uartWindowTest, ARateReportOutOfRangeIsRefusedAndTheFieldKept) {
  for (const QByteArray report : {"-UART0 BAUD 299", "-UART0 BAUD 1000001", "-UART0 BAUD x"}) {
    f.services.messages.clear();
    f.sim->overrideCommand("UART0 BAUD ?", sim::Reply::raw(report + "\r\n"), 1);
    f.window->txtUartBaudRate->setText(QStringLiteral("4800"));
    wireOf([&] { f.window->txtUartBaudRate_ApplyValue(); });
    EXPECT_EQ(f.services.messages, QStringList{"Error getting UART Baudrate"}) << report.constData();
    EXPECT_EQ(f.window->txtUartBaudRate->text(), "4800");
  }
}

TEST_F(uartWindowTest, EachListSendsItsRowText) {
  EXPECT_EQ(wireOf([&] { f.window->cboUARTDataBits->setCurrentIndex(2); }),
            (QStringList{"UART0 DATABITS 7", "UART0 DATABITS ?"}));
  EXPECT_EQ(wireOf([&] { f.window->cboUARTParity->setCurrentIndex(1); }),
            (QStringList{"UART0 PARITY Odd", "UART0 PARITY ?"}));
  EXPECT_EQ(wireOf([&] { f.window->cboUARTStopBits->setCurrentIndex(1); }),
            (QStringList{"UART0 STOPBITS 2", "UART0 STOPBITS ?"}));
  // The answers to the queries change no list.
  EXPECT_EQ(f.window->cboUARTDataBits->currentText(), "7");
  EXPECT_EQ(f.window->cboUARTParity->currentText(), "Odd");
  EXPECT_TRUE(f.services.messages.isEmpty());
}

TEST_F(uartWindowTest, TextTypedIntoAListIsNoChoiceAndSendsNothing) {
  for (QComboBox* list : {f.window->cboUARTDataBits, f.window->cboUARTParity, f.window->cboUARTStopBits}) {
    const QString row = list->currentText();
    EXPECT_EQ(wireOfTypingOver(f, *list, QStringLiteral("7x")), QStringList()) << row.toStdString();
    EXPECT_EQ(list->currentText(), row);
  }
  // A row chosen afterwards goes out as before.
  EXPECT_EQ(wireOf([&] { f.window->cboUARTDataBits->setCurrentIndex(2); }),
            (QStringList{"UART0 DATABITS 7", "UART0 DATABITS ?"}));
}

TEST_F(uartWindowTest, BridgeFromStartToStop) {
  ASSERT_TRUE(settingsEnabled(*f.window));
  startBridge();
  EXPECT_EQ(f.window->btnUARTStartStop->text(), "Stop UART Bridge");
  EXPECT_TRUE(f.window->gpbUartBridge->isEnabled());
  EXPECT_TRUE(settingsDisabled(*f.window));

  // Each ending as its backslash text; the payload goes out raw, with no line end of its own.
  struct SendCase {
    QRadioButton* ending;
    QString typed;
    QByteArray payload;
    QString echo;
  };
  const QList<SendCase> sends{{f.window->rdoUartLineEndingRN, "hello", R"(hello\r\n)", "hello\n"},
                              {f.window->rdoUartLineEndingNone, "hello", "hello", "hello"},
                              {f.window->rdoUartLineEndingN, "", R"(\n)", "\n"},
                              {f.window->rdoUartLineEndingR, "x", R"(x\r)", "x\n"}};
  QString view;
  QList<QByteArray> expectedPayloads;
  for (const SendCase& s : sends) {
    s.ending->click();
    f.window->txtUartTransmit->setText(s.typed);
    f.window->btnUARTSend->click();
    view += s.echo;
    expectedPayloads << s.payload;
    EXPECT_EQ(f.window->txtUartTransmit->text(), QString());
    EXPECT_EQ(f.window->txtUartTraffic->toPlainText(), view);
  }
  // Payloads may arrive together in one read; their bytes, in order, are all there is.
  const QByteArray expectedBytes = expectedPayloads.join();
  ASSERT_TRUE(f.waitUntil([&] { return bridgePayloads().join().size() >= expectedBytes.size(); }));
  EXPECT_EQ(bridgePayloads().join(), expectedBytes);
  EXPECT_EQ(f.sim->commands().size(), f.commands().size());  // no payload was framed as a command

  // Traffic from the bridged device, sent while nothing is in flight.
  f.sim->sendUnsolicited(QByteArray(R"(abc\n\rdef)"));
  view += "abc\ndef";
  ASSERT_TRUE(f.waitUntil([&] { return f.window->txtUartTraffic->toPlainText() == view; }));
  f.sim->sendUnsolicited(QByteArray(R"(x\r\ny)"));
  view += "x\n\ny";
  ASSERT_TRUE(f.waitUntil([&] { return f.window->txtUartTraffic->toPlainText() == view; }));

  EXPECT_EQ(wireOf([&] { f.window->btnUARTStartStop->click(); }), QStringList{"+++UART0"});
  EXPECT_FALSE(f.window->tarvo()->uart0BridgeOpen);
  EXPECT_FALSE(f.sim->state().bridgeMode);
  EXPECT_EQ(f.window->btnUARTStartStop->text(), "Start UART Bridge");
  EXPECT_FALSE(f.window->gpbUartBridge->isEnabled());
  EXPECT_TRUE(settingsEnabled(*f.window));
  EXPECT_EQ(f.window->tarvo()->ActivateModeAfterUARTBridgeStop, "NONE");
  EXPECT_TRUE(f.services.messages.isEmpty());

  f.services.saveAnswers.push_back(QDir::temp().filePath(QStringLiteral("orvanta-uart-%1.txt").arg(getpid())));
  const QString path = f.services.saveAnswers.back();
  f.window->btnUARTSaveLog->click();
  EXPECT_EQ(fileBytes(path), view.toUtf8());
  QFile::remove(path);
}

// Traffic with CR LF line ends arrives in bursts that are batches of their own, cut between two
// lines, inside a CR LF and just before one: the view and the saved log keep every line end.
TEST_F(uartWindowTest, TrafficKeepsEveryLineEndAcrossBursts) {
  startBridge();
  ASSERT_TRUE(f.settle());
  f.sim->sendUnsolicited(
      sim::Reply::raw("one\r\ntwo\r\n").then("three\r", 200).then("\nfour", 200).then("\r\nfive\r\n", 200));
  ASSERT_TRUE(f.waitUntil([&] { return f.window->txtUartTraffic->toPlainText().contains("five"); }));
  EXPECT_EQ(f.window->txtUartTraffic->toPlainText(), "one\ntwo\nthree\nfour\nfive\n");

  QTemporaryDir dir;
  f.services.saveAnswers.push_back(dir.filePath(QStringLiteral("UartLog.txt")));
  f.window->btnUARTSaveLog->click();
  EXPECT_EQ(fileBytes(dir.filePath(QStringLiteral("UartLog.txt"))), "one\r\ntwo\r\nthree\r\nfour\r\nfive\r\n");
}

// A capture longer than the view holds: the view shows its newest lines, Save writes all of it
// from the session's file in the user's cache folder, which Clear and Exit remove.
TEST_F(uartWindowTest, ALongCaptureShowsItsNewestLinesAndSavesThemAll) {
  QTemporaryDir temp;
  const ScopedCacheFolder cacheFolder(temp.path());
  startBridge();
  ASSERT_TRUE(f.settle());
  const auto line = [](qint64 n) { return QByteArray("line ") + QByteArray::number(n) + "\r\n"; };
  constexpr qint64 kLines = uartTraffic::kShownLines * 3 / 2;
  QByteArray all;
  sim::Reply bursts;
  for (qint64 n = 0; n < kLines; n += kLines / 4 + 1) {
    QByteArray burst;
    for (qint64 i = n; i < std::min(kLines, n + kLines / 4 + 1); ++i) burst += line(i);
    all += burst;
    bursts.then(burst, 100);
  }
  f.sim->sendUnsolicited(bursts);
  const QTextDocument& view = *f.window->txtUartTraffic->document();
  ASSERT_TRUE(f.waitUntil([&] { return view.lastBlock().previous().text().toLatin1() + "\r\n" == line(kLines - 1); },
                          30000));
  // The newest lines, as many as the view holds (the last block is the empty one after the last
  // line end), and no more than the limit lets it.
  const qint64 shown = view.blockCount() - 1;
  EXPECT_GE(shown, uartTraffic::kShownLines);
  EXPECT_LE(shown, uartTraffic::kShownLines + uartTraffic::kShownLines / logTextView::kSlack);
  EXPECT_EQ(view.firstBlock().text().toLatin1() + "\r\n", line(kLines - shown));
  EXPECT_EQ(ScopedFolderVariable::openFiles(temp.path()), 1);

  QTemporaryDir saves;
  const QString path = saves.filePath(QStringLiteral("UartLog.txt"));
  f.services.saveAnswers.push_back(path);
  f.window->btnUARTSaveLog->click();
  EXPECT_TRUE(fileBytes(path) == all) << "the saved log differs from what was received";

  f.window->btnUARTClearLog->click();
  EXPECT_EQ(f.window->txtUartTraffic->toPlainText(), QString());
  EXPECT_EQ(ScopedFolderVariable::openFiles(temp.path()), 0);
  f.services.saveAnswers.push_back(path);
  f.window->btnUARTSaveLog->click();
  EXPECT_EQ(fileBytes(path), QByteArray());

  f.sim->sendUnsolicited(line(0));
  ASSERT_TRUE(f.waitUntil([&] { return ScopedFolderVariable::openFiles(temp.path()) == 1; }));
  f.window->btnExit->click();
  ASSERT_TRUE(f.waitUntil([&] { return f.exitCodes == QList<int>{0}; }));
  EXPECT_EQ(ScopedFolderVariable::openFiles(temp.path()), 0);
  EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
  EXPECT_TRUE(f.services.messages.isEmpty()) << f.services.messages.join('\n').toStdString();
}

TEST_F(uartWindowTest, SendEchoesOnlyWhatWasQueued) {
  // A reply held back keeps the baud command at the head, so the queue fills behind it.
  f.sim->setGate(true);
  f.window->txtUartBaudRate_ApplyValue();
  for (qsizetype i = f.window->commandQueue().size(); i < serialQueue::maxSize; ++i) {
    f.window->txtUartTransmit->setText(QStringLiteral("q"));
    f.window->btnUARTSend_Action();
  }
  const QString shown = f.window->txtUartTraffic->toPlainText();
  EXPECT_EQ(shown, QString(serialQueue::maxSize - 1, u'q'));
  f.window->txtUartTransmit->setText(QStringLiteral("lost"));
  f.window->btnUARTSend_Action();
  EXPECT_EQ(f.window->txtUartTraffic->toPlainText(), shown);
  f.sim->setGate(false);
  f.sim->releaseReplies();
  EXPECT_TRUE(f.settle());
  EXPECT_FALSE(f.window->txtUartTraffic->toPlainText().contains("lost"));
}

// Actions pressed while the bridge runs: only "+++UART0" goes out, and the action follows once
// the adapter confirms that the bridge has stopped.
struct DeferredCase {
  const char* name;
  std::function<void(MainWindow&)> press;
  bool settingsEnabledAtOnce;
  std::function<bool(ConnectedWindow&)> done;  // the action has been carried out
};

void PrintTo(const DeferredCase& c, std::ostream* os) { *os << c.name; }

bool sent(ConnectedWindow& f, const QString& command) { return f.commands().contains(command); }

class uartDeferredTest : public uartWindowTest, public ::testing::WithParamInterface<DeferredCase> {};

TEST_P(uartDeferredTest, WaitsForTheAdaptersConfirmation) {
  const DeferredCase& c = GetParam();
  startBridge();
  ASSERT_TRUE(f.settle());
  const qsizetype before = f.commands().size();
  f.sim->setGate(true);
  c.press(*f.window);
  ASSERT_TRUE(f.sim->waitForHeld(1));
  EXPECT_EQ(f.commands().mid(before), QStringList{"+++UART0"});
  EXPECT_EQ(f.window->btnUARTStartStop->text(), "Start UART Bridge");
  EXPECT_FALSE(f.window->gpbUartBridge->isEnabled());
  EXPECT_EQ(settingsEnabled(*f.window), c.settingsEnabledAtOnce);
  // Nothing else is queued, and nothing happens, until the confirmation.
  EXPECT_EQ(f.window->commandQueue().size(), 1);
  f.waitUntil([] { return false; }, 200);
  EXPECT_FALSE(c.done(f));

  f.sim->setGate(false);
  f.sim->releaseReplies();
  EXPECT_TRUE(f.waitUntil([&] { return c.done(f); }));
}

INSTANTIATE_TEST_SUITE_P(
    Actions, uartDeferredTest,
    ::testing::Values(
        DeferredCase{"Deactivate UART Mode", [](MainWindow& w) { w.btnActivateUART->click(); }, true,
                     [](ConnectedWindow& f) {
                       return sent(f, "+MODE 0 IO") && f.window->btnActivateUART->text() == "Activate UART Mode";
                     }},
        DeferredCase{"Activate SPI Mode", [](MainWindow& w) { w.btnActivateSPI->click(); }, true,
                     [](ConnectedWindow& f) {
                       return sent(f, "+MODE 0 SPI") && sent(f, "SPI0 TXBITS ?") &&
                              f.window->btnActivateSPI->text() == "Deactivate SPI Mode";
                     }},
        DeferredCase{"Activate I2C Mode", [](MainWindow& w) { w.btnActivateI2C->click(); }, true,
                     [](ConnectedWindow& f) {
                       return sent(f, "+MODE 0 I2C") && f.window->btnActivateI2C->text() == "Deactivate I2C Mode";
                     }},
        DeferredCase{"Exit", [](MainWindow& w) { w.btnExit->click(); }, false,
                     [](ConnectedWindow& f) { return f.exitCodes == QList<int>{0}; }},
        DeferredCase{"Disconnect", [](MainWindow& w) { w.btnConnDisconn->click(); }, true,
                     [](ConnectedWindow& f) { return f.window->btnConnDisconn->text() == "Connect"; }},
        DeferredCase{"Reset", [](MainWindow& w) { MainWindow::pushButton(w.btnReset); }, true,
                     [](ConnectedWindow& f) { return sent(f, "+RESET"); }},
        DeferredCase{"Bootloader", [](MainWindow& w) { MainWindow::pushButton(w.btnBtldr); }, true,
                     [](ConnectedWindow& f) { return sent(f, "+BTLDR"); }}));

TEST_F(uartWindowTest, ARefusedBridgeExitKeepsTheActionPending) {
  startBridge();
  f.sim->withState([](sim::DeviceState& s) { s.bridgeExitReply = "-NG"; });
  EXPECT_EQ(wireOf([&] { f.window->btnActivateUART->click(); }), QStringList{"+++UART0"});
  EXPECT_EQ(f.window->tarvo()->ActivateModeAfterUARTBridgeStop, "IO");
  EXPECT_TRUE(f.window->tarvo()->uart0BridgeOpen);
  EXPECT_EQ(f.window->btnActivateUART->text(), "Deactivate UART Mode");
}

// A setting chosen after Stop, before the adapter has answered the escape, waits for that answer:
// it goes out once the adapter has left the bridge, and is refused with a message when it has not.
struct HeldCase {
  const char* name;
  QByteArray exitReply;
  QStringList wire;
  QStringList messages;
};

void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.name; }

class uartHeldBehindExitTest : public uartWindowTest, public ::testing::WithParamInterface<HeldCase> {};

TEST_P(uartHeldBehindExitTest, ASettingChosenBeforeTheExitIsAnsweredWaitsForIt) {
  const HeldCase& c = GetParam();
  startBridge();
  f.sim->withState([&](sim::DeviceState& s) { s.bridgeExitReply = c.exitReply; });
  const qsizetype before = f.commands().size();
  f.sim->setGate(true);
  f.window->btnUARTStartStop->click();  // Stop: the settings can be used at once
  ASSERT_TRUE(f.sim->waitForHeld(1));
  f.window->cboUARTDataBits->setCurrentIndex(2);
  f.waitUntil([] { return false; }, 100);
  EXPECT_EQ(f.commands().mid(before), QStringList{"+++UART0"}) << "a command went out before the escape's answer";

  f.sim->setGate(false);
  f.sim->releaseReplies();
  ASSERT_TRUE(f.settle());
  f.waitUntil([] { return false; }, 100);
  EXPECT_TRUE(f.settle());
  EXPECT_EQ(f.commands().mid(before), c.wire);
  EXPECT_EQ(f.services.messages, c.messages);
  EXPECT_TRUE(bridgePayloads().isEmpty()) << "a command went out on the bridged line";
}

INSTANTIATE_TEST_SUITE_P(
    Answers, uartHeldBehindExitTest,
    ::testing::Values(HeldCase{"Confirmed", "-OK", {"+++UART0", "UART0 DATABITS 7", "UART0 DATABITS ?"}, {}},
                      HeldCase{"Refused",
                               "-NG",
                               {"+++UART0"},
                               {"The adapter did not stop the UART bridge; it is still running. The commands "
                                "that waited for it were not sent."}}));

// The adapter refuses the escape of a bridge that had already ended: it answers "-NG" and takes
// what follows as commands.
void refuseNextExit(ConnectedWindow& f) {
  f.sim->overrideMatching([](const QByteArray& command) { return sim::sameText(command, "+++UART0"); },
                          [](const QByteArray&, sim::DeviceState& s) {
                            s.bridgeMode = false;
                            return sim::answer(s, "-NG");
                          },
                          1);
}

// After a refused exit the window shows the bridge running again: Stop leaves it, and the requests
// that must reach the adapter leave it first.
struct AfterRefusalCase {
  const char* name;
  std::function<void(ConnectedWindow&)> press;
  QStringList wire;                            // the first commands the press puts on the wire
  std::function<bool(ConnectedWindow&)> done;  // the press has had its whole effect
};

void PrintTo(const AfterRefusalCase& c, std::ostream* os) { *os << c.name; }

class uartAfterRefusedExitTest : public uartWindowTest, public ::testing::WithParamInterface<AfterRefusalCase> {};

TEST_P(uartAfterRefusedExitTest, TheNextPressStillReachesTheAdapter) {
  const AfterRefusalCase& c = GetParam();
  startBridge();
  refuseNextExit(f);
  EXPECT_EQ(wireOf([&] { f.window->btnActivateUART->click(); }), QStringList{"+++UART0"});
  ASSERT_EQ(f.window->tarvo()->ActivateModeAfterUARTBridgeStop, "IO");
  ASSERT_EQ(f.window->btnUARTStartStop->text(), "Stop UART Bridge");

  const qsizetype before = f.commands().size();
  c.press(f);
  EXPECT_TRUE(f.waitUntil([&] { return c.done(f) && f.commands().size() >= before + c.wire.size(); }));
  EXPECT_EQ(f.commands().mid(before, c.wire.size()), c.wire);
}

INSTANTIATE_TEST_SUITE_P(
    Presses, uartAfterRefusedExitTest,
    ::testing::Values(
        // The pending "IO" runs at the next confirmed exit, even one Stop sent.
        AfterRefusalCase{"Stop", [](ConnectedWindow& f) { f.window->btnUARTStartStop->click(); },
                         {"+++UART0", "+MODE 0 IO"},
                         [](ConnectedWindow& f) { return f.window->btnActivateUART->text() == "Activate UART Mode"; }},
        AfterRefusalCase{"Reset", [](ConnectedWindow& f) { MainWindow::pushButton(f.window->btnReset); },
                         {"+++UART0", "+RESET"},
                         [](ConnectedWindow& f) { return f.window->btnConnDisconn->text() == "Connect"; }},
        AfterRefusalCase{"Bootloader", [](ConnectedWindow& f) { MainWindow::pushButton(f.window->btnBtldr); },
                         {"+++UART0", "+BTLDR"},
                         [](ConnectedWindow& f) { return f.window->btnConnDisconn->text() == "Connect"; }},
        // The firmware check runs once the adapter has left the bridge (the firmware is current).
        AfterRefusalCase{"UpdateFW", [](ConnectedWindow& f) { MainWindow::pushButton(f.window->btnCheckForFWUpdate); },
                         {"+++UART0"},
                         [](ConnectedWindow& f) {
                           return f.services.messages.contains("Your Tarvo Vexo has the latest firmware");
                         }}));

// A target that talks from the first moment: its first traffic comes in the same batch as the
// "-OK" to "UART0 BEGIN".
class uartFirstTrafficTest : public uartWindowTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(uartFirstTrafficTest, TrafficWithTheStartsAnswerOpensTheBridge) {
  const QByteArray ok = GetParam();
  f.sim->overrideMatching([](const QByteArray& command) { return sim::sameText(command, "UART0 BEGIN"); },
                          [ok](const QByteArray&, sim::DeviceState& s) {
                            s.bridgeMode = true;
                            // The target's first line is an empty one, then two more.
                            return sim::Reply::raw(ok + "\r\n\r\nhello\r\nthere\r\n");
                          },
                          1);
  f.window->btnUARTStartStop->click();
  const auto viewHolds = [&](const char* text) { return f.window->txtUartTraffic->toPlainText().contains(text); };
  EXPECT_TRUE(f.waitUntil([&] { return viewHolds("there"); }));
  EXPECT_TRUE(f.window->tarvo()->uart0BridgeOpen);
  f.sim->sendUnsolicited("world\r\n");
  EXPECT_TRUE(f.waitUntil([&] { return viewHolds("world"); })) << "later traffic is dropped";
  EXPECT_EQ(f.window->txtUartTraffic->toPlainText(), "\nhello\nthere\nworld\n");
}

INSTANTIATE_TEST_SUITE_P(Answers, uartFirstTrafficTest, ::testing::Values("-OK", "-ok"),
                         [](const auto& info) { return std::string(info.index == 0 ? "UpperCase" : "LowerCase"); });

TEST_F(uartWindowTest, AnUnplugResetsTheBridgeForTheNextConnection) {
  startBridge();
  f.sim->setGate(true);
  f.window->btnActivateUART->click();  // pending "IO", never confirmed
  ASSERT_TRUE(f.sim->waitForHeld(1));
  f.window->btnUARTStartStop->setText(QStringLiteral("Stop UART Bridge"));  // as if started again meanwhile
  f.window->btnUARTStartStop->setEnabled(true);
  f.sim->unplug();
  ASSERT_TRUE(f.waitUntil([&] { return f.services.messages.contains("Device disconnected from USB Unexpectedly!"); }));
  EXPECT_EQ(f.window->btnUARTStartStop->text(), "Start UART Bridge");
  EXPECT_TRUE(settingsEnabled(*f.window));
  EXPECT_EQ(f.window->tarvo()->ActivateModeAfterUARTBridgeStop, "NONE");
  EXPECT_FALSE(f.window->tarvo()->uart0BridgeOpen);

  f.replug();
  ASSERT_TRUE(f.waitUntil([&] { return f.window->btnConnDisconn->isEnabled() && f.adapterRows().size() == 1; }));
  ASSERT_TRUE(f.connect());
  f.window->btnActivateUART->click();
  ASSERT_TRUE(f.settle());
  EXPECT_EQ(wireOf([&] { f.window->btnUARTStartStop->click(); }), QStringList{"UART0 BEGIN"});
}

// A target that sends no line ends: every append to the view costs what it adds, so the view keeps
// up; it holds the newest characters in lines of bounded width, and Save writes every byte as
// received.
TEST_F(uartWindowTest, AStreamWithoutLineEndsIsShownInBoundedLinesAndSavedWhole) {
  startBridge();
  ASSERT_TRUE(f.settle());
  QByteArray all;
  sim::Reply bursts;
  for (int burst = 0; all.size() < 3 * uartTraffic::kShownCharacters / 2; ++burst) {
    QByteArray text;
    while (text.size() < 256 * 1024) text += "burst " + QByteArray::number(burst) + " the quick brown fox; ";
    all += text;
    bursts.then(text, 20);
  }
  const QByteArray last = all.right(40);
  f.sim->sendUnsolicited(bursts);
  const QTextDocument& view = *f.window->txtUartTraffic->document();
  ASSERT_TRUE(f.waitUntil(
      [&] {
        const QString end = view.lastBlock().previous().text() + view.lastBlock().text();
        return end.toLatin1().endsWith(last);
      },
      60000));
  qsizetype longest = 0;
  for (QTextBlock line = view.firstBlock(); line.isValid(); line = line.next()) {
    longest = std::max<qsizetype>(longest, line.text().size());
  }
  EXPECT_LE(longest, uartTraffic::kShownLineWidth);
  const QString shown = f.window->txtUartTraffic->toPlainText();
  EXPECT_LE(shown.size(), uartTraffic::kShownCharacters + uartTraffic::kShownCharacters / logTextView::kSlack);
  EXPECT_TRUE(all.endsWith(QString(shown).remove(uartTraffic::kLineEnd).toLatin1()));

  QTemporaryDir saves;
  const QString path = saves.filePath(QStringLiteral("UartLog.txt"));
  f.services.saveAnswers.push_back(path);
  f.window->btnUARTSaveLog->click();
  EXPECT_TRUE(fileBytes(path) == all) << "the saved log differs from what was received";
}

// Save copies the session while the capture goes on: traffic that arrives meanwhile is shown and
// kept, the file holds the session up to the press, and a cancelled save leaves no file.
TEST_F(uartWindowTest, SavingALongSessionDoesNotStopTheCapture) {
  startBridge();
  ASSERT_TRUE(f.settle());
  const QByteArray before = receivedSession();

  const QByteArray during = "sent during the save\r\n";
  QTemporaryDir saves;
  const QString path = saves.filePath(QStringLiteral("UartLog.txt"));
  const bool sentDuring = saveWithMidCopy(
      path, before.size(),
      [&] {
        f.sim->sendUnsolicited(during);
        EXPECT_TRUE(f.waitUntil([&] { return viewEndsWith(during); }))
            << "the capture stopped during the save";
      },
      [&](qint64 total) {
        EXPECT_EQ(total, before.size());
        EXPECT_FALSE(f.window->btnUARTSaveLog->isEnabled());
      });
  EXPECT_TRUE(sentDuring) << "no progress was told while the copy was under way";
  EXPECT_TRUE(fileBytes(path) == before) << "the saved log is not the session up to the press";
  EXPECT_TRUE(f.window->btnUARTSaveLog->isEnabled());

  // Cancelled: nothing is left, an older file of the name stays as it was, nothing is said.
  f.services.onProgress = [](qint64, qint64) { return false; };
  f.services.saveAnswers.push_back(path);
  f.window->btnUARTSaveLog->click();
  EXPECT_TRUE(fileBytes(path) == before);
  const QString fresh = saves.filePath(QStringLiteral("Fresh.txt"));
  f.services.saveAnswers.push_back(fresh);
  f.window->btnUARTSaveLog->click();
  EXPECT_FALSE(QFile::exists(fresh));
  EXPECT_EQ(QDir(saves.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"UartLog.txt"});

  f.services.onProgress = nullptr;
  f.services.saveAnswers.push_back(path);
  f.window->btnUARTSaveLog->click();
  EXPECT_TRUE(fileBytes(path) == before + during) << "the traffic taken during the save was not kept";
  EXPECT_TRUE(f.services.messages.isEmpty()) << f.services.messages.join('\n').toStdString();
}

// A quit while a save runs, before its progress would show: the save ends with the whole file and
// its progress shown at once, and then the program quits as it would have (worker joined, session
// file gone). Exit with the bridge running quits on the adapter's confirmation.
struct QuitDuringSave {
  const char* name;
  std::function<void(ConnectedWindow&)> quit;
};

void PrintTo(const QuitDuringSave& c, std::ostream* os) { *os << c.name; }

class uartQuitDuringSaveTest : public uartWindowTest, public ::testing::WithParamInterface<QuitDuringSave> {};

TEST_P(uartQuitDuringSaveTest, TheSaveEndsWholeThenTheProgramQuits) {
  QTemporaryDir cache;
  const ScopedCacheFolder cacheFolder(cache.path());
  startBridge();
  ASSERT_TRUE(f.settle());
  const QByteArray session = receivedSession();
  ASSERT_EQ(ScopedFolderVariable::openFiles(cache.path()), 1);

  const auto running = [&] {
    return f.exitCodes.isEmpty() && f.window->isVisible() && f.window->commandThread->isRunning();
  };
  QTemporaryDir saves;
  const QString path = saves.filePath(QStringLiteral("UartLog.txt"));
  const bool quitAsked = saveWithMidCopy(
      path, session.size(),
      [&] {
        GetParam().quit(f);
        EXPECT_TRUE(f.waitUntil([&] { return f.services.progressShownAtOnce > 0 || !running(); }));
        EXPECT_GT(f.services.progressShownAtOnce, 0) << "the progress was not shown at the quit";
      },
      [&](qint64) { EXPECT_TRUE(running()) << "the program quit during the save"; });
  EXPECT_TRUE(quitAsked) << "no progress was told while the copy was under way";
  EXPECT_TRUE(fileBytes(path) == session) << "the saved log is not the session up to the press";
  EXPECT_TRUE(running()) << "the program quit inside the save's handler";

  ASSERT_TRUE(f.waitUntil([&] { return !f.exitCodes.isEmpty(); }));
  EXPECT_EQ(f.exitCodes, QList<int>{0});
  EXPECT_FALSE(f.window->isVisible());
  EXPECT_FALSE(f.window->commandThread->isRunning());
  EXPECT_EQ(ScopedFolderVariable::openFiles(cache.path()), 0) << "the session file outlived the program";
  EXPECT_TRUE(f.services.messages.isEmpty()) << f.services.messages.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Ways, uartQuitDuringSaveTest,
    ::testing::Values(
        QuitDuringSave{"FileQuit", [](ConnectedWindow&) { MainMenuBar::instance()->FileQuit()->trigger(); }},
        QuitDuringSave{"CloseBox",
                       [](ConnectedWindow& f) {
                         App::quitWhenClosed(f.window.get());
                         f.window->close();
                       }},
        QuitDuringSave{"ExitConfirmed", [](ConnectedWindow& f) { f.window->btnExit->click(); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
