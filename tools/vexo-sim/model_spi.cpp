// SPI0: settings, the bus begin/end and transfers. MISO is looped back to MOSI.
#include "tools/vexo-sim/DeviceModel.h"

namespace sim {

namespace {

QByteArray spaced(const QByteArray& hexRun) {
  QList<QByteArray> bytes;
  for (qsizetype i = 0; i + 1 < hexRun.size(); i += 2) bytes << hexRun.mid(i, 2).toUpper();
  return bytes.join(' ');
}

}  // namespace

void addSPICommands(CommandTable& table) {
  addSetting(table, "SPI0 ORDER ", &DeviceState::spiOrder, oneOf({"LSB", "MSB"}),
             [](const QByteArray& word) { return word.toUpper() + "FIRST"; });
  table.addExact("SPI0 CLK ?", [](const QByteArray&, DeviceState& state) {
    return answer(state, "-SPI0 CLK " + state.spiClockHz);
  });
  table.addPrefix("SPI0 CLK ", [](const QByteArray& command, DeviceState& state) {
    const QByteArray hz = command.mid(9);
    if (!state.spiAcceptedClocksHz.contains(hz)) return answer(state, "-NG");
    state.spiClockHz = hz;
    return answer(state, "-OK");
  });
  addSetting(table, "SPI0 TXBITS ", &DeviceState::spiTxBits, oneOf({"8", "16"}));
  addSetting(table, "SPI0 MODE ", &DeviceState::spiMode, decimalIn(0, 3));

  table.addExact("SPI0 BEGIN", [](const QByteArray&, DeviceState& state) { return answer(state, "-OK"); });
  table.addExact("SPI0 END", [](const QByteArray&, DeviceState& state) { return answer(state, "-OK"); });
  // Buffered transfer: the buffer is sent and, looped back, received unchanged.
  table.addPrefix("SPI0 TXRX BUF0 ", [](const QByteArray& command, DeviceState& state) {
    const QByteArray count = command.mid(15);
    if (!decimalIn(1, 4096)(count) || count.toLongLong() > state.buffer.size())
      return answer(state, "-NG");
    return answer(state, "-OK");
  });
  table.addPrefix("SPI0 WHR 0 ", [](const QByteArray& command, DeviceState& state) {
    const QList<QByteArray> words = command.mid(11).split(' ');  // count, data
    if (words.size() != 2 || !decimalIn(1, 4096)(words.at(0)) ||
        words.at(1).size() != words.at(0).toLongLong() * 2)
      return answer(state, "-NG");
    return answer(state, "-SPI0 RXD " + spaced(words.at(1)));
  });
}

}  // namespace sim
