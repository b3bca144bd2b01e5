#include "platform/widgets/WidgetServices.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

void WidgetServices::messageBox(const QString& text) {
  QMessageBox box(QApplication::activeWindow());
  box.setText(text);
  box.exec();
}

bool WidgetServices::twoButtonDialog(const QString& message, const QString& explanation,
                                     const QString& actionCaption) {
  QMessageBox box(QApplication::activeWindow());
  box.setWindowModality(Qt::ApplicationModal);
  box.setText(message);
  box.setInformativeText(explanation);
  QPushButton* action = box.addButton(actionCaption, QMessageBox::AcceptRole);
  box.addButton(QMessageBox::Cancel);
  box.setDefaultButton(action);
  box.exec();
  return box.clickedButton() == action;
}

void WidgetServices::openUrl(const QUrl& url) { QDesktopServices::openUrl(url); }

void WidgetServices::sleepGui(int ms) { QThread::msleep(static_cast<unsigned long>(ms > 0 ? ms : 0)); }
