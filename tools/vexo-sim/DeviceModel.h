#pragma once

// The simulated adapter's device model: its state and a table of commands it answers.
//
// Each family of commands lives in its own file (model_core.cpp, model_i2c.cpp, ...) and registers
// its entries with one function, declared below and called in order by defaultCommandTable()
// (model.cpp). To add a family: add its state to DeviceState, declare `void add<Family>Commands(
// CommandTable&)` here, define it in model_<family>.cpp and add one line to defaultCommandTable().
//
// A handler gets the framed command (without line ending, letter case as sent) and the device
// state, and returns the reply to send. Build replies with answer(state, ...) so the state's line
// ending and letter case apply; build Reply directly for malformed or raw bytes.

#include <QByteArray>
#include <QList>
#include <functional>
#include <optional>
#include <vector>

namespace sim {

enum class LineEnding { CrLf, Lf, Cr, None, LeadingCrLf };

// One write of the simulated adapter, sent delayMs after the previous chunk (or after the command
// arrived, for the first chunk).
struct Chunk {
  QByteArray bytes;
  int delayMs = 0;
};

struct Reply {
  std::vector<Chunk> chunks;  // no chunks: silence
  bool unplugAfter = false;   // the adapter disappears (master closed) after the last chunk

  static Reply silence() { return {}; }
  static Reply raw(const QByteArray& bytes, int delayMs = 0) { return Reply{}.then(bytes, delayMs); }
  // Appends a chunk; returns *this so chunks can be chained.
  Reply& then(const QByteArray& bytes, int delayMs = 0) {
    chunks.push_back({bytes, delayMs});
    return *this;
  }
  Reply& thenUnplug() {
    unplugAfter = true;
    return *this;
  }
};

struct DeviceState {
  // Replies built with answer()
  LineEnding lineEnding = LineEnding::CrLf;
  bool lowerCase = false;
  QByteArray unknownReply = "-NG";  // answer to a command no entry matches; empty: silence

  // Identity. An empty text makes the query refused with "-NG".
  QByteArray fwVersion = "1.0.3";
  QByteArray hwVersion = "1.0";
  QByteArray cmdVersion = "1.0";

  // Operating mode word as "+MODE 0 ?" reports it; modes the adapter accepts with "+MODE 0 <word>".
  QByteArray mode = "IO";
  QList<QByteArray> acceptedModes{"IO", "I2C", "SPI", "UART"};

  // "+RESET" / "+BTLDR": answered "-OK" when set, then the adapter disappears.
  bool answerReset = true;

  // While set, received bytes go to the bridge hook (Simulator::setBridgeHook) instead of being
  // framed as commands; only a line equal to bridgeEscape is still dispatched through the table.
  bool bridgeMode = false;
  QByteArray bridgeEscape = "+++UART0";
};

// The reply line `text` with the state's line ending and letter case.
Reply answer(const DeviceState& state, const QByteArray& text);
// Several lines in one chunk.
Reply answerLines(const DeviceState& state, const QList<QByteArray>& lines);
// `text` terminated by `ending`.
QByteArray withEnding(const QByteArray& text, LineEnding ending);

// True when `command` equals `text`, letter case ignored.
bool sameText(const QByteArray& command, const QByteArray& text);
// True when `command` begins with `prefix`, letter case ignored.
bool startsWithText(const QByteArray& command, const QByteArray& prefix);

using Matcher = std::function<bool(const QByteArray& command)>;
using Handler = std::function<Reply(const QByteArray& command, DeviceState& state)>;

class CommandTable {
 public:
  void add(Matcher matcher, Handler handler);
  // Entries for a command equal to `text` / beginning with `prefix`, letter case ignored.
  void addExact(const QByteArray& text, Handler handler);
  void addPrefix(const QByteArray& prefix, Handler handler);

  // The first matching entry's reply, or nothing when no entry matches.
  std::optional<Reply> dispatch(const QByteArray& command, DeviceState& state) const;

 private:
  struct Entry {
    Matcher matcher;
    Handler handler;
  };
  std::vector<Entry> entries_;
};

// Families of commands (model_<family>.cpp).
void addCoreCommands(CommandTable& table);  // versions, mode, reset, bootloader

// Every family, in order.
CommandTable defaultCommandTable();

}  // namespace sim
