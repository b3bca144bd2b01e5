// The handlers the form's events are wired to. Each is filled in with the part of the program
// that owns its behaviour (connection and device, I2C, SPI, UART and IO panels); until then an
// event reaches its handler and changes nothing, and a KeyDown lets every key through.
#include "ui/main/MainWindow.h"

// Window and Device page.
bool MainWindow::cboHostAdapterList_KeyDown(const QString&) { return false; }
void MainWindow::btnConnDisconn_Action() {}
void MainWindow::btnRefresh_Action() {}
void MainWindow::tabMain_Change() {}
void MainWindow::btnExit_Action() {}
void MainWindow::sldrRed_ValueChanged() {}
void MainWindow::sldrGreen_ValueChanged() {}
void MainWindow::sldrBlue_ValueChanged() {}
void MainWindow::btnCheckForFWUpdate_Action() {}
void MainWindow::btnReset_Action() {}
void MainWindow::btnBtldr_Action() {}

// IO page.
void MainWindow::btnSetHighIO_Action(int) {}
// The int on each IO handler is the pin of the IO row the event came from, 0 to 4.
void MainWindow::btnSetLowIO_Action(int) {}
void MainWindow::btnUpdateValueIO_Action(int) {}
void MainWindow::sldOutValueIO_ValueChanged(int) {}
void MainWindow::sldPWMDutyIO_ValueChanged(int) {}
void MainWindow::sldPWMFreqIO_ValueChanged(int) {}
bool MainWindow::cboModeIO_KeyDown(int, const QString&) { return false; }
void MainWindow::cboModeIO_Change(int) {}

// SPI page.
void MainWindow::btnActivateSPI_Action() {}
void MainWindow::rdoSPILSBFirst_Action() {}
void MainWindow::rdoSPIMSBFirst_Action() {}
void MainWindow::cboSPIBitsPerTransfer_Change() {}
void MainWindow::cboSPIMode_Change() {}
void MainWindow::cboSPIClockFreq_Change() {}
void MainWindow::cboSPITargetDevicePin_Change() {}
void MainWindow::cboSPITargetDevicePolarity_Change() {}
// The text holds the pressed key; a true return keeps the key from the control, as the IO mode
// list's own filter does for all keys but the arrows.
bool MainWindow::txtSPITransfer_KeyDown(const QString&) { return false; }
void MainWindow::btnSPITransfer_Action() {}
void MainWindow::btnSPITransferClear_Action() {}
void MainWindow::btnSPISaveLog_Action() {}
void MainWindow::btnSPIClearLog_Action() {}

// I2C page.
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

// UART page.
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

// Non-visual controls.
void MainWindow::COMPort_DataAvailable() {}
void MainWindow::COMPort_LineStateChanged() {}
void MainWindow::IDTimer_Action() {}
void MainWindow::pollTimer_Action() {}
void MainWindow::tarvoCDN_FileReceived(const QUrl&, int, const QString&) {}
void MainWindow::updateDeviceListThread_Run() {}
void MainWindow::updateDeviceListThread_UserInterfaceUpdate(const QVariantList&) {}
void MainWindow::disconnectTimer_Action() {}
