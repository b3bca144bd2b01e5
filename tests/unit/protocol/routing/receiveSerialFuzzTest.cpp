/*
 * Fuzzes the adapter's receiveSerial handler. For 60 rounds over each state value up to
 * uartBridgeData, it builds a fresh adapter with a random bridge flag and a random active
 * sequence, may put one command in flight, and feeds it a random batch. The batch is made from
 * reply-like fragments and stray characters. After each batch it checks three things: the head
 * left the queue exactly when it had been written and the batch counts as its answer, a retire
 * cleared the wait flag, and the queue stayed within maxSize.
 */
#include <gtest/gtest.h>

#include <random>

#include "protocol/commandSequence.h"
#include "protocol/replyGrammar.h"
#include "protocol/versionSequence.h"
#include "protocol/writeBytesI2CSequence.h"
#include "unit/protocol/routing/protocolFixture.h"

namespace {

using State = tarvoHostAdapter::tarvoSerialCommManagerState;

// Reply words, markers, line endings, out-of-range numbers and escape text, joined at random so
// batches fall near and across the edges of the reply grammar.
const char* const kFragments[] = {
    "-OK", "-NG", "-ok", "-ng", "SCAN OK", "-I2C0 ", "SCAN ", "0x", "A0", " OK", " NG", "RXD ",
    "-SPI0 ", "-UART0 ", "BAUD ", "MODE ", "PULL ENABLED", "ORDER LSBFIRST", "\r\n", "\r", "\n", " ",
    "  ", "0", "1", "255", "99999999999999999999999", "-1", "3.7", "1e308", "\\n\\r", "\xc3\xa9", "?",
};

class receiveSerialFuzzTest : public ::testing::Test, protected protocolFixture {
 protected:
  receiveSerialFuzzTest() { window.services.sleepScale = 0; }

  // Builds a batch of 0 to 8 parts, so zero parts gives an empty batch. Each part has one chance
  // in ten of being a single UTF-16 code unit from 1 to 0x2FF; otherwise it is one fragment from
  // kFragments, chosen uniformly.
  QString randomBatch(std::mt19937& rng) {
    QString batch;
    const int parts = std::uniform_int_distribution<int>(0, 8)(rng);
    for (int i = 0; i < parts; ++i) {
      if (std::uniform_int_distribution<int>(0, 9)(rng) == 0) {
        batch += QChar(static_cast<char16_t>(std::uniform_int_distribution<int>(1, 0x2FF)(rng)));
      } else {
        const auto pick = std::uniform_int_distribution<size_t>(0, std::size(kFragments) - 1)(rng);
        batch += QString::fromUtf8(kFragments[pick]);
      }
    }
    return batch;
  }

