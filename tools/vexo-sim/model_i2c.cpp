// I2C0: clock, pull-ups, transactions and the write-and-read form. Devices are small
// memories: the first byte written in a transaction sets the register pointer, later bytes are
// stored from there, reads continue from it. Scans are in model_scan.cpp.
#include <optional>

#include "tools/vexo-sim/DeviceModel.h"

namespace sim {

namespace {

// A number word as the program sends it: "0x" hexadecimal, "0b" binary, else decimal.
std::optional<qint64> numberWord(const QByteArray& word) {
  // ok stays false when no branch matches, so a word that is neither prefixed nor plain decimal up
  // to 2^40 gives nullopt; a bare "0x" is only two characters, so it falls to the decimal test and
  // fails it.
  bool ok = false;
  qint64 value = 0;
  if (word.size() > 2 && sameText(word.left(2), "0x"))
    value = word.mid(2).toLongLong(&ok, 16);
  else if (word.size() > 2 && sameText(word.left(2), "0b"))
    value = word.mid(2).toLongLong(&ok, 2);
  else if (decimalIn(0, 1LL << 40)(word))
    value = word.toLongLong(&ok);
  // A sign after the prefix, as in "0x-5", still parses, so negative values are turned away here.
  if (!ok || value < 0) return std::nullopt;
  return value;
}

// A data byte of the buffer or of a WHR run: hexadecimal with or without "0x".
std::optional<int> hexByte(const QByteArray& word) {
  // Only a leading "0x" is stripped, so "0x1F" and "1F" both give 31, while "0x" alone leaves no
  // digits and is refused below.
  const QByteArray digits = word.size() > 2 && sameText(word.left(2), "0x") ? word.mid(2) : word;
  bool ok = false;
  const int value = digits.toInt(&ok, 16);
  if (!ok || digits.isEmpty() || value < 0 || value > 255) return std::nullopt;
  return value;
}

// Two uppercase hex digits, zero-padded; for example, 10 gives "0A".
QByteArray hex2(int value) { return QByteArray::number(value, 16).toUpper().rightJustified(2, '0'); }

// The first byte of a transaction sets the pointer instead of being stored, and pointerSet carries
// that fact across calls: START and WRITE share state.i2cPointerSet, while WHR passes its own
// local flag. Later bytes are stored at the pointer, which then wraps at the memory size; with 256
// bytes, pointer 255 moves to 0.
void store(DeviceState& state, int address, int byte, bool& pointerSet) {
  DeviceState::I2CDevice& device = state.i2cDevices[address];
  if (!pointerSet) {
    device.pointer = byte;
    pointerSet = true;
    return;
  }
  device.memory[device.pointer] = static_cast<char>(byte);
  device.pointer = (device.pointer + 1) % device.memory.size();
}

// Reads start at the device's current pointer and advance and wrap as store does, so one read
// continues where the last one stopped; the bytes come back as space-separated two-digit hex.
QByteArray readBytes(DeviceState& state, int address, qint64 count) {
  DeviceState::I2CDevice& device = state.i2cDevices[address];
  QList<QByteArray> bytes;
  for (qint64 i = 0; i < count; ++i) {
    bytes << hex2(static_cast<unsigned char>(device.memory.at(device.pointer)));
    device.pointer = (device.pointer + 1) % device.memory.size();
  }
  return bytes.join(' ');
}

// The address word starts after the 11 characters of "I2C0 START ". A known address opens the
// transaction and clears the pointer flag, so the next byte written sets the pointer again.
Reply start(const QByteArray& command, DeviceState& state) {
  const auto address = numberWord(command.mid(11));
  if (!address || !state.i2cDevices.contains(int(*address))) return answer(state, "-NG");
  state.i2cTarget = int(*address);
  state.i2cPointerSet = false;
  return answer(state, "-OK");
}

// An i2cTarget of -1 means no transaction is open, and writes are then refused.
Reply write(const QByteArray& command, DeviceState& state) {
  if (state.i2cTarget < 0) return answer(state, "-NG");
  const QByteArray operand = command.mid(11);
  // BUF0 n writes the first n buffer words as hex bytes; a bad word stops with -NG after the bytes
  // before it were already stored.
  if (startsWithText(operand, "BUF0 ")) {
    const auto count = numberWord(operand.mid(5));
    if (!count || *count > state.buffer.size()) return answer(state, "-NG");
    for (qint64 i = 0; i < *count; ++i) {
      const auto byte = hexByte(state.buffer.at(i));
      if (!byte) return answer(state, "-NG");
      store(state, state.i2cTarget, *byte, state.i2cPointerSet);
    }
    return answer(state, "-OK");
  }
  // A single byte in any numberWord form, from 0 to 255.
  const auto byte = numberWord(operand);
  if (!byte || *byte > 255) return answer(state, "-NG");
  store(state, state.i2cTarget, int(*byte), state.i2cPointerSet);
  return answer(state, "-OK");
}

// END always closes the transaction but answers -NG when none was open.
Reply end(const QByteArray&, DeviceState& state) {
  const bool inTransaction = state.i2cTarget >= 0;
  state.i2cTarget = -1;
  return answer(state, inTransaction ? "-OK" : "-NG");
}

// REQ needs no transaction and leaves i2cTarget alone, reading from the pointer the device already
// holds; count must be 1 to 256.
Reply request(const QByteArray& command, DeviceState& state) {
  const QList<QByteArray> words = command.split(' ');  // I2C0 REQ addr count
  if (words.size() != 4) return answer(state, "-NG");
  const auto address = numberWord(words.at(2));
  const auto count = numberWord(words.at(3));
  if (!address || !count || *count < 1 || *count > 256 || !state.i2cDevices.contains(int(*address)))
    return answer(state, "-NG");
  return answer(state, "-I2C0 RXD " + readBytes(state, int(*address), *count));
}

// WHR uses its own pointer flag, so its first data byte always sets the pointer whatever START
// did. The data is wcount*2 hex characters; for example, wcount 2 with "1005" sets the pointer to
// 0x10 and stores 0x05 there. The stop word is not looked at.
Reply writeRead(const QByteArray& command, DeviceState& state) {
  const QList<QByteArray> words = command.split(' ');  // I2C0 WHR addr stop rcount wcount data
  if (words.size() != 7) return answer(state, "-NG");
  const auto address = numberWord(words.at(2));
  const auto readCount = numberWord(words.at(4));
  const auto writeCount = numberWord(words.at(5));
  const QByteArray& data = words.at(6);
  if (!address || !readCount || !writeCount || *readCount > 256 || data.size() != *writeCount * 2 ||
      !state.i2cDevices.contains(int(*address)))
    return answer(state, "-NG");
  bool pointerSet = false;
  for (qint64 i = 0; i < *writeCount; ++i) {
    const auto byte = hexByte(data.mid(i * 2, 2));
    if (!byte) return answer(state, "-NG");
    store(state, int(*address), *byte, pointerSet);
  }
  // A read count of 0 writes only and answers a plain -OK.
  if (*readCount == 0) return answer(state, "-OK");
  return answer(state, "-I2C0 RXD " + readBytes(state, int(*address), *readCount));
}

}  // namespace

void addI2CCommands(CommandTable& table) {
  addSetting(table, "I2C0 CLK ", &DeviceState::i2cClockHz, decimalIn(1000, 3400000));
  table.addExact("I2C0 PULL ?", [](const QByteArray&, DeviceState& state) {
    return answer(state, state.i2cPullEnabled ? "-I2C0 PULL ENABLED" : "-I2C0 PULL DISABLED");
  });
  table.addPrefix("I2C0 PULL ", [](const QByteArray& command, DeviceState& state) {
    const QByteArray word = command.mid(10);
    if (!oneOf({"EN", "DIS"})(word)) return answer(state, "-NG");
    state.i2cPullEnabled = sameText(word, "EN");
    return answer(state, "-OK");
  });
  table.addPrefix("I2C0 START ", start);
  table.addPrefix("I2C0 WRITE ", write);
  table.addPrefix("I2C0 END", end);
  table.addPrefix("I2C0 REQ ", request);
  table.addPrefix("I2C0 WHR ", writeRead);
}

}  // namespace sim
