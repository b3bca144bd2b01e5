#pragma once

// A simulated Vexo adapter on a pseudo-terminal, for tests and for trying the program without
// hardware. It opens a pty in raw mode (keeping one slave descriptor open, so the program's
// close/reopen cycles do not hang it up), records every byte it receives, frames commands at CR,
// LF or CR LF and answers them from its device model (DeviceModel.h) on its own thread.
//
//   sim::Simulator sim;                       // ready at once
//   port.bind(sim.portEntry());               // {"ttyACM90", "/dev/pts/N"}
//   ... program writes "+HWVER ?\n" ...
//   EXPECT_EQ(sim.nextCommand(), "+HWVER ?"); // waits (up to 5 s) for the next framed command
//   EXPECT_EQ(sim.received(), "+HWVER ?\n");  // every byte, byte-exact
//   sim.overrideCommand("+FWVER", sim::Reply::raw("-FW").then("VER 2.0\r\n", 200));
//   sim.setGate(true); ... sim.releaseReplies(1);   // hold replies until the test lets them go
//   sim.setReplySplit(30);                    // each reply in two bursts, 30 ms apart
//   sim.sendUnsolicited("-UART0 RXD hello\r\n");
//   sim.withState([](sim::DeviceState& s) { s.cmdVersion = ""; });
//   sim.unplug();                             // closes the master: the program sees a hang-up

#include <QByteArray>
#include <QList>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/PortLister.h"
#include "tools/vexo-sim/DeviceModel.h"

namespace sim {

using Clock = std::chrono::steady_clock;

struct Received {
  QByteArray bytes;  // one read from the master
  Clock::time_point at;
};

struct ReceivedCommand {
  QByteArray text;  // without line ending
  Clock::time_point at;
};

class Simulator {
 public:
  // Opens the pty and starts answering with `table`. Throws std::runtime_error when no pty can be had.
  explicit Simulator(CommandTable table = defaultCommandTable());
  ~Simulator();
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  QString slavePath() const;  // "/dev/pts/N"
  PortEntry portEntry(const QString& name = QStringLiteral("ttyACM90")) const;

  // What arrived, byte-exact and in order.
  QByteArray received() const;
  std::vector<Received> receivedChunks() const;
  QList<ReceivedCommand> commands() const;  // every framed command so far
  void clearReceived();                     // forgets bytes and commands; the cursor restarts

  // The next framed command after the previous nextCommand() (a cursor over commands()); waits up
  // to timeoutMs and gives an empty text when none came.
  QByteArray nextCommand(int timeoutMs = 5000);
  // Waits until the received bytes (since the last clearReceived) equal / hold `bytes`.
  bool waitForReceived(const QByteArray& bytes, int timeoutMs = 5000);
  bool waitForReceivedContaining(const QByteArray& bytes, int timeoutMs = 5000);
  // True when no byte arrives during the next ms milliseconds.
  bool expectSilence(int ms);

  // Device state, under the simulator's lock.
  void withState(const std::function<void(DeviceState&)>& fn);
  DeviceState state() const;

  // Overrides, checked before the table, newest first. times < 0: for ever; otherwise it answers
  // that many matching commands and is then dropped.
  void overrideCommand(const QByteArray& command, const Reply& reply, int times = -1);  // case ignored
  void overrideMatching(Matcher matcher, Handler handler, int times = -1);
  void clearOverrides();

  // Gate: while on, replies are held (in order) until released.
  void setGate(bool on);
  void releaseReplies(int count = 1 << 30);
  int heldReplies() const;
  // Waits until at least `count` replies are held.
  bool waitForHeld(int count, int timeoutMs = 5000);

  // Every reply from now on goes out in two bursts, its second half gapMs after its first
  // (gapMs < 0: whole again).
  void setReplySplit(int gapMs);

  // Bytes sent without any command (queued behind replies still being sent).
  void sendUnsolicited(const QByteArray& bytes, int delayMs = 0);
  void sendUnsolicited(const Reply& reply);

  // In bridge mode every received payload goes here (escape line excluded); the reply is sent as
  // usual. Without a hook payload is recorded and not answered.
  using BridgeHook = std::function<Reply(const QByteArray& payload, DeviceState& state)>;
  void setBridgeHook(BridgeHook hook);

  // What the simulator sent, one entry per write to the master, with the time it was written:
  // timing checks measure the simulator's own send times, not when a reader woke up.
  std::vector<Received> sentChunks() const;
  // Off: nothing sent from now on is recorded (a long stream then costs the simulator no memory).
  void setRecordingSent(bool on);

  // Reading the master: paused, nothing more is read, so the program's writes fill the pty and
  // then block; with a rate above 0 at most that many bytes a second are read (a slow adapter).
  // setReadingPaused returns once the simulator's thread has taken the change on.
  void setReadingPaused(bool paused);
  void setReadRate(int bytesPerSecond);

  // Closes the master, as if the adapter were pulled out. Further replies are dropped.
  void unplug();
  bool isUnplugged() const;
  // Waits until the simulator has unplugged (for example after "+RESET").
  bool waitForUnplugged(int timeoutMs = 5000);

 private:
  struct Pending {
    Reply reply;
    bool started = false;
    size_t next = 0;
    Clock::time_point due;
  };
  struct Override {
    Matcher matcher;
    Handler handler;
    int remaining;
  };

  void run();
  void wake();
  void onBytes(const QByteArray& bytes);
  // Each consumes bytes until the bridge mode changes and returns the rest.
  QByteArray frame(const QByteArray& bytes);
  QByteArray handleBridgeBytes(const QByteArray& bytes);
  void handleCommand(const QByteArray& command);
  void enqueue(const Reply& reply);
  void schedule(Reply reply);
  int flushDue();
  void closeMaster();

  CommandTable table_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  DeviceState state_;
  int master_ = -1;
  int slave_ = -1;
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  QString slavePath_;
  bool stop_ = false;
  bool unplugRequested_ = false;
  bool unplugged_ = false;
  bool waitWritable_ = false;

  QByteArray received_;
  qint64 totalReceived_ = 0;
  std::vector<Received> chunks_;
  QList<ReceivedCommand> commands_;
  int cursor_ = 0;
  QByteArray line_;
  bool lastWasCr_ = false;
  QByteArray bridgeBuffer_;

  std::vector<Override> overrides_;
  bool gate_ = false;
  int splitGapMs_ = -1;
  std::deque<Reply> held_;
  std::deque<Pending> outgoing_;
  BridgeHook bridgeHook_;
  std::vector<Received> sent_;
  bool recordingSent_ = true;
  bool readingPaused_ = false;
  bool readingPausedSeen_ = false;  // as the thread last applied it
  int readRate_ = 0;
  Clock::time_point nextRead_{};

  std::thread thread_;
};

// Lists the entries it was given (for tests and for the simulator program).
class FixedPortLister : public PortLister {
 public:
  explicit FixedPortLister(QList<PortEntry> entries = {}) : entries_(std::move(entries)) {}
  QList<PortEntry> ports() const override { return entries_; }
  void setPorts(QList<PortEntry> entries) { entries_ = std::move(entries); }

 private:
  QList<PortEntry> entries_;
};

}  // namespace sim
