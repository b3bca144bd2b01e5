#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QListWidget;
class QPushButton;

// The window of a whole-bus scan, in two roles: while the scan runs it shows "Scanning..." (the
// progress window), and once the scan is complete it lists the addresses found and lets the user
// pick one as the target device (the results window). Shown modally, one instance per showing.
class I2CScanResultsWindow : public QDialog {
  Q_OBJECT
 public:
  // scanButton receives the keyboard focus when the user presses "Close"; may be null.
  explicit I2CScanResultsWindow(QWidget* scanButton, QWidget* parent = nullptr);

  bool scanComplete = false;   // the list holds found addresses that can be chosen
  QString selectedTarget;      // the row the user chose; empty when none was chosen

  QPushButton* btnClose = nullptr;
  QPushButton* btnTargetDevice = nullptr;
  QLabel* lblTitle = nullptr;
  QListWidget* lstDevices = nullptr;
  QLabel* lblDescription = nullptr;
  QLabel* lblDescriptionWarning = nullptr;

  void btnClose_Action();
  void btnTargetDevice_Action();
  void lstDevices_Change();
  void lstDevices_DoubleClick();

  // Centres the window on (x, y): top first, then left, each truncated toward zero.
  void placeAround(int x, int y);
  // Closes the window from the program, whatever its buttons allow.
  void closeWindow();

 protected:
  // Escape and the title bar's close button act as "Close" does, and only while it is enabled.
  void reject() override;

 private:
  QWidget* scanButton_;
};
