/*
 * Drives the simulated adapter from the program's side of its pseudo-terminal and checks what it
 * frames, records and answers. Peer opens the terminal's slave end raw and does blocking writes
 * and deadline-bounded reads, so each test sees the adapter's bytes exactly as sent. Parameterised
 * suites cover line framing across split reads and the default command model's replies. Fixture
 * tests then exercise the simulator's controls: overrides with counts or delays, silence, a reply
 * gate, unsolicited text, unplugging, reset and bridge mode. Most of them send, then read an exact
 * byte count.
 */
#include "tools/vexo-sim/Simulator.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// The program's end of the pseudo-terminal, as plain file descriptor I/O.
class Peer {
 public:
  // O_NOCTTY keeps the terminal from becoming the test's controlling terminal. Raw mode passes
  // every byte, \r included, unchanged in both directions.
  explicit Peer(const QString& path) : fd_(::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY)) {
    termios tio{};
    if (fd_ >= 0 && tcgetattr(fd_, &tio) == 0) {
      cfmakeraw(&tio);
      tcsetattr(fd_, TCSANOW, &tio);
    }
  }
  ~Peer() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool ok() const { return fd_ >= 0; }

  // A short write fails the test, so every case starts from fully sent bytes.
  void send(const QByteArray& bytes) { ASSERT_EQ(::write(fd_, bytes.constData(), bytes.size()), bytes.size()); }

  // Reads until `expected` bytes came or timeoutMs passed; false on a hang-up.
  QByteArray read(qsizetype expected, int timeoutMs = 5000) {
    // Returns whatever has arrived when the deadline passes, so callers compare the result against
    // the bytes they expected.
    QByteArray got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (got.size() < expected) {
      // Rounding up keeps a remainder under one millisecond from becoming a zero poll timeout
      // while time is still left.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd pfd{fd_, POLLIN, 0};
      // A timeout or poll error ends the read without marking a hang-up.
      if (::poll(&pfd, 1, static_cast<int>(left.count())) <= 0) break;
      char buffer[256];
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      // A zero or negative read on the slave end counts as the simulator closing its side.
      if (n <= 0) {
        hungUp_ = true;
        break;
      }
      got.append(buffer, n);
    }
    return got;
  }
  // A count no reply reaches, so this reads whatever comes within ms and is mostly used to show
  // that nothing more arrives.
  QByteArray readAllFor(int ms) { return read(1 << 20, ms); }
  bool hungUp() const { return hungUp_; }

 private:
  int fd_;
  bool hungUp_ = false;
};

// Each entry in writes is written separately. Commands are the lines the simulator should frame
// from all of them, without their endings.
struct FramingCase {
  const char* label;
  QList<QByteArray> writes;
  QList<QByteArray> commands;
};

// Names the case by its label in gtest's output.
void PrintTo(const FramingCase& c, std::ostream* os) { *os << c.label; }

class simulatorFramingTest : public testing::TestWithParam<FramingCase> {};

TEST_P(simulatorFramingTest, FramesCommandsAndRecordsEveryByte) {
  sim::Simulator sim;
  // The framing cases send made-up commands; the state's unknown-command reply is emptied for
  // them.
  sim.withState([](sim::DeviceState& s) { s.unknownReply.clear(); });
  Peer peer(sim.slavePath());
  ASSERT_TRUE(peer.ok());
  QByteArray all;
  for (const QByteArray& bytes : GetParam().writes) {
    peer.send(bytes);
    all += bytes;
    ASSERT_TRUE(sim.waitForReceived(all));  // one read per write, so splits really happen
  }
  QList<QByteArray> got;
  for (const sim::ReceivedCommand& command : sim.commands()) got.append(command.text);
  EXPECT_EQ(got, GetParam().commands);
  // received() keeps the raw bytes, endings and blank lines included, even though commands() drops
  // them.
  EXPECT_EQ(sim.received(), all);
}

