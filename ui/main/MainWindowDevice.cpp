// Device page: reset, bootloader, RGB LED, firmware and application updates.
#include "ui/main/MainWindow.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTreeWidget>

#include "protocol/serialQueue.h"
#include "protocol/tarvoHostAdapter.h"

void MainWindow::sldrRed_ValueChanged() {}
void MainWindow::sldrGreen_ValueChanged() {}
void MainWindow::sldrBlue_ValueChanged() {}
void MainWindow::btnCheckForFWUpdate_Action() {}
void MainWindow::btnReset_Action() {}
void MainWindow::btnBtldr_Action() {}
void MainWindow::tarvoCDN_FileReceived(const QUrl&, int, const QString&) {}

void MainWindow::updateDeviceFirmware(bool) {}
bool MainWindow::checkSoftwareUpdate(bool) { return true; }
