// UART page.
#include "ui/main/MainWindow.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTreeWidget>

#include "protocol/serialQueue.h"
#include "protocol/tarvoHostAdapter.h"

void MainWindow::btnActivateUART_Action() {}
void MainWindow::cboUARTStopBits_Change() {}
void MainWindow::cboUARTParity_Change() {}
void MainWindow::cboUARTDataBits_Change() {}
void MainWindow::txtUartBaudRate_ApplyValue() {}
void MainWindow::btnUARTStartStop_Action() {}
void MainWindow::btnUARTClearLog_Action() {}
void MainWindow::btnUARTSaveLog_Action() {}
bool MainWindow::txtUartTraffic_KeyDown(const QString&) { return false; }
void MainWindow::btnUARTSend_Action() {}

void MainWindow::updateUARTPanel(const QString&, qint64, const QString&) {}
void MainWindow::resetUARTBridgeOnDisconnect() {}