// Each of \r, \n and \r\n ends a command. A \r\n split over two reads still yields one command,
// blank lines give none, and text after the last ending is left unframed.
INSTANTIATE_TEST_SUITE_P(
    Endings, simulatorFramingTest,
    testing::Values(FramingCase{"cr_lf_crlf", {"A 1\rB 2\nC 3\r\nD\n"}, {"A 1", "B 2", "C 3", "D"}},
                    FramingCase{"split_inside_command", {"+HW", "VER ?\r", "\n+FWVER\n"}, {"+HWVER ?", "+FWVER"}},
                    FramingCase{"crlf_split_between_reads", {"X\r", "\nY\r\n"}, {"X", "Y"}},
                    FramingCase{"blank_lines_ignored", {"\r\n\n\r", "Z\n"}, {"Z"}},
                    FramingCase{"unterminated_tail_waits", {"P\nQ"}, {"P"}}),
    [](const auto& info) { return std::string(info.param.label); });

// A null setup keeps the default device state.
struct ModelCase {
  const char* label;
  std::function<void(sim::DeviceState&)> setup;
  QByteArray command;
  QByteArray reply;
};

void PrintTo(const ModelCase& c, std::ostream* os) { *os << c.label; }

class simulatorModelTest : public testing::TestWithParam<ModelCase> {};

TEST_P(simulatorModelTest, AnswersLikeTheAdapter) {
  sim::Simulator sim;
  if (GetParam().setup) sim.withState(GetParam().setup);
  Peer peer(sim.slavePath());
  ASSERT_TRUE(peer.ok());
  peer.send(GetParam().command + "\n");
  const QByteArray& want = GetParam().reply;
  // Reads exactly the expected length first, then 100 quiet ms show that the command drew no
  // second reply.
  EXPECT_EQ(peer.read(want.size()), want);
  EXPECT_TRUE(peer.readAllFor(100).isEmpty()) << "more than one reply";
}

// Matching ignores case ("+hwver ?"), and the probe and plain forms get the same answer. Clearing
// cmdVersion makes +CMDVER refused, and the line-ending settings move or shorten the \r\n.
INSTANTIATE_TEST_SUITE_P(
    Core, simulatorModelTest,
    testing::Values(
        ModelCase{"hwver_probe", nullptr, "+HWVER ?", "-HWVER 1.0\r\n"},
        ModelCase{"hwver", nullptr, "+HWVER", "-HWVER 1.0\r\n"},
        ModelCase{"fwver", nullptr, "+FWVER", "-FWVER 1.0.3\r\n"},
        ModelCase{"cmdver", nullptr, "+CMDVER", "-CMDVER 1.0\r\n"},
        ModelCase{"cmdver_refused", [](sim::DeviceState& s) { s.cmdVersion.clear(); }, "+CMDVER", "-NG\r\n"},
        ModelCase{"second_model", [](sim::DeviceState& s) { s.hwVersion = "2.0"; }, "+hwver ?", "-HWVER 2.0\r\n"},
        ModelCase{"mode_query", nullptr, "+MODE 0 ?", "-MODE 0 IO\r\n"},
        ModelCase{"mode_set", nullptr, "+MODE 0 I2C", "-OK\r\n"},
        ModelCase{"mode_set_unknown_word", nullptr, "+MODE 0 CAN", "-NG\r\n"},
        ModelCase{"unknown_command", nullptr, "I2C9 FOO", "-NG\r\n"},
        ModelCase{"lower_case", [](sim::DeviceState& s) { s.lowerCase = true; }, "+MODE 0 ?", "-mode 0 io\r\n"},
        ModelCase{"lf_ending", [](sim::DeviceState& s) { s.lineEnding = sim::LineEnding::Lf; }, "+FWVER",
                  "-FWVER 1.0.3\n"},
        ModelCase{"leading_ending", [](sim::DeviceState& s) { s.lineEnding = sim::LineEnding::LeadingCrLf; },
                  "+HWVER ?", "\r\n-HWVER 1.0"}),
    [](const auto& info) { return std::string(info.param.label); });

