// IO page; index is the pin of the member that raised the event.
#include "ui/main/MainWindow.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTreeWidget>

#include "protocol/serialQueue.h"
#include "protocol/tarvoHostAdapter.h"

void MainWindow::btnSetHighIO_Action(int) {}
void MainWindow::btnSetLowIO_Action(int) {}
void MainWindow::btnUpdateValueIO_Action(int) {}
void MainWindow::sldOutValueIO_ValueChanged(int) {}
void MainWindow::sldPWMDutyIO_ValueChanged(int) {}
void MainWindow::sldPWMFreqIO_ValueChanged(int) {}
bool MainWindow::cboModeIO_KeyDown(int, const QString&) { return false; }
void MainWindow::cboModeIO_Change(int) {}

void MainWindow::updateIOpinMode(qint64, const QString&) {}
void MainWindow::updateIOPinValue(qint64, const QString&) {}
void MainWindow::updateIOPinChipSelect(qint64) {}
