// SPI0: settings, the bus begin/end and transfers. MISO is looped back to MOSI unless the state
// scripts what the target sends.
#include "tools/vexo-sim/DeviceModel.h"

namespace sim {

namespace {

// The byte the target shifts out while `sent` goes in.
int misoFor(int sent, DeviceState& state) {
  if (state.spiMiso.isEmpty()) return sent;
  return state.spiMiso.takeFirst();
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
  // Buffered transfer: the buffer goes out and what comes in takes its place.
  table.addPrefix("SPI0 TXRX BUF0 ", [](const QByteArray& command, DeviceState& state) {
    const QByteArray count = command.mid(15);
    if (!decimalIn(1, 4096)(count) || count.toLongLong() > state.buffer.size())
      return answer(state, "-NG");
    for (qsizetype i = 0; i < count.toLongLong(); ++i) {
      const std::optional<int> sent = byteOfWord(state.buffer.at(i));
      if (!sent) return answer(state, "-NG");
      state.buffer[i] = byteHex(misoFor(*sent, state));
    }
    return answer(state, "-OK");
  });
  table.addPrefix("SPI0 WHR 0 ", [](const QByteArray& command, DeviceState& state) {
    const QList<QByteArray> words = command.mid(11).split(' ');  // count, data
    if (words.size() != 2 || !decimalIn(1, 4096)(words.at(0)) ||
        words.at(1).size() != words.at(0).toLongLong() * 2)
      return answer(state, "-NG");
    QList<QByteArray> received;
    for (qsizetype i = 0; i < words.at(1).size(); i += 2) {
      const std::optional<int> sent = byteOfWord(words.at(1).mid(i, 2));
      if (!sent) return answer(state, "-NG");
      received << byteHex(misoFor(*sent, state));
    }
    return answer(state, "-SPI0 RXD " + received.join(' '));
  });
}

}  // namespace sim
