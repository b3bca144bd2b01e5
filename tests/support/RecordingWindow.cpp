/*
 * Implements the adapterWindow interface by storing what the code under test sets and logging each
 * update and set call as a Call of name and arguments; getters return the stored fields without
 * logging. The constructor routes the services' record callback into the same log, so service
 * calls and window calls share one ordered list. It also installs itself as
 * adapterWindow::instance(); the destructor puts the previous instance back only if this one is
 * still current.
 */
#include "support/RecordingWindow.h"

#include "protocol/serialQueue.h"

// Formats a call as name(arg, arg) using QVariant::toString; for example updateI2CPanel with "CLK"
// and 100 gives "updateI2CPanel(CLK, 100)".
QString RecordingWindow::Call::text() const {
  QStringList parts;
  for (const QVariant& arg : args) parts << arg.toString();
  return name + QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

RecordingWindow::RecordingWindow() : queue(std::make_shared<serialQueue>()) {
  services.record = [this](const QString& name, const QVariantList& args) { record(name, args); };
  previousWindow_ = adapterWindow::instance();
  adapterWindow::setInstance(this);
}

RecordingWindow::~RecordingWindow() {
  // Checking first means a window installed after this one is not replaced by the older previous
  // instance.
  if (adapterWindow::instance() == this) adapterWindow::setInstance(previousWindow_);
}

QStringList RecordingWindow::callTexts() const {
  QStringList texts;
  for (const Call& call : calls) texts << call.text();
  return texts;
}

QStringList RecordingWindow::callsNamed(const QString& name) const {
  QStringList texts;
  for (const Call& call : calls) {
    if (call.name == name) texts << call.text();
  }
  return texts;
}

void RecordingWindow::clearCalls() { calls.clear(); }

void RecordingWindow::record(const QString& name, const QVariantList& args) {
  calls.append(Call{name, args});
  // onCall gets a reference to the call that was just appended, which stays valid only until calls
  // changes again.
  if (onCall) onCall(calls.constLast());
}

serialQueue& RecordingWindow::commandQueue() { return *queue; }
std::shared_ptr<tarvoHostAdapter> RecordingWindow::tarvo() const { return adapter; }
SerialPort* RecordingWindow::comPort() { return port; }

// Panel, pin, tab and disconnect calls are only logged; nothing is stored, so no getter reflects
// them.
void RecordingWindow::updateI2CPanel(const QString& key, qint64 value) {
  record(QStringLiteral("updateI2CPanel"), {key, value});
}
void RecordingWindow::updateSPIPanel(const QString& key, qint64 value) {
  record(QStringLiteral("updateSPIPanel"), {key, value});
}
void RecordingWindow::updateUARTPanel(const QString& key, qint64 value, const QString& text) {
  record(QStringLiteral("updateUARTPanel"), {key, value, text});
}
void RecordingWindow::updateIOpinMode(qint64 pin, const QString& mode) {
  record(QStringLiteral("updateIOpinMode"), {pin, mode});
}
void RecordingWindow::updateIOPinValue(qint64 pin, const QString& value) {
  record(QStringLiteral("updateIOPinValue"), {pin, value});
}
void RecordingWindow::updateIOPinChipSelect(qint64 pin) {
  record(QStringLiteral("updateIOPinChipSelect"), {pin});
}
void RecordingWindow::updateTabsBasedOnMode(const QString& mode) {
  record(QStringLiteral("updateTabsBasedOnMode"), {mode});
}
void RecordingWindow::updateDeviceFirmware(bool quiet) {
  record(QStringLiteral("updateDeviceFirmware"), {quiet});
}
void RecordingWindow::disconnect(qint64 delayMs) {
  record(QStringLiteral("disconnect"), {delayMs});
}
void RecordingWindow::quitApplication() { record(QStringLiteral("quitApplication")); }
void RecordingWindow::showUartBridgeRunning() { record(QStringLiteral("showUartBridgeRunning")); }

QString RecordingWindow::modeFooterText() const { return modeFooter; }
void RecordingWindow::setModeFooterText(const QString& text) {
  modeFooter = text;
  record(QStringLiteral("setModeFooterText"), {text});
}
QString RecordingWindow::fwVersionText() const { return fwVersion; }
void RecordingWindow::setFWVersionText(const QString& text) {
  fwVersion = text;
  record(QStringLiteral("setFWVersionText"), {text});
}
QString RecordingWindow::hwVersionText() const { return hwVersion; }
void RecordingWindow::setHWVersionText(const QString& text) {
  hwVersion = text;
  record(QStringLiteral("setHWVersionText"), {text});
}
QString RecordingWindow::cmdVersionText() const { return cmdVersion; }
void RecordingWindow::setCMDVersionText(const QString& text) {
  cmdVersion = text;
  record(QStringLiteral("setCMDVersionText"), {text});
}

void RecordingWindow::setI2CReadEnabled(bool enabled) {
  i2cReadEnabled = enabled;
  record(QStringLiteral("setI2CReadEnabled"), {enabled});
}
void RecordingWindow::setI2CReadRegisterEnabled(bool enabled) {
  i2cReadRegisterEnabled = enabled;
  record(QStringLiteral("setI2CReadRegisterEnabled"), {enabled});
}
void RecordingWindow::setI2CWriteEnabled(bool enabled) {
  i2cWriteEnabled = enabled;
  record(QStringLiteral("setI2CWriteEnabled"), {enabled});
}
void RecordingWindow::appendI2CLogRow(const QString& firstCell) {
  // A new row always has five cells, the given first cell and four empty ones, which limits the
  // columns setI2CLogCell can store into.
  i2cLog.append(QStringList{firstCell, QString(), QString(), QString(), QString()});
  record(QStringLiteral("appendI2CLogRow"), {firstCell});
}
void RecordingWindow::setI2CLogCell(int row, int column, const QString& text) {
  // A row or column out of range leaves the stored table unchanged but is still logged, so a test
  // can see the attempt.
  if (row >= 0 && row < i2cLog.size() && column >= 0 && column < i2cLog[row].size()) {
    i2cLog[row][column] = text;
  }
  record(QStringLiteral("setI2CLogCell"), {row, column, text});
}
int RecordingWindow::i2cLogRowCount() const { return static_cast<int>(i2cLog.size()); }
void RecordingWindow::selectI2CLogRow(int row) {
  i2cSelectedRow = row;
  record(QStringLiteral("selectI2CLogRow"), {row});
}
bool RecordingWindow::isAddress7bit() const { return address7bit; }

void RecordingWindow::setSPIClockRow(int row) {
  spiClockRow = row;
  record(QStringLiteral("setSPIClockRow"), {row});
}
int RecordingWindow::spiChipSelectRow() const { return spiChipSelect; }
void RecordingWindow::setSPIChipSelectRow(int row) {
  spiChipSelect = row;
  record(QStringLiteral("setSPIChipSelectRow"), {row});
}
QString RecordingWindow::spiChipSelectText() const {
  static const QStringList rows{QStringLiteral("SS0/IO0"), QStringLiteral("SS1/IO1")};
  // Row 0 and row 1 map to the two texts; any other row, including -1, gives an empty string.
  return spiChipSelect >= 0 && spiChipSelect < rows.size() ? rows[spiChipSelect] : QString();
}
QString RecordingWindow::spiPolarityText() const { return spiPolarity; }
QString RecordingWindow::spiTransferText() const { return spiTransfer; }
void RecordingWindow::appendSPILog(const QString& text) {
  spiLog += text;
  record(QStringLiteral("appendSPILog"), {text});
}
QString RecordingWindow::spiLogText() const { return spiLog; }
int RecordingWindow::spiLogLineOfPosition(int position) const {
  // Counts the newlines before position, giving a line index from 0; in "a\nb\nc", position 3
  // gives 1, and a position past the end counts every newline.
  return static_cast<int>(spiLog.left(position).count(QLatin1Char('\n')));
}
void RecordingWindow::setSPILogScrollTop(int line) {
  spiLogScrollTop = line;
  record(QStringLiteral("setSPILogScrollTop"), {line});
}
