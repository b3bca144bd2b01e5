/*
 * Answers the Services calls with modal Qt widgets parented to the active window, the desktop's
 * URL handler and a plain thread sleep. Progress is a modal QProgressDialog scaled to a fixed
 * number of steps, which appears only after the task has run about a second and stays up until the
 * object is destroyed.
 */
#include "platform/widgets/WidgetServices.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>

#include <algorithm>

void WidgetServices::messageBox(const QString& text) {
  QMessageBox box(QApplication::activeWindow());
  box.setText(text);
  box.exec();
}

bool WidgetServices::twoButtonDialog(const QString& message, const QString& explanation,
                                     const QString& actionCaption, DialogIcon icon) {
  QMessageBox box(QApplication::activeWindow());
  box.setWindowModality(Qt::ApplicationModal);
  box.setIcon(icon == DialogIcon::warning ? QMessageBox::Warning : QMessageBox::Information);
  box.setText(message);
  box.setInformativeText(explanation);
  QPushButton* action = box.addButton(actionCaption, QMessageBox::AcceptRole);
  box.addButton(QMessageBox::Cancel);
  box.setDefaultButton(action);
  box.exec();
  // Cancel, Escape or closing the box leaves another button or none clicked, so only the action
  // button gives true.
  return box.clickedButton() == action;
}

void WidgetServices::openUrl(const QUrl& url) { QDesktopServices::openUrl(url); }

QString WidgetServices::saveFileName(const QString& title, const QString& folder, const QString& suggestedName,
                                     const QStringList& filters) {
  QFileDialog dialog(QApplication::activeWindow(), title, folder);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilters(filters);
  dialog.selectFile(suggestedName);
  // The extension of the chosen type completes a name typed without one.
  auto suffixOf = [](const QString& filter) {
    // "Text File (*.txt)": the text after "*." is "txt)", and the part before ')' gives "txt". A
    // filter without "*." gives an empty suffix.
    const qsizetype dot = filter.indexOf(QLatin1String("*."));
    return dot < 0 ? QString() : filter.mid(dot + 2).section(QLatin1Char(')'), 0, 0);
  };
  // The first filter is the one chosen when the dialog opens, so its suffix applies until another
  // is picked.
  if (!filters.isEmpty()) dialog.setDefaultSuffix(suffixOf(filters.first()));
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                   [&dialog, suffixOf](const QString& filter) { dialog.setDefaultSuffix(suffixOf(filter)); });
  // Cancel gives an empty text.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

// A negative time sleeps zero.
void WidgetServices::sleepGui(int ms) { QThread::msleep(static_cast<unsigned long>(ms > 0 ? ms : 0)); }

namespace {

// One dialog per task, owned by the Progress object: it closes when that object is destroyed.
class dialogProgress : public Services::Progress {
 public:
  dialogProgress(const QString& title, const QString& label)
      : dialog_(label, QStringLiteral("Cancel"), 0, kSteps, QApplication::activeWindow()) {
    dialog_.setWindowTitle(title);
    // Nothing else is pressed while it shows: the task runs inside the handler that started it.
    dialog_.setWindowModality(Qt::ApplicationModal);
    // Stays hidden for the first second, so short tasks show nothing.
    dialog_.setMinimumDuration(1000);
    // Without these two lines, reaching the maximum would hide and reset the dialog before the
    // task has ended.
    dialog_.setAutoClose(false);
    dialog_.setAutoReset(false);
    dialog_.setValue(0);
  }
  bool update(qint64 done, qint64 total) override {
    // Cancel resets the dialog, and a value set after it would start it anew.
    if (dialog_.wasCanceled()) return false;
    // done 250 of total 1000 gives step 250. done above total is held at the last step, and a
    // total of 0 shows 0.
    dialog_.setValue(total > 0 ? int(kSteps * std::min(done, total) / total) : 0);
    // Asked again, since a Cancel press can come through while the value is set.
    return !dialog_.wasCanceled();
  }
  void showNow() override {
    // A cancelled dialog is not brought back.
    if (!dialog_.wasCanceled()) dialog_.show();
  }

 private:
  static constexpr int kSteps = 1000;
  QProgressDialog dialog_;
};

}  // namespace

std::unique_ptr<Services::Progress> WidgetServices::progress(const QString& title, const QString& label) {
  return std::make_unique<dialogProgress>(title, label);
}
