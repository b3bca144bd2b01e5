#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

#include "support/RecordingServices.h"
#include "protocol/adapterWindow.h"

class serialQueue;

// A main window for protocol tests: every update and control write is recorded in order; the
// controls the protocol reads hold plain state that tests set. While it lives it is the registered
// window (adapterWindow::instance()); its services, installed meanwhile, are recorded in the same
// call list.
class RecordingWindow : public adapterWindow {
 public:
  struct Call {
    QString name;
    QVariantList args;
    QString text() const;  // "updateI2CPanel(SCAN, 1)"
  };

  RecordingWindow();
  ~RecordingWindow() override;
  RecordingWindow(const RecordingWindow&) = delete;
  RecordingWindow& operator=(const RecordingWindow&) = delete;

  QList<Call> calls;
  QStringList callTexts() const;
  // Texts of the calls with this name, in order.
  QStringList callsNamed(const QString& name) const;
  void clearCalls();
  // Runs after each call has been recorded.
  std::function<void(const Call&)> onCall;

  RecordingServices services;
  std::shared_ptr<serialQueue> queue;
  std::shared_ptr<tarvoHostAdapter> adapter;  // what tarvo() returns
  SerialPort* port = nullptr;                 // what comPort() returns

  // Control state.
  QString modeFooter = QStringLiteral("Mode : Disconnected");
  QString fwVersion, hwVersion, cmdVersion;
  bool i2cReadEnabled = false, i2cReadRegisterEnabled = false, i2cWriteEnabled = false;
  QList<QStringList> i2cLog;  // five cells per row
  int i2cSelectedRow = -1;
  bool address7bit = true;
  int spiClockRow = -1;
  int spiChipSelect = -1;
  QString spiPolarity = QStringLiteral("Active Low");
  QString spiTransfer;
  QString spiLog;
  int spiLogScrollTop = 0;

  serialQueue& commandQueue() override;
  std::shared_ptr<tarvoHostAdapter> tarvo() const override;
  SerialPort* comPort() override;

  void updateI2CPanel(const QString& key, qint64 value) override;
  void updateSPIPanel(const QString& key, qint64 value) override;
  void updateUARTPanel(const QString& key, qint64 value, const QString& text) override;
  void updateIOpinMode(qint64 pin, const QString& mode) override;
  void updateIOPinValue(qint64 pin, const QString& value) override;
  void updateIOPinChipSelect(qint64 pin) override;
  void updateTabsBasedOnMode(const QString& mode) override;
  void updateDeviceFirmware(bool quiet) override;
  void disconnect(qint64 delayMs) override;
  void quitApplication() override;
  void showUartBridgeRunning() override;

  QString modeFooterText() const override;
  void setModeFooterText(const QString& text) override;
  QString fwVersionText() const override;
  void setFWVersionText(const QString& text) override;
  QString hwVersionText() const override;
  void setHWVersionText(const QString& text) override;
  QString cmdVersionText() const override;
  void setCMDVersionText(const QString& text) override;

  void setI2CReadEnabled(bool enabled) override;
  void setI2CReadRegisterEnabled(bool enabled) override;
  void setI2CWriteEnabled(bool enabled) override;
  void appendI2CLogRow(const QString& firstCell) override;
  void setI2CLogCell(int row, int column, const QString& text) override;
  int i2cLogRowCount() const override;
  void selectI2CLogRow(int row) override;
  bool isAddress7bit() const override;

  void setSPIClockRow(int row) override;
  int spiChipSelectRow() const override;
  void setSPIChipSelectRow(int row) override;
  QString spiChipSelectText() const override;
  QString spiPolarityText() const override;
  QString spiTransferText() const override;
  void appendSPILog(const QString& text) override;
  QString spiLogText() const override;
  int spiLogLineOfPosition(int position) const override;
  void setSPILogScrollTop(int line) override;

 private:
  void record(const QString& name, const QVariantList& args = {});

  adapterWindow* previousWindow_ = nullptr;
};
