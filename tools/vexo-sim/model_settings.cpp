// Settings that the adapter holds as one word each, queried with " ?" and set with the word.
#include "tools/vexo-sim/DeviceModel.h"

namespace sim {

// Registers the exact query "prefix?", which echoes the field, and a prefix handler that takes the
// rest of the command as the word. When stored is set, it maps the accepted word before storing;
// for example, SPI turns "MSB" into "MSBFIRST".
void addSetting(CommandTable& table, const QByteArray& prefix, QByteArray DeviceState::*field,
                WordTest accepts, WordMap stored) {
  const QByteArray echo = "-" + prefix;
  table.addExact(prefix + "?", [echo, field](const QByteArray&, DeviceState& state) {
    return answer(state, echo + state.*field);
  });
  table.addPrefix(prefix, [prefix, field, accepts, stored](const QByteArray& command,
                                                            DeviceState& state) {
    const QByteArray word = command.mid(prefix.size());
    if (!accepts(word)) return answer(state, "-NG");
    state.*field = stored ? stored(word) : word;
    return answer(state, "-OK");
  });
}

WordTest oneOf(const QList<QByteArray>& words) {
  return [words](const QByteArray& word) {
    for (const QByteArray& w : words)
      if (sameText(word, w)) return true;
    return false;
  };
}

WordTest decimalIn(qint64 low, qint64 high) {
  return [low, high](const QByteArray& word) {
    // Only plain digits are allowed, with no sign or blank, and at most 18 of them so toLongLong
    // cannot overflow; "007" passes as 7.
    if (word.isEmpty() || word.size() > 18) return false;
    for (char c : word)
      if (c < '0' || c > '9') return false;
    const qint64 value = word.toLongLong();
    return value >= low && value <= high;
  };
}

}  // namespace sim
