/*
 * Builds the single capture-playback form, placing every control in window coordinates through
 * small helpers, and fills in its defaults in Open(). The three settings groups share one
 * rectangle. A change of protocol text shows the matching group and hides the other two, so only
 * one is ever seen once a protocol is chosen. Browsing goes through a replaceable file chooser, so
 * the dialog can be swapped out.
 */
#include "ui/windows/LogicPlaybackWindow.h"

#include "ui/windows/windowFlags.h"

#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>

namespace {

// Turns null when the closed window is deleted, which lets instance() build a new one.
QPointer<LogicPlaybackWindow> theWindow;

QString openFileDialog(QWidget* parent, const QString& caption, const QString& folder, const QString& filter) {
  return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

// A function-local static, so the chooser exists before its first use, and setFileChooser() and
// the browse button share the same object.
LogicPlaybackWindow::FileChooser& fileChooser() {
  static LogicPlaybackWindow::FileChooser chooser = openFileDialog;
  return chooser;
}

// Controls are placed in window coordinates; a control inside a group is moved by the group's origin.
QRect inside(QWidget* parent, QWidget* window, int left, int top, int width, int height) {
  // Subtracts the group's origin inside the window, so the group has to be placed before its
  // children. For example, lblSPIClkFreq at window point (40,117) inside gpbSPISettings at
  // (20,100) gets the local point (20,17).
  const QPoint origin = parent == window ? QPoint() : parent->mapTo(window, QPoint());
  return {left - origin.x(), top - origin.y(), width, height};
}

template <typename T>
T* place(T* control, const char* name, QWidget* window, int left, int top, int width, int height) {
  control->setObjectName(QString::fromLatin1(name));
  control->setGeometry(inside(control->parentWidget(), window, left, top, width, height));
  return control;
}

QLabel* label(QWidget* parent, QWidget* window, const char* name, const QString& text, int left, int top,
              int width, int height, bool calibri = true) {
  auto* l = place(new QLabel(text, parent), name, window, left, top, width, height);
  if (calibri) {
    QFont font(QStringLiteral("Calibri"));
    font.setPixelSize(14);
    l->setFont(font);
  }
  return l;
}

QComboBox* combo(QWidget* parent, QWidget* window, const char* name, int left, int top, int width, int height) {
  auto* c = place(new QComboBox(parent), name, window, left, top, width, height);
  // Editable, so the user can type a value as well as choose one from the list.
  c->setEditable(true);
  // Typed text is a value, not a new row.
  c->setInsertPolicy(QComboBox::NoInsert);
  return c;
}

QPushButton* button(QWidget* parent, QWidget* window, const char* name, const QString& text, int left, int top,
                    int width, int height) {
  auto* b = place(new QPushButton(text, parent), name, window, left, top, width, height);
  // Neither button reacts to Enter pressed elsewhere in the form.
  b->setAutoDefault(false);
  b->setDefault(false);
  return b;
}

// The box must be editable, because only then does it carry a completer to set. cboSPIMode, whose
// completer is removed, never comes through here. On an empty box, addItems already selects row 0
// and sends currentTextChanged before setCurrentIndex picks `selected`.
void fill(QComboBox* box, const QStringList& rows, int selected) {
  box->addItems(rows);
  box->setCurrentIndex(selected);
  box->completer()->setCaseSensitivity(Qt::CaseInsensitive);
  // Inline completion finishes a partly typed value in place, ignoring case: typing "od" in the
  // parity box completes to "ODD".
  box->completer()->setCompletionMode(QCompleter::InlineCompletion);
}

}  // namespace

// `parent` is used only when a form is built.
LogicPlaybackWindow* LogicPlaybackWindow::instance(QWidget* parent) {
  if (!theWindow) theWindow = new LogicPlaybackWindow(parent);
  return theWindow;
}

void LogicPlaybackWindow::setFileChooser(FileChooser chooser) {
  // An empty chooser goes back to the real file dialog, so a test that replaced it can restore it.
  fileChooser() = chooser ? std::move(chooser) : FileChooser(openFileDialog);
}

QString LogicPlaybackWindow::desktopFolder() {
  const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  // Falls back to the home folder when the platform reports no Desktop or the reported folder does
  // not exist.
  return !desktop.isEmpty() && QDir(desktop).exists() ? desktop : QDir::homePath();
}

LogicPlaybackWindow::LogicPlaybackWindow(QWidget* parent) : QWidget(parent, documentWindowFlags()) {
  setObjectName(QStringLiteral("LogicPlaybackWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(500, 478);
  setWindowTitle(QStringLiteral("Logic Capture Playback"));
  QWidget* w = this;

  // Each group has to be created before its controls, because inside() maps through the group's
  // position.
  gpbSPISettings = place(new QGroupBox(QStringLiteral("SPI Settings"), w), "gpbSPISettings", w, 20, 100, 460, 155);
  lblSPIClkFreq = label(gpbSPISettings, w, "lblSPIClkFreq", QStringLiteral("Clock Frequency:"), 40, 117, 107, 20);
  txtSPIClkFreq = place(new QLineEdit(gpbSPISettings), "txtSPIClkFreq", w, 175, 116, 210, 22);
  lblSPIClkFreqUnits = label(gpbSPISettings, w, "lblSPIClkFreqUnits", QStringLiteral("kHz"), 392, 116, 52, 20, false);
  lblSPIMode = label(gpbSPISettings, w, "lblSPIMode", QStringLiteral("SPI Mode:"), 40, 147, 106, 20);
  cboSPIMode = combo(gpbSPISettings, w, "cboSPIMode", 175, 146, 210, 22);
  // The SPI mode box gets no rows and no completer here; its text is whatever the user types.
  cboSPIMode->setCompleter(nullptr);

  gpbI2CSettings = place(new QGroupBox(QStringLiteral("I2C Settings"), w), "gpbI2CSettings", w, 20, 100, 460, 155);
  lblI2CClkFreq = label(gpbI2CSettings, w, "lblI2CClkFreq", QStringLiteral("Clock Frequency:"), 40, 137, 107, 20);
  txtI2CClkFreq = place(new QLineEdit(gpbI2CSettings), "txtI2CClkFreq", w, 175, 136, 210, 22);
  lblI2CClkFreqUnits = label(gpbI2CSettings, w, "lblI2CClkFreqUnits", QStringLiteral("kHz"), 392, 136, 52, 20, false);
  lblI2CInternalPullUps =
      label(gpbI2CSettings, w, "lblI2CInternalPullUps", QStringLiteral("Internal PullUps:"), 40, 167, 106, 20);
  cboI2CInternalPullUps = combo(gpbI2CSettings, w, "cboI2CInternalPullUps", 175, 166, 210, 22);

  gpbUartSettings = place(new QGroupBox(QStringLiteral("UART Settings"), w), "gpbUartSettings", w, 20, 100, 460, 155);
  lblUartBaudRate = label(gpbUartSettings, w, "lblUartBaudRate", QStringLiteral("Baudrate:"), 40, 120, 85, 20);
  txtUartBaudRate = place(new QLineEdit(gpbUartSettings), "txtUartBaudRate", w, 175, 119, 210, 22);
  lblUartDataBits = label(gpbUartSettings, w, "lblUartDataBits", QStringLiteral("Data Bits:"), 40, 150, 85, 20);
  cboUARTDataBits = combo(gpbUartSettings, w, "cboUARTDataBits", 175, 149, 210, 22);
  lblUartParity = label(gpbUartSettings, w, "lblUartParity", QStringLiteral("Parity:"), 40, 180, 85, 20);
  cboUARTParity = combo(gpbUartSettings, w, "cboUARTParity", 175, 179, 210, 22);
  lblUartStopBits = label(gpbUartSettings, w, "lblUartStopBits", QStringLiteral("Stop Bits:"), 40, 210, 85, 20);
  cboUARTStopBits = combo(gpbUartSettings, w, "cboUARTStopBits", 175, 209, 210, 22);

  lblCaptureFile = label(w, w, "lblCaptureFile", QStringLiteral("Capture FIle:"), 20, 20, 125, 20);
  txtCaptureFile = place(new QLineEdit(w), "txtCaptureFile", w, 20, 40, 365, 22);
  btnCaptureFileBrowse = button(w, w, "btnCaptureFileBrowse", QStringLiteral("Browse..."), 395, 40, 85, 22);
  lblCaptureProtocol = label(w, w, "lblCaptureProtocol", QStringLiteral("Protocol:"), 20, 70, 125, 20);
  cboPlaybackProtocol = combo(w, w, "cboPlaybackProtocol", 175, 70, 210, 22);

  // Present and enabled, with no action.
  btnBeginStop = button(w, w, "btnBeginStop", QStringLiteral("Begin Playback"), 373, 447, 107, 22);

  // The list sits 7 px in from the left of its group and 25 px down from its top, below the
  // group's title.
  gpbPlaybackLog = place(new QGroupBox(QStringLiteral("Log"), w), "gpbPlaybackLog", w, 20, 275, 460, 160);
  lstPlaybackLog = place(new QListWidget(gpbPlaybackLog), "lstPlaybackLog", w, 27, 300, 440, 126);
  lstPlaybackLog->setSelectionMode(QAbstractItemView::SingleSelection);
  lstPlaybackLog->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  lstPlaybackLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  btnClearLog = button(w, w, "btnClearLog", QStringLiteral("Clear Log"), 20, 447, 80, 22);

  // Wired before Open fills the protocol list, so its first selection already picks the group;
  // any text change counts, typed or chosen.
  connect(cboPlaybackProtocol, &QComboBox::currentTextChanged, this, &LogicPlaybackWindow::cboPlaybackProtocol_Change);
  connect(btnCaptureFileBrowse, &QPushButton::clicked, this, &LogicPlaybackWindow::btnCaptureFileBrowse_Action);
  connect(btnClearLog, &QPushButton::clicked, this, &LogicPlaybackWindow::btnClearLog_Action);

  Open();
}

void LogicPlaybackWindow::Open() {
  // Selecting "SPI" here runs cboPlaybackProtocol_Change, which shows only the SPI group. Neither
  // SPI field gets a default.
  fill(cboPlaybackProtocol, {QStringLiteral("SPI"), QStringLiteral("I2C"), QStringLiteral("UART")}, 0);
  txtI2CClkFreq->setText(QStringLiteral("400"));
  fill(cboI2CInternalPullUps, {QStringLiteral("ENABLED"), QStringLiteral("DISABLED")}, 0);
  txtUartBaudRate->setText(QStringLiteral("9600"));
  // Index 3 selects "8" data bits.
  fill(cboUARTDataBits, {QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")}, 3);
  fill(cboUARTParity, {QStringLiteral("NONE"), QStringLiteral("ODD"), QStringLiteral("EVEN")}, 0);
  fill(cboUARTStopBits, {QStringLiteral("1"), QStringLiteral("2")}, 0);
}

// Any other text, such as a partly typed "SP", returns early and leaves the groups as they were.
// The last recognised protocol therefore stays on screen.
void LogicPlaybackWindow::cboPlaybackProtocol_Change() {
  const QString text = cboPlaybackProtocol->currentText();
  QGroupBox* shown = nullptr;
  if (text.compare(QStringLiteral("SPI"), Qt::CaseInsensitive) == 0) {
    shown = gpbSPISettings;
  } else if (text.compare(QStringLiteral("I2C"), Qt::CaseInsensitive) == 0) {
    shown = gpbI2CSettings;
  } else if (text.compare(QStringLiteral("UART"), Qt::CaseInsensitive) == 0) {
    shown = gpbUartSettings;
  } else {
    return;
  }
  // Exactly one group is visible after this loop runs.
  for (QGroupBox* group : {gpbSPISettings, gpbI2CSettings, gpbUartSettings}) group->setVisible(group == shown);
}

void LogicPlaybackWindow::btnCaptureFileBrowse_Action() {
  // The dialog always opens in desktopFolder() and lists only .csv files.
  const QString chosen = fileChooser()(this, QStringLiteral("Select Exported Capture File..."), desktopFolder(),
                                       QStringLiteral("CSV File (*.csv)"));
  // A cancel returns "", which leaves the field unchanged; a chosen path is shown with the
  // platform's separators.
  if (!chosen.isEmpty()) txtCaptureFile->setText(QDir::toNativeSeparators(chosen));
}

// Clears only the log list; the settings keep their values.
void LogicPlaybackWindow::btnClearLog_Action() { lstPlaybackLog->clear(); }
