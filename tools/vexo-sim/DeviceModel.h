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
#include <QMap>
#include <array>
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
  // "+BTLDR" with a folder set here also puts "INFO.TXT" into it: the bootloader's volume, as
  // a test's volume list shows it, appears while the adapter drops off the line.
  QByteArray bootloaderFolder;

  // While set, received bytes go to the bridge hook (Simulator::setBridgeHook) instead of being
  // framed as commands; only a line equal to bridgeEscape is still dispatched through the table.
  bool bridgeMode = false;
  QByteArray bridgeEscape = "+++UART0";

  // IO pins and the RGB LED (model_pins.cpp).
  struct Pin {
    QByteArray mode = "DIN";    // DIN, DOUT, PWM, AIN or AOUT
    QByteArray value = "LOW";   // last value set; DIN reads inputLevel, AIN analogReading
    QByteArray pwmFreq = "1000";
  };
  std::array<Pin, 5> pins{};
  QByteArray inputLevel = "HIGH";
  QByteArray analogReading = "2048 1.65";  // raw count, then volts
  QByteArray led = "0 0 0";

  // I2C bus (model_i2c.cpp): devices by 8-bit address, each a 256-byte memory whose first
  // written byte after START (or in WHR) sets the register pointer.
  struct I2CDevice {
    QByteArray memory = QByteArray(256, '\0');
    int pointer = 0;
  };
  QByteArray i2cClockHz = "400000";
  bool i2cPullEnabled = false;
  QMap<int, I2CDevice> i2cDevices{{0xA0, {}}, {0x42, {}}};
  int i2cTarget = -1;           // 8-bit address after START, -1 outside a transaction
  bool i2cPointerSet = false;   // the transaction's first WRITE set the pointer

  // Transfer buffer (model_buffer.cpp): the words written with BUF0 WRITE, by offset.
  QList<QByteArray> buffer;

  // SPI (model_spi.cpp). The bus is looped back (what goes out comes in) except while spiMiso
  // holds bytes: each byte shifted in is then taken from its front.
  QList<int> spiMiso;
  QByteArray spiOrder = "MSBFIRST";
  QByteArray spiClockHz = "1000000";
  QByteArray spiTxBits = "8";
  QByteArray spiMode = "0";
  QList<QByteArray> spiAcceptedClocksHz{"24000000", "12000000", "8000000", "6000000", "4000000",
                                        "3000000",  "2000000",  "1000000", "800000",  "500000"};

  // UART settings (model_uart.cpp).
  QByteArray uartBaud = "115200";
  QByteArray uartDataBits = "8";
  QByteArray uartParity = "None";
  QByteArray uartStopBits = "1";

  // I2C scans (model_scan.cpp). The bus counts as pulled up with the internal pull-ups enabled or
  // with external resistors fitted; otherwise every scan is refused with "-NG". The whole-bus scan
  // reports each address of i2cScanAddresses ("OK" when a device answers, else "NG"), then
  // "-I2C0 SCAN OK", spread over i2cScanBursts writes i2cScanGapMs apart.
  bool i2cExternalPullUps = true;
  QList<int> i2cScanAddresses = evenAddresses();
  int i2cScanBursts = 1;
  int i2cScanGapMs = 150;
  bool i2cScanEndAlone = false;  // the end line in a burst of its own
  bool i2cScanSplitEnd = false;  // the end line cut after "-I2C0 ", so a burst begins "SCAN OK"

  // UART bridge (model_bridge.cpp). "UART0 BEGIN" enters bridge mode unless bridgeRefused;
  // "+++UART0" is answered bridgeExitReply and leaves it unless that is "-NG". With loopbackBridge
  // as the simulator's bridge hook, payload comes back as received traffic after bridgeEchoDelayMs.
  bool bridgeRefused = false;
  QByteArray bridgeExitReply = "-OK";
  int bridgeEchoDelayMs = 150;

  // Every 8-bit address a whole-bus scan visits.
  static QList<int> evenAddresses() {
    QList<int> addresses;
    for (int address = 0; address < 256; address += 2) addresses << address;
    return addresses;
  }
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
// A setting held as text in `field`: "<prefix>?" is answered "-<prefix><value>", and
// "<prefix><word>" stores the word as `stored(word)` when `accepts(word)`, answering "-OK", else
// "-NG". `prefix` ends in a blank ("SPI0 MODE ").
using WordTest = std::function<bool(const QByteArray& word)>;
using WordMap = std::function<QByteArray(const QByteArray& word)>;
void addSetting(CommandTable& table, const QByteArray& prefix, QByteArray DeviceState::*field,
                WordTest accepts, WordMap stored = {});
// Word tests for addSetting and the families.
WordTest oneOf(const QList<QByteArray>& words);  // letter case ignored
WordTest decimalIn(qint64 low, qint64 high);

void addPinCommands(CommandTable& table);     // IO0..IO4 and the LED
void addI2CCommands(CommandTable& table);     // I2C0 (plain answers; scans excepted)
void addBufferCommands(CommandTable& table);  // BUF0
void addSPICommands(CommandTable& table);     // SPI0
void addUARTCommands(CommandTable& table);    // UART0 settings
void addScanCommands(CommandTable& table);    // I2C0 SCAN: single address and whole bus
void addBridgeCommands(CommandTable& table);  // UART0 BEGIN and the +++UART0 escape
// The byte a buffer or data word stands for: hexadecimal digits, "0x" in front or not; whatever
// follows the digits (a comma) is ignored. Nothing for a word without digits or above FF.
std::optional<int> byteOfWord(const QByteArray& word);
// A byte as two upper-case hexadecimal digits.
QByteArray byteHex(int value);
// A bridge hook (Simulator::setBridgeHook) that sends the payload back as UART traffic.
Reply loopbackBridge(const QByteArray& payload, DeviceState& state);

// Every family, in order.
CommandTable defaultCommandTable();

}  // namespace sim