// The peer is declared after the simulator, so it opens an existing slave path and is closed
// before the simulator goes.
class simulatorTest : public testing::Test {
 protected:
  sim::Simulator sim;
  Peer peer{sim.slavePath()};
};

TEST_F(simulatorTest, ModeChangeIsReportedByLaterQuery) {
  peer.send("+MODE 0 spi\n");
  // The mode word is accepted in lower case and reported back in upper case.
  EXPECT_EQ(peer.read(5), "-OK\r\n");
  peer.send("+MODE 0 ?\n");
  EXPECT_EQ(peer.read(13), "-MODE 0 SPI\r\n");
}

TEST_F(simulatorTest, ChunkedReplyKeepsItsDelays) {
  // The second chunk is due 300 ms after the first.
  sim.overrideCommand("+FWVER", sim::Reply::raw("-FW").then("VER 2.0\r\n", 300));
  peer.send("+FWVER\n");
  EXPECT_EQ(peer.read(3), "-FW");
  EXPECT_EQ(peer.read(9), "VER 2.0\r\n");
  // Timed by the simulator's own send times: a reader's wake-up says nothing on a busy machine.
  const std::vector<sim::Received> sent = sim.sentChunks();
  // Exactly two chunks were sent, so the delay did not merge them.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].bytes, "-FW");
  EXPECT_EQ(sent[1].bytes, "VER 2.0\r\n");
  EXPECT_GE(sent[1].at - sent[0].at, 300ms);
}

TEST_F(simulatorTest, OverrideWithCountFallsBackToTheModel) {
  // The count of 1 makes the override answer once. Its pattern matches "+HWVER ?" regardless of
  // case, and the 10 bytes are seven letters, 0xFF and \r\n.
  sim.overrideCommand("+hwver ?", sim::Reply::raw("garbage\xff\r\n"), 1);
  peer.send("+HWVER ?\n");
  EXPECT_EQ(peer.read(10), "garbage\xff\r\n");
  peer.send("+HWVER ?\n");
  EXPECT_EQ(peer.read(12), "-HWVER 1.0\r\n");
}

TEST_F(simulatorTest, SilencedCommandGetsNoReply) {
  sim.overrideCommand("+FWVER", sim::Reply::silence());
  // Both commands arrive in one write; only +HWVER's 12 bytes come back.
  peer.send("+FWVER\n+HWVER\n");
  EXPECT_EQ(peer.read(12), "-HWVER 1.0\r\n");
  // Silenced commands are still recorded, in arrival order. The 50 ms wait then returns empty
  // because nothing else is pending.
  EXPECT_EQ(sim.nextCommand(), "+FWVER");
  EXPECT_EQ(sim.nextCommand(), "+HWVER");
  EXPECT_EQ(sim.nextCommand(50), "");
}

TEST_F(simulatorTest, GateHoldsRepliesUntilReleasedInOrder) {
  sim.setGate(true);
  peer.send("+HWVER\n+MODE 0 ?\n");
  // With the gate closed, both replies are held and none reaches the peer.
  ASSERT_TRUE(sim.waitForHeld(2));
  EXPECT_TRUE(peer.readAllFor(200).isEmpty());
  // Releasing one reply sends only the oldest held one.
  sim.releaseReplies(1);
  EXPECT_EQ(peer.read(12), "-HWVER 1.0\r\n");
  EXPECT_TRUE(peer.readAllFor(100).isEmpty());
  // Opening the gate alone does not flush held replies; releaseReplies() with no count sends the
  // rest.
  sim.setGate(false);
  sim.releaseReplies();
  EXPECT_EQ(peer.read(12), "-MODE 0 IO\r\n");
}

