// I2C page.
#include "ui/main/MainWindow.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTreeWidget>

#include "protocol/serialQueue.h"
#include "protocol/tarvoHostAdapter.h"

void MainWindow::btnActivateI2C_Action() {}
void MainWindow::rdoI2CPullUpsDisabled_Action() {}
void MainWindow::rdoI2CPullUpsEnabled_Action() {}
bool MainWindow::txtI2CClockFreqKHz_KeyDown(const QString&) { return false; }
void MainWindow::txtI2CClockFreqKHz_ApplyValue() {}
bool MainWindow::txtI2CTargetDeviceAddress_KeyDown(const QString&) { return false; }
void MainWindow::txtI2CTargetDeviceAddress_ApplyValue() {}
void MainWindow::btnI2CScan_Action() {}
bool MainWindow::txtI2CBytesToRead_KeyDown(const QString&) { return false; }
void MainWindow::txtI2CBytesToRead_ApplyValue() {}
void MainWindow::btnI2CReadBytes_Action() {}
void MainWindow::btnI2CWriteBytes_Action() {}
bool MainWindow::txtI2CWriteBytes_KeyDown(const QString&) { return false; }
void MainWindow::txtI2CWriteBytes_TextChange() {}
bool MainWindow::txtI2CReadRegisterAddress_KeyDown(const QString&) { return false; }
void MainWindow::txtI2CReadRegisterAddress_ApplyValue() {}
void MainWindow::btnI2CReadRegister_Action() {}
bool MainWindow::txtI2CReadRegBytesToRead_KeyDown(const QString&) { return false; }
void MainWindow::txtI2CReadRegBytesToRead_ApplyValue() {}
void MainWindow::btnI2CClearLog_Action() {}
void MainWindow::btnI2CSaveLog_Action() {}

void MainWindow::updateI2CPanel(const QString&, qint64) {}
void MainWindow::endI2CScanOnDisconnect() {}
void MainWindow::setI2CReadEnabled(bool enabled) { gpbI2CRead->setEnabled(enabled); }
void MainWindow::setI2CReadRegisterEnabled(bool enabled) { gpbI2CReadRegister->setEnabled(enabled); }
void MainWindow::setI2CWriteEnabled(bool enabled) { gpbI2CWrite->setEnabled(enabled); }
void MainWindow::appendI2CLogRow(const QString&) {}
void MainWindow::setI2CLogCell(int, int, const QString&) {}
int MainWindow::i2cLogRowCount() const { return lstI2CTransactionLog->topLevelItemCount(); }
void MainWindow::selectI2CLogRow(int) {}
bool MainWindow::isAddress7bit() const { return rdoAddress7bit->isChecked(); }
