#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>

class SerialPort;
class serialQueue;
class tarvoHostAdapter;

// What the adapter protocol may do to the main window: its keyed update methods and the few
// controls the protocol reads or writes. The main window implements it; tests use a recording fake.
// Every call is made on the GUI thread; the worker thread never reaches the window.
class adapterWindow {
 public:
  virtual ~adapterWindow() = default;

  // The one main window, or nullptr before it exists (and in tests that set none).
  static adapterWindow* instance() { return instance_; }
  // The window registers itself when built and clears the registration when destroyed.
  static void setInstance(adapterWindow* window) { instance_ = window; }

  // Shared state the protocol reaches through the window.
  virtual serialQueue& commandQueue() = 0;
  virtual std::shared_ptr<tarvoHostAdapter> tarvo() const = 0;  // adapter in use, may be null
  virtual SerialPort* comPort() = 0;                             // the window's serial port

  // Keyed updates.
  virtual void updateI2CPanel(const QString& key, qint64 value) = 0;
  virtual void updateSPIPanel(const QString& key, qint64 value) = 0;
  virtual void updateUARTPanel(const QString& key, qint64 value, const QString& text) = 0;
  virtual void updateIOpinMode(qint64 pin, const QString& mode) = 0;
  virtual void updateIOPinValue(qint64 pin, const QString& value) = 0;
  virtual void updateIOPinChipSelect(qint64 pin) = 0;
  virtual void updateTabsBasedOnMode(const QString& mode) = 0;
  virtual void updateDeviceFirmware(bool quiet) = 0;
  virtual void disconnect(qint64 delayMs) = 0;
  // Quits the program with exit code 0 (the Exit button's way out).
  virtual void quitApplication() = 0;
  // UART tab after the adapter refused to leave its bridge: shown running again (Stop caption,
  // bridge group enabled, the four settings disabled), so it can be left by the usual ways.
  virtual void showUartBridgeRunning() = 0;

  // Footer and Device tab read-outs.
  virtual QString modeFooterText() const = 0;
  virtual void setModeFooterText(const QString& text) = 0;
  virtual QString fwVersionText() const = 0;
  virtual void setFWVersionText(const QString& text) = 0;
  virtual QString hwVersionText() const = 0;
  virtual void setHWVersionText(const QString& text) = 0;
  virtual QString cmdVersionText() const = 0;
  virtual void setCMDVersionText(const QString& text) = 0;

  // I2C tab: the three groups, the transaction log rows and the address form.
  virtual void setI2CReadEnabled(bool enabled) = 0;
  virtual void setI2CReadRegisterEnabled(bool enabled) = 0;
  virtual void setI2CWriteEnabled(bool enabled) = 0;
  virtual void appendI2CLogRow(const QString& firstCell) = 0;
  virtual void setI2CLogCell(int row, int column, const QString& text) = 0;
  virtual int i2cLogRowCount() const = 0;
  virtual void selectI2CLogRow(int row) = 0;
  virtual bool isAddress7bit() const = 0;

  // SPI tab.
  virtual void setSPIClockRow(int row) = 0;
  virtual int spiChipSelectRow() const = 0;  // -1 when no row is chosen
  virtual void setSPIChipSelectRow(int row) = 0;
  virtual QString spiChipSelectText() const = 0;
  virtual QString spiPolarityText() const = 0;
  virtual QString spiTransferText() const = 0;
  virtual void appendSPILog(const QString& text) = 0;
  virtual QString spiLogText() const = 0;
  virtual int spiLogLineOfPosition(int position) const = 0;  // lines counted from 0
  virtual void setSPILogScrollTop(int line) = 0;

 private:
  static inline adapterWindow* instance_ = nullptr;
};
