// The UART bridge: "UART0 BEGIN" hands the line over to the bridged UART, so every byte that
// follows is payload (Simulator::setBridgeHook) until the "+++UART0" escape line.
#include "tools/vexo-sim/DeviceModel.h"

namespace sim {

void addBridgeCommands(CommandTable& table) {
  table.addExact("UART0 BEGIN", [](const QByteArray&, DeviceState& state) {
    if (state.bridgeRefused) return answer(state, "-NG");
    state.bridgeMode = true;
    return answer(state, "-OK");
  });
  table.addExact("+++UART0", [](const QByteArray&, DeviceState& state) {
    // A refusal keeps the bridge; any other answer (even bridged data) means it has stopped.
    if (!sameText(state.bridgeExitReply, "-NG")) state.bridgeMode = false;
    return answer(state, state.bridgeExitReply);
  });
}

Reply loopbackBridge(const QByteArray& payload, DeviceState& state) {
  return Reply::raw(payload, state.bridgeEchoDelayMs);
}

}  // namespace sim
