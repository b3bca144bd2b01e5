/*
 * Holds the shared helpers of the device model and its command table. Answers are built as text
 * lines, each lowered when state.lowerCase is set and given the state's line ending, then joined
 * into one raw reply. Commands match case-insensitively, by exact text or by prefix. The table
 * tries its entries in the order they were added and the first match answers, so in
 * defaultCommandTable an earlier group's entry wins over a later one that also matches.
 */
#include "tools/vexo-sim/DeviceModel.h"

namespace sim {

QByteArray withEnding(const QByteArray& text, LineEnding ending) {
  switch (ending) {
    case LineEnding::CrLf:
      return text + "\r\n";
    case LineEnding::Lf:
      return text + "\n";
    case LineEnding::Cr:
      return text + "\r";
    case LineEnding::None:
      return text;
    case LineEnding::LeadingCrLf:
      // This ending goes before the text rather than after it.
      return "\r\n" + text;
  }
  return text;
}

Reply answer(const DeviceState& state, const QByteArray& text) {
  return answerLines(state, {text});
}

Reply answerLines(const DeviceState& state, const QList<QByteArray>& lines) {
  QByteArray bytes;
  for (const QByteArray& line : lines) bytes += withEnding(state.lowerCase ? line.toLower() : line, state.lineEnding);
  return Reply::raw(bytes);
}

bool sameText(const QByteArray& command, const QByteArray& text) {
  return command.compare(text, Qt::CaseInsensitive) == 0;
}

bool startsWithText(const QByteArray& command, const QByteArray& prefix) {
  // The size check comes first so first() never asks for more bytes than the command has; e.g.
  // "+MODE 0" does not match the prefix "+MODE 0 ".
  return command.size() >= prefix.size() && sameText(command.first(prefix.size()), prefix);
}

void CommandTable::add(Matcher matcher, Handler handler) {
  entries_.push_back({std::move(matcher), std::move(handler)});
}

void CommandTable::addExact(const QByteArray& text, Handler handler) {
  add([text](const QByteArray& command) { return sameText(command, text); }, std::move(handler));
}

void CommandTable::addPrefix(const QByteArray& prefix, Handler handler) {
  add([prefix](const QByteArray& command) { return startsWithText(command, prefix); }, std::move(handler));
}

std::optional<Reply> CommandTable::dispatch(const QByteArray& command, DeviceState& state) const {
  for (const Entry& entry : entries_) {
    // Later entries are not tried once one matches.
    if (entry.matcher(command)) return entry.handler(command, state);
  }
  return std::nullopt;
}

CommandTable defaultCommandTable() {
  CommandTable table;
  addCoreCommands(table);
  addPinCommands(table);
  addScanCommands(table);
  addI2CCommands(table);
  addBufferCommands(table);
  addSPICommands(table);
  addUARTCommands(table);
  addBridgeCommands(table);
  return table;
}

}  // namespace sim
