// A whole-bus scan answered with hostile lines among the scan lines, cut into bursts at random
// points and ended: the scan always ends, its windows come and go, and the window stays usable.
#include <QGroupBox>

#include "integration/robustness/robustWindowFixture.h"

namespace {

using robust::Mode;
using robust::below;
using robust::pick;

QByteArray hostileScanReply(std::mt19937& rng) {
  QByteArray text;
  for (int lines = below(rng, 12); lines > 0; --lines) {
    const QByteArray address = "0x" + QByteArray::number(below(rng, 256), 16).rightJustified(2, '0').toUpper();
    switch (below(rng, 9)) {
      case 0: text += "-I2C0 SCAN " + address + " OK\r\n"; break;
      case 1: text += "-I2C0 SCAN " + address + " NG\r\n"; break;
      case 2: text += "-I2C0 OK\r\n"; break;                          // too short for an address
      case 3: text += "-I2C0 SCAN " + QByteArray(3000, 'K') + " OK\r\n"; break;
      case 4: text += "-I2C0 SCAN " + robust::randomBytes(rng, 1 + below(rng, 20)) + "\r\n"; break;
      case 5: text += "-I2C0 -NG OK\r\n"; break;
      case 6: text += QByteArray("-I2C0 SCAN \0x\0 OK\r\n", 19); break;
      case 7: text += "-I2C0-I2C0-I2C0\r\n"; break;
      default: text += pick(rng, robust::hostileValues()) + "\r\n"; break;
    }
  }
  return text + "-I2C0 SCAN OK\r\n";
}

class ScanRepliesFuzz : public robust::RobustWindow {};

TEST_F(ScanRepliesFuzz, EveryScanEndsAndTheWindowStaysUsable) {
  ASSERT_NO_FATAL_FAILURE(enter(Mode::I2C));
  MainWindow& w = *f.window;
  std::shared_ptr<tarvoHostAdapter> adapter = w.tarvo();
  std::mt19937 rng(4242);
  for (int round = 0; round < 8; ++round) {
    const QByteArray text = hostileScanReply(rng);
    SCOPED_TRACE("round " + std::to_string(round) + ": " +
                 QString::fromLatin1(text.left(300).toPercentEncoding(" -")).toStdString());
    // Up to four bursts, some far enough apart to arrive as batches of their own.
    sim::Reply reply;
    qsizetype at = 0;
    for (int cuts = below(rng, 4); cuts > 0 && at < text.size() - 1; --cuts) {
      const qsizetype cut = std::uniform_int_distribution<qsizetype>(at + 1, text.size() - 1)(rng);
      reply.then(text.mid(at, cut - at), at == 0 ? 0 : below(rng, 120));
      at = cut;
    }
    reply.then(text.mid(at), at == 0 ? 0 : below(rng, 120));
    f.sim->overrideCommand("I2C0 SCAN", reply, 1);
    ASSERT_TRUE(adapter->scanI2C(QString()));
    ASSERT_TRUE(settle(150)) << "the scan never ended";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    expectSaneDisplay("scan round " + std::to_string(round));
  }
  EXPECT_GE(scanWindowsClosed, 8);  // each scan showed its results at least
  ASSERT_NO_FATAL_FAILURE(expectUsable(Mode::I2C));
}

}  // namespace
