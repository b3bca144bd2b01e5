// IO0..IO4: pin modes, values and PWM frequencies; the RGB LED.
#include "tools/vexo-sim/DeviceModel.h"

namespace sim {

namespace {

// IO1 is the one pin with an analog output; the others can do PWM instead.
bool pinSupports(int pin, const QByteArray& mode) {
  // AOUT is allowed only on IO1 and PWM on every pin but IO1; DIN, DOUT and AIN are accepted on
  // any pin.
  if (sameText(mode, "AOUT")) return pin == 1;
  if (sameText(mode, "PWM")) return pin != 1;
  return oneOf({"DIN", "DOUT", "AIN"})(mode);
}

// Input modes report the state-wide inputLevel or analogReading, so every DIN pin reads the same;
// output modes echo the last VALUE that was set.
QByteArray pinReading(const DeviceState& state, const DeviceState::Pin& pin) {
  if (sameText(pin.mode, "DIN")) return state.inputLevel;
  if (sameText(pin.mode, "AIN")) return state.analogReading;
  return pin.value;
}

void addPin(CommandTable& table, int n) {
  const QByteArray io = "IO" + QByteArray::number(n);
  table.addExact(io + " MODE ?", [io, n](const QByteArray&, DeviceState& state) {
    return answer(state, "-" + io + " MODE " + state.pins[n].mode);
  });
  table.addPrefix(io + " MODE ", [n](const QByteArray& command, DeviceState& state) {
    // The mode is upper-cased before it is stored, so a later query answers "DOUT" even when
    // "dout" was sent.
    const QByteArray mode = command.mid(command.indexOf(" MODE ") + 6).toUpper();
    if (!pinSupports(n, mode)) return answer(state, "-NG");
    state.pins[n].mode = mode;
    return answer(state, "-OK");
  });
  table.addExact(io + " VALUE ?", [io, n](const QByteArray&, DeviceState& state) {
    return answer(state, "-" + io + " VALUE " + pinReading(state, state.pins[n]));
  });
  table.addPrefix(io + " VALUE ", [n](const QByteArray& command, DeviceState& state) {
    const QByteArray value = command.mid(command.indexOf(" VALUE ") + 7);
    // Either HIGH/LOW or a decimal from 0 to 65535; the text is stored exactly as sent.
    if (!oneOf({"HIGH", "LOW"})(value) && !decimalIn(0, 65535)(value)) return answer(state, "-NG");
    state.pins[n].value = value;
    return answer(state, "-OK");
  });
  table.addPrefix(io + " PWMFREQ ", [n](const QByteArray& command, DeviceState& state) {
    const QByteArray freq = command.mid(command.indexOf(" PWMFREQ ") + 9);
    if (!decimalIn(1, 1000000)(freq)) return answer(state, "-NG");
    state.pins[n].pwmFreq = freq;
    return answer(state, "-OK");
  });
}

}  // namespace

void addPinCommands(CommandTable& table) {
  // IO0 to IO4 each get their own MODE, VALUE and PWMFREQ handlers, all bound to the pin's index.
  for (int n = 0; n < 5; ++n) addPin(table, n);

  table.addPrefix("+LED ", [](const QByteArray& command, DeviceState& state) {
    // The colour words are split on single blanks, so exactly three decimal words from 0 to 255
    // are needed; the text is kept verbatim.
    const QList<QByteArray> colours = command.mid(5).split(' ');
    if (colours.size() != 3) return answer(state, "-NG");
    for (const QByteArray& c : colours)
      if (!decimalIn(0, 255)(c)) return answer(state, "-NG");
    state.led = command.mid(5);
    return answer(state, "-OK");
  });
}

}  // namespace sim
