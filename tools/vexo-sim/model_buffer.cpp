// BUF0: the adapter's transfer buffer, written in words at an offset and read back.
#include "tools/vexo-sim/DeviceModel.h"

namespace sim {

void addBufferCommands(CommandTable& table) {
  table.addExact("BUF0 CLEAR", [](const QByteArray&, DeviceState& state) {
    state.buffer.clear();
    return answer(state, "-OK");
  });
  table.addPrefix("BUF0 WRITE ", [](const QByteArray& command, DeviceState& state) {
    QList<QByteArray> words = command.mid(11).split(' ');  // offset, then the bytes
    if (!decimalIn(0, 4095)(words.first())) return answer(state, "-NG");
    const qsizetype offset = words.takeFirst().toLongLong();
    words.removeAll(QByteArray());
    if (offset + words.size() > 4096) return answer(state, "-NG");
    while (state.buffer.size() < offset + words.size()) state.buffer << "00";
    for (qsizetype i = 0; i < words.size(); ++i) state.buffer[offset + i] = words.at(i);
    return answer(state, "-OK");
  });
  table.addPrefix("BUF0 READ ", [](const QByteArray& command, DeviceState& state) {
    const QByteArray count = command.mid(10);
    if (!decimalIn(1, 4096)(count)) return answer(state, "-NG");
    QList<QByteArray> words = state.buffer.mid(0, count.toLongLong());
    while (words.size() < count.toLongLong()) words << "00";
    return answer(state, "-BUF0 " + words.join(' '));
  });
}

}  // namespace sim
