#include "ui/main/DeviceListThread.h"

#include <QMetaObject>

DeviceListThread::DeviceListThread(QObject* parent) : QThread(parent) {}

DeviceListThread::~DeviceListThread() {
  // The body may still be sleeping; the window never leaves a running thread behind.
  requestInterruption();
  wait();
}

void DeviceListThread::postUserInterfaceUpdate(const QVariantList& data) {
  QMetaObject::invokeMethod(
      this, [this, data] { emit userInterfaceUpdate(data); }, Qt::QueuedConnection);
}

void DeviceListThread::run() {
  if (Run) Run();
}
