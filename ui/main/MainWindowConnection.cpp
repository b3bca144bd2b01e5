// Connection: window life cycle, discovery, reply assembly, connect and disconnect,
// mode-based enabling.
#include "ui/main/MainWindow.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTreeWidget>

#include "protocol/serialQueue.h"
#include "protocol/tarvoHostAdapter.h"

bool MainWindow::cboHostAdapterList_KeyDown(const QString&) { return false; }
void MainWindow::btnConnDisconn_Action() {}
void MainWindow::btnRefresh_Action() {}
void MainWindow::tabMain_Change() {}
void MainWindow::btnExit_Action() {}
void MainWindow::COMPort_DataAvailable() {}
void MainWindow::COMPort_LineStateChanged() {}
void MainWindow::IDTimer_Action() {}
void MainWindow::pollTimer_Action() {}
void MainWindow::updateDeviceListThread_Run() {}
void MainWindow::updateDeviceListThread_UserInterfaceUpdate(const QVariantList&) {}
void MainWindow::disconnectTimer_Action() {}

serialQueue& MainWindow::commandQueue() { return *commandQueue_; }
std::shared_ptr<tarvoHostAdapter> MainWindow::tarvo() const { return tarvo_; }
SerialPort* MainWindow::comPort() { return COMPort; }
void MainWindow::updateTabsBasedOnMode(const QString&) {}
void MainWindow::disconnect(qint64) {}
void MainWindow::quitApplication() {}
QString MainWindow::modeFooterText() const { return lblModeFooter->text(); }
void MainWindow::setModeFooterText(const QString& text) { lblModeFooter->setText(text); }
QString MainWindow::fwVersionText() const { return txtFWVersion->text(); }
void MainWindow::setFWVersionText(const QString& text) { txtFWVersion->setText(text); }
QString MainWindow::hwVersionText() const { return txtHWVersion->text(); }
void MainWindow::setHWVersionText(const QString& text) { txtHWVersion->setText(text); }
QString MainWindow::cmdVersionText() const { return txtCMDVersion->text(); }
void MainWindow::setCMDVersionText(const QString& text) { txtCMDVersion->setText(text); }