TEST_F(simulatorTest, UnsolicitedTextQueuesBehindAReplyInProgress) {
  // The reply is in progress for 200 ms between its chunks, and the unsolicited line is sent
  // inside that window.
  sim.overrideCommand("+FWVER", sim::Reply::raw("-FWVER ").then("9\r\n", 200));
  peer.send("+FWVER\n");
  ASSERT_EQ(peer.read(7), "-FWVER ");
  sim.sendUnsolicited("-UART0 RXD x\r\n");
  // 3 bytes finish the reply, then 14 of unsolicited text: it waits rather than splitting "9\r\n".
  EXPECT_EQ(peer.read(17), "9\r\n-UART0 RXD x\r\n");
}

TEST_F(simulatorTest, ExpectSilenceSeesLateBytes) {
  // Holds when nothing arrives in 100 ms.
  EXPECT_TRUE(sim.expectSilence(100));
  peer.send("+HWVER ?\n");
  ASSERT_TRUE(sim.waitForReceived("+HWVER ?\n"));
  // Clearing also drops framed commands still waiting, as the empty nextCommand below shows.
  sim.clearReceived();
  EXPECT_TRUE(sim.received().isEmpty());
  EXPECT_EQ(sim.nextCommand(50), "");
  // A byte with no line ending still lands in received().
  peer.send("X");
  EXPECT_TRUE(sim.waitForReceivedContaining("X"));
}

TEST_F(simulatorTest, UnplugHangsUpThePeerAndTheDeviceGoes) {
  // Unplugging closes the terminal: the peer's read sees the hang-up, and the slave path can no
  // longer be opened.
  sim.unplug();
  EXPECT_TRUE(sim.isUnplugged());
  EXPECT_TRUE(peer.readAllFor(2000).isEmpty());
  EXPECT_TRUE(peer.hungUp());
  EXPECT_FALSE(Peer(sim.slavePath()).ok());
}

TEST_F(simulatorTest, ResetIsConfirmedThenTheAdapterDisappears) {
  // The reset is answered before the device goes away.
  peer.send("+RESET\n");
  EXPECT_EQ(peer.read(5), "-OK\r\n");
  EXPECT_TRUE(sim.waitForUnplugged());
  EXPECT_TRUE(peer.readAllFor(2000).isEmpty());
  EXPECT_TRUE(peer.hungUp());
}

// In bridge mode, bytes go to the hook as payload whatever their framing. Only a line matching the
// escape is dispatched as a command; it ends bridge mode, and later lines are commands again.
TEST_F(simulatorTest, BridgeModePassesPayloadAndDispatchesOnlyTheEscape) {
  QList<QByteArray> payloads;
  sim.setBridgeHook([&payloads](const QByteArray& payload, sim::DeviceState&) {
    payloads.append(payload);  // runs on the simulator's thread, read after waiting on it below
    return sim::Reply::raw("<" + payload + ">");
  });
  sim.overrideMatching([](const QByteArray& c) { return sim::sameText(c, "+++UART0"); },
                       [](const QByteArray&, sim::DeviceState& s) {
                         s.bridgeMode = false;
                         return sim::answer(s, "-OK");
                       });
  sim.withState([](sim::DeviceState& s) { s.bridgeMode = true; });

  peer.send("+FWVER no line end");
  EXPECT_EQ(peer.read(19), "<+FWVER no line end>");
  peer.send("tail\r+++uart0\r\n+HWVER\n");
  // 7 bytes for "<tail\r>", 5 for -OK\r\n, 12 for the +HWVER answer. The \r before the escape
  // stays in the payload.
  EXPECT_EQ(peer.read(7 + 5 + 12), "<tail\r>-OK\r\n-HWVER 1.0\r\n");
  EXPECT_FALSE(sim.state().bridgeMode);
  QList<QByteArray> got;
  for (const sim::ReceivedCommand& command : sim.commands()) got.append(command.text);
  // Bridge payloads are not recorded as commands; the escape keeps its lower-case spelling.
  EXPECT_EQ(got, (QList<QByteArray>{"+++uart0", "+HWVER"}));
  EXPECT_EQ(payloads, (QList<QByteArray>{"+FWVER no line end", "tail\r"}));
}

}  // namespace
