#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The Replay Logic Capture form: a capture file, its protocol and that protocol's playback
// settings. One at a time; closing destroys it with what was entered.
class LogicPlaybackWindow : public QWidget {
  Q_OBJECT
 public:
  // The open window, built with its defaults when none is open.
  static LogicPlaybackWindow* instance(QWidget* parent = nullptr);

  // Asks the user for one file; returns "" on cancel. Tests replace it; an empty one restores the dialog.
  using FileChooser = std::function<QString(QWidget* parent, const QString& caption, const QString& folder,
                                            const QString& filter)>;
  static void setFileChooser(FileChooser chooser);
  // The folder the file dialog starts in: the Desktop, or home where there is none.
  static QString desktopFolder();

  QLabel* lblCaptureFile = nullptr;
  QLineEdit* txtCaptureFile = nullptr;
  QPushButton* btnCaptureFileBrowse = nullptr;
  QLabel* lblCaptureProtocol = nullptr;
  QComboBox* cboPlaybackProtocol = nullptr;

  QGroupBox* gpbSPISettings = nullptr;
  QLabel* lblSPIClkFreq = nullptr;
  QLineEdit* txtSPIClkFreq = nullptr;
  QLabel* lblSPIClkFreqUnits = nullptr;
  QLabel* lblSPIMode = nullptr;
  QComboBox* cboSPIMode = nullptr;

  QGroupBox* gpbI2CSettings = nullptr;
  QLabel* lblI2CClkFreq = nullptr;
  QLineEdit* txtI2CClkFreq = nullptr;
  QLabel* lblI2CClkFreqUnits = nullptr;
  QLabel* lblI2CInternalPullUps = nullptr;
  QComboBox* cboI2CInternalPullUps = nullptr;

  QGroupBox* gpbUartSettings = nullptr;
  QLabel* lblUartBaudRate = nullptr;
  QLineEdit* txtUartBaudRate = nullptr;
  QLabel* lblUartDataBits = nullptr;
  QComboBox* cboUARTDataBits = nullptr;
  QLabel* lblUartParity = nullptr;
  QComboBox* cboUARTParity = nullptr;
  QLabel* lblUartStopBits = nullptr;
  QComboBox* cboUARTStopBits = nullptr;

  QGroupBox* gpbPlaybackLog = nullptr;
  QListWidget* lstPlaybackLog = nullptr;
  QPushButton* btnClearLog = nullptr;
  QPushButton* btnBeginStop = nullptr;

  void cboPlaybackProtocol_Change();
  void btnCaptureFileBrowse_Action();
  void btnClearLog_Action();

 private:
  explicit LogicPlaybackWindow(QWidget* parent);
  void Open();
};
