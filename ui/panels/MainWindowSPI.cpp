// SPI page.
#include "ui/main/MainWindow.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTreeWidget>

#include "protocol/serialQueue.h"
#include "protocol/tarvoHostAdapter.h"

void MainWindow::btnActivateSPI_Action() {}
void MainWindow::rdoSPILSBFirst_Action() {}
void MainWindow::rdoSPIMSBFirst_Action() {}
void MainWindow::cboSPIBitsPerTransfer_Change() {}
void MainWindow::cboSPIMode_Change() {}
void MainWindow::cboSPIClockFreq_Change() {}
void MainWindow::cboSPITargetDevicePin_Change() {}
void MainWindow::cboSPITargetDevicePolarity_Change() {}
bool MainWindow::txtSPITransfer_KeyDown(const QString&) { return false; }
void MainWindow::btnSPITransfer_Action() {}
void MainWindow::btnSPITransferClear_Action() {}
void MainWindow::btnSPISaveLog_Action() {}
void MainWindow::btnSPIClearLog_Action() {}

void MainWindow::updateSPIPanel(const QString&, qint64) {}
void MainWindow::setSPIClockRow(int row) { cboSPIClockFreq->setCurrentIndex(row); }
int MainWindow::spiChipSelectRow() const { return cboSPITargetDevicePin->currentIndex(); }
void MainWindow::setSPIChipSelectRow(int row) { cboSPITargetDevicePin->setCurrentIndex(row); }
QString MainWindow::spiChipSelectText() const { return cboSPITargetDevicePin->currentText(); }
QString MainWindow::spiPolarityText() const { return cboSPITargetDevicePolarity->currentText(); }
QString MainWindow::spiTransferText() const { return txtSPITransfer->toPlainText(); }
void MainWindow::appendSPILog(const QString&) {}
QString MainWindow::spiLogText() const { return txtSPITransactionLog->toPlainText(); }
int MainWindow::spiLogLineOfPosition(int) const { return 0; }
void MainWindow::setSPILogScrollTop(int) {}