  // One time in four there is no sequence at all. Otherwise it returns a versionSequence, an I2C
  // write sequence with its commands already built, or an empty commandSequence. Half of these are
  // begun, and each is then forced into one of six states.
  std::shared_ptr<commandSequence> randomSequence(std::mt19937& rng) {
    std::shared_ptr<commandSequence> sequence;
    switch (std::uniform_int_distribution<int>(0, 3)(rng)) {
      case 0:
        return nullptr;
      case 1:
        sequence = std::make_shared<versionSequence>();
        break;
      case 2: {
        // The address, the payload text and the byte count agree (two bytes in "01 02") before
        // addWriteCommands builds the commands.
        auto write = std::make_shared<writeBytesI2CSequence>(QStringLiteral("writeBytesI2C"));
        write->targetDeviceAddress = QStringLiteral("0xA0");
        write->payloadBytesString = QStringLiteral("01 02");
        write->payloadBytesCount = 2;
        write->addWriteCommands(false);
        sequence = write;
        break;
      }
      default:
        sequence = std::make_shared<commandSequence>(QStringLiteral("empty"));
        break;
    }
    // The state is set after beginning, so a begun sequence ends in the chosen state rather than
    // the one beginning left it in.
    if (std::uniform_int_distribution<int>(0, 1)(rng) == 1) sequence->beginSequence();
    static const State kSequenceStates[] = {tarvoHostAdapter::fwVersionQuery, tarvoHostAdapter::hwVersionQuery,
                                            tarvoHostAdapter::cmdVersionQuery, tarvoHostAdapter::modeQuery,
                                            tarvoHostAdapter::idle, tarvoHostAdapter::i2cEnd};
    sequence->state = kSequenceStates[std::uniform_int_distribution<size_t>(0, std::size(kSequenceStates) - 1)(rng)];
    return sequence;
  }
};

// Random batches against every state, in flight or not, with and without a running sequence and
// an open bridge: no batch may crash the handler or break the retire rule.
TEST_F(receiveSerialFuzzTest, NoBatchCrashesTheHandlerOrBreaksTheRetireRule) {
  // A fixed seed replays the same cases on every run, so a failure shown by SCOPED_TRACE can be
  // reproduced.
  std::mt19937 rng(20261214);
  int cases = 0;
  for (int round = 0; round < 60; ++round) {
    for (int s = 0; s <= tarvoHostAdapter::uartBridgeData; ++s) {
      const auto state = static_cast<State>(s);
      // Each case starts from an empty queue, no recorded calls or messages, and a new adapter;
      // the queue belongs to the window, so it survives newAdapter and must be emptied here.
      queue().removeAll(true);
      window.clearCalls();
      window.services.messages.clear();
      newAdapter();
      // The bridge is open one time in four.
      adapter->uart0BridgeOpen = std::uniform_int_distribution<int>(0, 3)(rng) == 0;
      adapter->activeSequence = randomSequence(rng);
      queue().removeAll(true);  // whatever a begun sequence queued

      // One case in ten has no head. A present head is written four times in five and flagged as a
      // sequence command one time in three.
      const bool empty = std::uniform_int_distribution<int>(0, 9)(rng) == 0;
      const bool sent = std::uniform_int_distribution<int>(0, 4)(rng) != 0;
      const bool sequenceFlag = std::uniform_int_distribution<int>(0, 2)(rng) == 0;
      std::shared_ptr<serialCommand> head;
      if (!empty) head = inFlight(state, sent, sequenceFlag, QStringLiteral("I2C0 WHR 0xA0 1 2 1 55"));
      const QString batch = randomBatch(rng);
      SCOPED_TRACE(QString("state %1 sent %2 batch [%3]").arg(s).arg(sent).arg(batch).toStdString());

      // Read before receive, so the expectation uses the bridge state the batch met, whatever
      // receive does to the flag.
      const bool bridgeOpen = adapter->uart0BridgeOpen;
      receive(batch);
      ++cases;

      if (head) {
        // The escape of an open bridge is answered only by the adapter's own line.
        using answer = replyGrammar::escapeAnswer::kind;
        // In uartBridgeExit with the bridge open, only an escape answer counts. In i2cScanBus,
        // only a batch textIs judges to be -NG, or one holding SCAN OK, counts. Every other state
        // takes any batch, even an empty one. Example: i2cScanBus with "-I2C0 SCAN 0xA0 OK"
        // answers nothing, so the head stays.
        const bool answers =
            state == tarvoHostAdapter::uartBridgeExit && bridgeOpen
                ? replyGrammar::readEscapeAnswer(batch).answer != answer::none
                : state != tarvoHostAdapter::i2cScanBus || replyGrammar::textIs(batch, "-NG") ||
                      replyGrammar::textHolds(batch, "SCAN OK");
        // An unwritten head is never retired, whatever arrives.
        const bool retire = sent && answers;
        ASSERT_EQ(queue().peek() != head, retire);
        if (retire) {
          ASSERT_FALSE(queue().waitForResponse());
        }
      }
      // Whatever follow-up commands the handler queues, the queue stays within maxSize.
      ASSERT_LE(queue().size(), serialQueue::maxSize);
    }
  }
  // Guards that the loops really ran: 60 rounds times (uartBridgeData + 1) states must come to
  // more than 4000 cases.
  EXPECT_GT(cases, 4000);
}

}  // namespace
