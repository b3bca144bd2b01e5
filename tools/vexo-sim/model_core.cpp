// Identity, operating mode, reset and bootloader.
#include "tools/vexo-sim/DeviceModel.h"

#include <QDir>
#include <QFile>

namespace sim {

namespace {

Handler version(QByteArray DeviceState::*field, const QByteArray& word) {
  return [field, word](const QByteArray&, DeviceState& state) {
    const QByteArray& value = state.*field;
    return answer(state, value.isEmpty() ? QByteArray("-NG") : "-" + word + " " + value);
  };
}

// The adapter restarts: it may confirm, then it is gone. A hang-up discards input the program has
// not read yet, so the confirmation gets a moment to be read.
Reply leave(const QByteArray&, DeviceState& state) {
  Reply reply = state.answerReset ? answer(state, "-OK") : Reply::silence();
  return reply.then("", 100).thenUnplug();
}

// Into the bootloader: its volume, holding the marker file, comes up as the adapter goes.
Reply enterBootloader(const QByteArray& command, DeviceState& state) {
  if (!state.bootloaderFolder.isEmpty()) {
    QFile marker(QDir(QString::fromLocal8Bit(state.bootloaderFolder)).filePath(QStringLiteral("INFO.TXT")));
    if (marker.open(QIODevice::WriteOnly)) marker.write("Vexo bootloader\r\n");
  }
  return leave(command, state);
}

}  // namespace

void addCoreCommands(CommandTable& table) {
  for (const QByteArray& word : {QByteArray("FWVER"), QByteArray("HWVER"), QByteArray("CMDVER")}) {
    QByteArray DeviceState::*field = word == "FWVER"   ? &DeviceState::fwVersion
                                     : word == "HWVER" ? &DeviceState::hwVersion
                                                       : &DeviceState::cmdVersion;
    table.addExact("+" + word, version(field, word));
    table.addExact("+" + word + " ?", version(field, word));
  }

  table.addExact("+MODE 0 ?", [](const QByteArray&, DeviceState& state) {
    return answer(state, "-MODE 0 " + state.mode);
  });
  table.addPrefix("+MODE 0 ", [](const QByteArray& command, DeviceState& state) {
    const QByteArray word = command.mid(8);
    for (const QByteArray& mode : state.acceptedModes) {
      if (sameText(word, mode)) {
        state.mode = mode;
        return answer(state, "-OK");
      }
    }
    return answer(state, "-NG");
  });

  table.addExact("+RESET", leave);
  table.addExact("+BTLDR", enterBootloader);
}

}  // namespace sim
