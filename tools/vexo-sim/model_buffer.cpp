// BUF0: the adapter's transfer buffer, written in words at an offset and read back.
#include <algorithm>
#include <cctype>

#include "tools/vexo-sim/DeviceModel.h"

namespace sim {

// Reads the leading hex digits, after an optional 0x, and ignores what follows; e.g. "0x1Fz" gives
// 31 and "A5" gives 165, while "zz" or "1FF" (511) give nothing.
std::optional<int> byteOfWord(const QByteArray& word) {
  const qsizetype first = word.size() >= 2 && sameText(word.left(2), "0x") ? 2 : 0;
  const qsizetype end = std::find_if_not(word.begin() + first, word.end(),
                                         [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }) - word.begin();
  if (end == first) return std::nullopt;
  bool ok = false;
  const qlonglong value = word.mid(first, end - first).toLongLong(&ok, 16);
  if (!ok || value > 255) return std::nullopt;
  return int(value);
}

// e.g. 10 gives "0A".
QByteArray byteHex(int value) { return QByteArray::number(value, 16).toUpper().rightJustified(2, '0'); }

void addBufferCommands(CommandTable& table) {
  table.addExact("BUF0 CLEAR", [](const QByteArray&, DeviceState& state) {
    state.buffer.clear();
    return answer(state, "-OK");
  });
  table.addPrefix("BUF0 WRITE ", [](const QByteArray& command, DeviceState& state) {
    QList<QByteArray> words = command.mid(11).split(' ');  // offset, then the bytes
    if (!decimalIn(0, 4095)(words.first())) return answer(state, "-NG");
    const qsizetype offset = words.takeFirst().toLongLong();
    // Empty words from repeated spaces are dropped, so "BUF0 WRITE 0 01  02" writes two bytes.
    words.removeAll(QByteArray());
    // Writes that would end past the 4096-byte buffer are refused.
    if (offset + words.size() > 4096) return answer(state, "-NG");
    while (state.buffer.size() < offset + words.size()) state.buffer << "00";
    for (qsizetype i = 0; i < words.size(); ++i) state.buffer[offset + i] = words.at(i);
    return answer(state, "-OK");
  });
  // Read back as two hexadecimal digits a byte, however the bytes were written.
  table.addPrefix("BUF0 READ ", [](const QByteArray& command, DeviceState& state) {
    const QByteArray count = command.mid(10);
    if (!decimalIn(1, 4096)(count)) return answer(state, "-NG");
    QList<QByteArray> words;
    for (qsizetype i = 0; i < count.toLongLong(); ++i) {
      // Positions never written read as 0; a stored word with no hex digits, or with a value over
      // 255, makes the whole read answer -NG.
      const std::optional<int> byte = i < state.buffer.size() ? byteOfWord(state.buffer.at(i)) : 0;
      if (!byte) return answer(state, "-NG");
      words << byteHex(*byte);
    }
    return answer(state, "-BUF0 " + words.join(' '));
  });
}

}  // namespace sim
