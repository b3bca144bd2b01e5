// UART0 settings. The bridge itself (BEGIN, the escape and the payload) is modelled separately.
#include "tools/vexo-sim/DeviceModel.h"

namespace sim {

void addUARTCommands(CommandTable& table) {
  addSetting(table, "UART0 BAUD ", &DeviceState::uartBaud, decimalIn(300, 1000000));
  addSetting(table, "UART0 DATABITS ", &DeviceState::uartDataBits, oneOf({"5", "6", "7", "8"}));
  addSetting(table, "UART0 PARITY ", &DeviceState::uartParity, oneOf({"None", "Odd", "Even"}));
  addSetting(table, "UART0 STOPBITS ", &DeviceState::uartStopBits, oneOf({"1", "2"}));
}

}  // namespace sim
