// I2C0 SCAN: the single-address scan and the whole-bus scan, whose lines can be spread over
// several writes the way a slow bus makes the real adapter answer.
#include <algorithm>

#include "tools/vexo-sim/DeviceModel.h"

namespace sim {

namespace {

QByteArray hex2(int value) { return QByteArray::number(value, 16).toUpper().rightJustified(2, '0'); }

bool pulledUp(const DeviceState& state) { return state.i2cPullEnabled || state.i2cExternalPullUps; }

QByteArray scanLine(const DeviceState& state, int address) {
  return "-I2C0 SCAN 0x" + hex2(address) + (state.i2cDevices.contains(address) ? " OK" : " NG");
}

// The address is sent in decimal, in its 8-bit form.
Reply scanAddress(const QByteArray& command, DeviceState& state) {
  const QByteArray word = command.mid(10);
  if (!pulledUp(state) || !decimalIn(0, 255)(word)) return answer(state, "-NG");
  return answer(state, scanLine(state, word.toInt()));
}

Reply scanBus(const QByteArray&, DeviceState& state) {
  if (!pulledUp(state)) return answer(state, "-NG");
  auto text = [&state](const QByteArray& line) {
    return withEnding(state.lowerCase ? line.toLower() : line, state.lineEnding);
  };
  QList<QByteArray> lines;
  for (int address : state.i2cScanAddresses) lines << text(scanLine(state, address));

  // Device lines spread evenly over the bursts; the end goes with the last of them or alone.
  const int bursts = std::max(1, state.i2cScanBursts);
  const int lineBursts = state.i2cScanEndAlone ? std::max(1, bursts - 1) : bursts;
  QList<QByteArray> chunks(lineBursts);
  for (qsizetype i = 0; i < lines.size(); ++i) chunks[i * lineBursts / lines.size()] += lines[i];
  if (state.i2cScanEndAlone && bursts > 1) chunks << QByteArray();
  if (state.i2cScanSplitEnd) {
    chunks.last() += state.lowerCase ? "-i2c0 " : "-I2C0 ";
    chunks << text("SCAN OK");
  } else {
    chunks.last() += text("-I2C0 SCAN OK");
  }

  Reply reply;
  for (qsizetype i = 0; i < chunks.size(); ++i) reply.then(chunks[i], i == 0 ? 0 : state.i2cScanGapMs);
  return reply;
}

}  // namespace

void addScanCommands(CommandTable& table) {
  table.addExact("I2C0 SCAN", scanBus);
  table.addPrefix("I2C0 SCAN ", scanAddress);
}

}  // namespace sim
