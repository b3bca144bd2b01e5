/*
 * Builds a fixed-size modal dialog from absolutely placed controls, with both buttons disabled at
 * first. The owner fills the list, enables buttons and sets scanComplete, then calls exec(). Every
 * way out goes through closeWindow(), which ends exec() with Rejected, so the caller reads
 * selectedTarget, not the result code.
 */
#include "ui/i2c/I2CScanResultsWindow.h"

#include <QFont>
#include <QLabel>
#include <QListWidget>
#include <QPalette>
#include <QPointer>
#include <QPushButton>

namespace {

// Sizes in pixels, as the form's rectangles are: a size taken as points outgrows its box.
QFont calibri(int pixels, bool bold = false) {
  QFont font;
  // Families are tried in order, so Carlito is used only where Calibri is not found.
  font.setFamilies({QStringLiteral("Calibri"), QStringLiteral("Carlito")});
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

template <class T>
T* placed(T* control, const char* name, int left, int top, int width, int height) {
  control->setObjectName(QString::fromLatin1(name));
  control->setGeometry(left, top, width, height);
  // Every placed control starts at 14 pixels; the title label is set to 22 bold afterwards.
  control->setFont(calibri(14));
  // Black while usable; a disabled button keeps the platform's disabled look.
  QPalette palette = control->palette();
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::WindowText, Qt::black);
    palette.setColor(group, QPalette::ButtonText, Qt::black);
  }
  control->setPalette(palette);
  return control;
}

}  // namespace

I2CScanResultsWindow::I2CScanResultsWindow(QWidget* scanButton, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      scanButton_(scanButton) {
  setObjectName(QStringLiteral("I2CScanResultsWindow"));
  setWindowTitle(QStringLiteral("I2C Scan Results"));
  setModal(true);
  setFixedSize(300, 315);

  // In tab order.
  btnClose = placed(new QPushButton(QStringLiteral("Close"), this), "btnClose", 20, 273, 75, 28);
  // Close stays disabled until the owner enables it, and until then reject() ignores Escape;
  // Target is enabled only by a selection once scanComplete is set.
  btnClose->setEnabled(false);
  btnTargetDevice = placed(new QPushButton(QStringLiteral("Target Selected Device"), this), "btnTargetDevice",
                           100, 273, 180, 28);
  btnTargetDevice->setEnabled(false);
  // Return must not press a button behind the user's back.
  for (QPushButton* button : {btnClose, btnTargetDevice}) {
    button->setAutoDefault(false);
    button->setDefault(false);
  }
  lblTitle = placed(new QLabel(QStringLiteral("Scan Results"), this), "lblTitle", 0, 11, 300, 28);
  lblTitle->setFont(calibri(22, true));
  lblTitle->setAlignment(Qt::AlignCenter);
  lstDevices = placed(new QListWidget(this), "lstDevices", 20, 67, 260, 150);
  // Single selection makes rows.first() the only selected row in the handlers below.
  lstDevices->setSelectionMode(QAbstractItemView::SingleSelection);
  lstDevices->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  lstDevices->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  lblDescription = placed(new QLabel(QStringLiteral("I2C Devices Found At These Addresses:"), this),
                          "lblDescription", 20, 44, 260, 20);
  lblDescriptionWarning =
      placed(new QLabel(QStringLiteral("Note: Scan may take longer if SCL and SDA are not pulled up."), this),
             "lblDescriptionWarning", 20, 222, 260, 43);
  lblDescriptionWarning->setWordWrap(true);
  lblDescriptionWarning->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  connect(btnClose, &QPushButton::clicked, this, &I2CScanResultsWindow::btnClose_Action);
  connect(btnTargetDevice, &QPushButton::clicked, this, &I2CScanResultsWindow::btnTargetDevice_Action);
  connect(lstDevices, &QListWidget::itemSelectionChanged, this, &I2CScanResultsWindow::lstDevices_Change);
  connect(lstDevices, &QListWidget::itemDoubleClicked, this, &I2CScanResultsWindow::lstDevices_DoubleClick);
}

void I2CScanResultsWindow::btnClose_Action() {
  closeWindow();
  // scanButton_ may be null; focus moves only after the dialog has been closed.
  if (scanButton_) scanButton_->setFocus(Qt::OtherFocusReason);
}

void I2CScanResultsWindow::btnTargetDevice_Action() {
  const QList<QListWidgetItem*> rows = lstDevices->selectedItems();
  // With nothing selected, selectedTarget keeps its earlier value and the window still closes.
  if (!rows.isEmpty()) selectedTarget = rows.first()->text();
  closeWindow();
}

void I2CScanResultsWindow::lstDevices_Change() {
  // Until the owner marks the scan complete, selecting a row never enables the Target button.
  if (!scanComplete) return;
  btnTargetDevice->setEnabled(!lstDevices->selectedItems().isEmpty());
}

void I2CScanResultsWindow::lstDevices_DoubleClick() {
  // A double click before completion does nothing, so a placeholder row cannot become a target.
  if (!scanComplete) return;
  const QList<QListWidgetItem*> rows = lstDevices->selectedItems();
  if (rows.isEmpty()) return;
  selectedTarget = rows.first()->text();
  closeWindow();
}

void I2CScanResultsWindow::placeAround(int x, int y) {
  // With height 315 and y = 500, top is 500 − 157.5 = 342.5, cut to 342; with y = 100 it is −57.5,
  // cut to −57.
  const int top = int(y - height() / 2.0);
  const int left = int(x - width() / 2.0);
  setGeometry(left, top, width(), height());
}

// done() does not pass through reject(), so this closes even while Close is disabled.
void I2CScanResultsWindow::closeWindow() { done(QDialog::Rejected); }

void I2CScanResultsWindow::reject() {
  // Without a call to QDialog::reject, a disabled Close leaves the dialog open.
  if (btnClose->isEnabled()) btnClose_Action();
}
