// Hostile and broken replies from the adapter reach the real window in every mode: commands are
// answered with random values, long lines, bytes that are no text, several lines at once, replies
// cut into pieces, and text nobody asked for. Nothing may crash or hang, the fields the adapter
// fills keep sane values, and a normal exchange works afterwards.
#include <QCheckBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <mutex>

#include "integration/robustness/robustWindowFixture.h"

namespace {

using robust::Mode;
using robust::below;
using robust::pick;

// One hostile answer to `command`, never an empty one (a reply that frames to nothing is no
// answer, and the window waits for answers without a time-out).
QByteArray hostileReply(std::mt19937& rng, const QByteArray& command) {
  // Builds an echo of the command's own reply prefix, the part a parser might match on. For "+MODE
  // 0 ?" the '+' is dropped, the text is cut at the '?' to "MODE 0 " and becomes "-MODE 0 "; a set
  // such as "+LED 10 20 30" becomes "-LED 10 20 30 " with a trailing space so a value can follow.
  QByteArray echo = command.startsWith('+') ? command.mid(1) : command;
  const qsizetype query = echo.indexOf('?');
  if (query >= 0) echo.truncate(query);
  echo.prepend('-');
  if (query < 0) echo.append(' ');
  QByteArray text;
  // Out of ten draws: four give the echo with a hostile value, one a bare hostile value, one a
  // long line, one random bytes, one three lines in a single reply, one a bare "-OK" or "-NG", and
  // the rest the echo with random bytes.
  switch (below(rng, 10)) {
    case 0:
    case 1:
    case 2:
    case 3: text = echo + pick(rng, robust::hostileValues()); break;
    case 4: text = pick(rng, robust::hostileValues()); break;
    // One long line in three is 70000 characters, the others 3000, all '9' or all 'A', after the
    // echo.
    case 5: text = echo + QByteArray(below(rng, 3) == 0 ? 70000 : 3000, below(rng, 2) ? '9' : 'A'); break;
    case 6: text = robust::randomBytes(rng, 1 + below(rng, 40)); break;
    // Three lines in one write, the middle "-OK" being a plausible answer, so the window must cope
    // with more lines than it asked for.
    case 7: text = echo + pick(rng, robust::hostileValues()) + "\r\n-OK\r\n" + echo + pick(rng, robust::hostileValues()); break;
    case 8: text = below(rng, 2) ? "-OK" : "-NG"; break;
    default: text = echo + robust::randomBytes(rng, 1 + below(rng, 12)); break;
  }
  // Includes no ending at all and the reversed "\n\r", so a line may be left open until a later
  // write or split oddly.
  static const QList<QByteArray> endings{"\r\n", "\n", "\r", "", "\n\r"};
  text += pick(rng, endings);
  // One reply in eight starts with an empty line before its text.
  if (below(rng, 8) == 0) text.prepend("\r\n");
  QByteArray framed = text;
  // Strips every CR and LF to see what would remain as line content; random bytes made only of CR
  // and LF, for example, would leave nothing and get a '-' in front.
  framed.replace('\r', "").replace('\n', "");
  if (framed.isEmpty()) text.prepend('-');
  return text;
}

// The reply in up to three writes, apart by up to 60 ms (longer than the window's quiet time, so
// some pieces arrive as batches of their own).
sim::Reply splitReply(std::mt19937& rng, const QByteArray& text) {
  // Two replies in three, and any text shorter than two bytes, go out in a single write.
  sim::Reply reply;
  if (below(rng, 3) != 0 || text.size() < 2) return reply.then(text);
  qsizetype at = 0;
  // Two or three pieces. Each cut is drawn from at+1 to size-1, so every piece has at least one
  // byte and the last one is never empty; for a 10-byte text cuts 4 and 7 give pieces of 4, 3 and
  // 3 bytes. The loop stops early once only one byte is left.
  const int pieces = 2 + below(rng, 2);
  for (int i = 1; i < pieces && at < text.size() - 1; ++i) {
    const qsizetype cut = std::uniform_int_distribution<qsizetype>(at + 1, text.size() - 1)(rng);
    // The first piece goes out at once; later pieces wait a drawn delay of up to 60 ms.
    reply.then(text.mid(at, cut - at), i == 1 ? 0 : below(rng, 60));
    at = cut;
  }
  return reply.then(text.mid(at), below(rng, 60));
}

// A named way to make the window send commands; the name goes into the round's trace.
struct Action {
  const char* name;
  std::function<void(MainWindow&, tarvoHostAdapter&)> run;
};

// What queues commands in each mode: the adapter's queries and settings, and the tab's buttons.
QList<Action> actionsOf(Mode mode) {
  // The mode query and the LED set are offered in every mode but Bridge, whose list replaces them.
  QList<Action> actions{
      {"mode query", [](MainWindow&, tarvoHostAdapter& a) { a.getOperationMode(); }},
      {"LED", [](MainWindow&, tarvoHostAdapter& a) { a.setLEDRGB(10, 20, 30); }},
  };
  switch (mode) {
    case Mode::IO:
      for (int pin = 0; pin < 5; ++pin) {
        actions << Action{"pin mode query", [pin](MainWindow&, tarvoHostAdapter& a) { a.getIOpinOpMode(pin); }}
                << Action{"pin value query", [pin](MainWindow&, tarvoHostAdapter& a) { a.getIOpinValue(pin); }}
                << Action{"pin mode set", [pin](MainWindow&, tarvoHostAdapter& a) {
                            // Each pin gets the mode at its own index: pin 0 DIN through pin 4
                            // AOUT.
                            static const QStringList modes{"DIN", "DOUT", "PWM", "AIN", "AOUT"};
                            a.setIOpinOpMode(pin, modes.at(pin));
                          }};
      }
      break;
    case Mode::I2C:
      actions << Action{"clock query", [](MainWindow&, tarvoHostAdapter& a) { a.getI2CFrequencyKHz(); }}
              << Action{"clock set", [](MainWindow&, tarvoHostAdapter& a) { a.setI2CFrequencyKHz(100); }}
              << Action{"pull query", [](MainWindow&, tarvoHostAdapter& a) { a.getI2CPullUps(); }}
              << Action{"pull set", [](MainWindow&, tarvoHostAdapter& a) { a.setI2CPullUps("EN"); }}
              << Action{"address scan", [](MainWindow& w, tarvoHostAdapter&) {
                          w.txtI2CTargetDeviceAddress->setText("0x50");
                          MainWindow::pushButton(w.btnI2CScan);
                        }}
              << Action{"read", [](MainWindow& w, tarvoHostAdapter&) {
                          w.txtI2CTargetDeviceAddress->setText("0x50");
                          w.txtI2CBytesToRead->setText("4");
                          MainWindow::pushButton(w.btnI2CReadBytes);
                        }}
              << Action{"read register", [](MainWindow& w, tarvoHostAdapter& a) {
                          a.setCMDVersion(a.getCMDVersion() == "0" ? "1.0" : "0");  // both forms
                          w.txtI2CTargetDeviceAddress->setText("0x50");
                          w.txtI2CReadRegisterAddress->setText("0x1234");
                          w.txtI2CReadRegBytesToRead->setText("2");
                          MainWindow::pushButton(w.btnI2CReadRegister);
                        }}
              << Action{"write", [](MainWindow& w, tarvoHostAdapter& a) {
                          // As for the register read, each press flips the command version, so
                          // successive writes alternate between the two forms.
                          a.setCMDVersion(a.getCMDVersion() == "0" ? "1.0" : "0");
                          w.txtI2CTargetDeviceAddress->setText("0x50");
                          w.txtI2CWriteBytes->setPlainText("01 02 03");
                          MainWindow::pushButton(w.btnI2CWriteBytes);
                        }};
      break;
    case Mode::SPI:
      actions << Action{"clock query", [](MainWindow&, tarvoHostAdapter& a) { a.getSPIFrequencyKHz(); }}
              << Action{"clock set", [](MainWindow&, tarvoHostAdapter& a) { a.setSPIFrequencyKHz(1000); }}
              << Action{"order query", [](MainWindow&, tarvoHostAdapter& a) { a.getSPIBitOrder(); }}
              << Action{"order set", [](MainWindow&, tarvoHostAdapter& a) { a.setSPIBitOrder("LSB"); }}
              << Action{"mode query", [](MainWindow&, tarvoHostAdapter& a) { a.getSPIMode(); }}
              << Action{"bits query", [](MainWindow&, tarvoHostAdapter& a) { a.getSPITXBits(); }}
              << Action{"pin mode query", [](MainWindow&, tarvoHostAdapter& a) { a.getIOpinOpMode(0); }}
              << Action{"transfer", [](MainWindow& w, tarvoHostAdapter& a) {
                          a.setCMDVersion(a.getCMDVersion() == "0" ? "1.0" : "0");
                          w.txtSPITransfer->setPlainText("01 02 0xFF");
                          MainWindow::pushButton(w.btnSPITransfer);
                        }};
      break;
    case Mode::UART:
      actions << Action{"baud query", [](MainWindow&, tarvoHostAdapter& a) { a.getUartBaudRate(); }}
              << Action{"baud set", [](MainWindow&, tarvoHostAdapter& a) { a.setUartBaudRate(9600); }}
              << Action{"data bits query", [](MainWindow&, tarvoHostAdapter& a) { a.getUARTDataBits(); }}
              << Action{"parity query", [](MainWindow&, tarvoHostAdapter& a) { a.getUARTParity(); }}
              << Action{"stop bits query", [](MainWindow&, tarvoHostAdapter& a) { a.getUartStopBits(); }}
              << Action{"data bits set", [](MainWindow& w, tarvoHostAdapter&) {
                          // Steps the data-bits choice to the next entry, wrapping to the first
                          // after the last, so each press changes the value and makes the window
                          // send a set.
                          w.cboUARTDataBits->setCurrentIndex((w.cboUARTDataBits->currentIndex() + 1) % w.cboUARTDataBits->count());
                        }};
      break;
    case Mode::Bridge:
      actions = {{"send", [](MainWindow& w, tarvoHostAdapter&) {
        w.txtUartTransmit->setText("hello");
        MainWindow::pushButton(w.btnUARTSend);
      }}};
      break;
  }
  return actions;
}

class AdapterRepliesFuzz : public robust::RobustWindow {
 protected:
  // In IO mode no activate button reads "Deactivate"; Bridge counts as UART because the bridge is
  // started from the UART tab.
  bool tabsShow(Mode mode) const {
    const MainWindow& w = *f.window;
    const bool i2c = w.btnActivateI2C->text().startsWith(QLatin1String("Deactivate"));
    const bool spi = w.btnActivateSPI->text().startsWith(QLatin1String("Deactivate"));
    const bool uart = w.btnActivateUART->text().startsWith(QLatin1String("Deactivate"));
    return i2c == (mode == Mode::I2C) && spi == (mode == Mode::SPI) && uart == (mode == Mode::UART || mode == Mode::Bridge);
  }
  void run(Mode mode);
};

void AdapterRepliesFuzz::run(Mode mode) {
  ASSERT_NO_FATAL_FAILURE(enter(mode));
  MainWindow& w = *f.window;
  std::shared_ptr<tarvoHostAdapter> adapter = w.tarvo();
  const QList<Action> actions = actionsOf(mode);

  // The simulator answers on its own thread; its generator is only used there.
  auto replyRng = std::make_shared<std::mt19937>(7001 + int(mode));
  // The list of replies is filled on the simulator's thread and read here after a stall, hence the
  // mutex shared by both.
  auto replies = std::make_shared<QList<QByteArray>>();
  auto repliesMutex = std::make_shared<std::mutex>();
  // The predicate matches every command, so no command gets its normal answer while the fuzz runs.
  f.sim->overrideMatching([](const QByteArray&) { return true; },
                          [replyRng, replies, repliesMutex](const QByteArray& command, sim::DeviceState&) {
                            const QByteArray text = hostileReply(*replyRng, command);
                            std::lock_guard lock(*repliesMutex);
                            replies->append(text);
                            return splitReply(*replyRng, text);
                          });
  if (mode == Mode::Bridge) {
    // Data passed over the bridge is answered with 1 to 300 random bytes, possibly in pieces.
    f.sim->setBridgeHook([replyRng](const QByteArray&, sim::DeviceState&) {
      return splitReply(*replyRng, robust::randomBytes(*replyRng, 1 + below(*replyRng, 300)));
    });
  }

  std::mt19937 rng(5001 + int(mode));
  // Several actions a round, queued back to back, so the worker goes from one to the next.
  const int rounds = 6;
  for (int round = 0; round < rounds; ++round) {
    std::string where = std::string(robust::modeName(mode)) + " round " + std::to_string(round) + ":";
    // One to four actions are queued without waiting between them, so hostile replies to one
    // command may arrive while the next is already queued.
    for (int burst = 1 + below(rng, 4); burst > 0; --burst) {
      const Action& action = pick(rng, actions);
      where += std::string(" ") + action.name;
      action.run(w, *adapter);
    }
    // Set after the burst so the trace lists every action of the round; it covers the checks to
    // the end of the round.
    SCOPED_TRACE(where);
    // Text nobody asked for, now and then, also between a command and its answer.
    if (below(rng, 4) == 0) {
      // Posed as an answer to a mode query nobody sent, delayed up to 40 ms so it may land between
      // a command and its reply.
      f.sim->sendUnsolicited(hostileReply(rng, "+MODE 0 ?"), below(rng, 40));
    }
    if (mode == Mode::Bridge && below(rng, 2) == 0) {
      f.sim->sendUnsolicited(robust::randomBytes(rng, 1 + below(rng, 2000)), below(rng, 40));
    }
    // On a stall the last three replies are shown percent-encoded, keeping spaces, '|' and '-',
    // and cut to 600 characters; FAIL() then ends run for this mode.
    const bool settled = settle();
    if (!settled) {
      std::lock_guard lock(*repliesMutex);
      FAIL() << "the exchange stalled; last replies: "
             << QString::fromLatin1(replies->mid(qMax<qsizetype>(0, replies->size() - 3)).join(" | ").toPercentEncoding(" |-"))
                    .left(600)
                    .toStdString();
    }
    expectSaneDisplay(where);
    // A hostile report may have switched the tabs to another mode: bring them back.
    if (!tabsShow(mode)) {
      // Restores the tabs directly and waits for the commands that restoring sends to settle.
      w.updateTabsBasedOnMode(robust::modeWord(mode));
      ASSERT_TRUE(settle());
    }
  }
  // After all rounds a normal exchange must still work in this mode.
  ASSERT_NO_FATAL_FAILURE(expectUsable(mode));
}

TEST_F(AdapterRepliesFuzz, HostileRepliesNeitherCrashNorStallTheWindow) {
  // The same fuzz runs once per mode, each with its own seeds.
  inEveryMode([this](Mode mode) { run(mode); });
}

}  // namespace
