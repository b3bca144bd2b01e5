#pragma once

#include <QThread>
#include <QVariantList>

#include <functional>

// The rescan thread: its body runs the Run hook on the thread, and a user-interface update posted
// from there is delivered on the GUI thread through userInterfaceUpdate().
class DeviceListThread : public QThread {
  Q_OBJECT
 public:
  explicit DeviceListThread(QObject* parent = nullptr);
  ~DeviceListThread() override;

  std::function<void()> Run;

  // Any thread; the update reaches userInterfaceUpdate() on the thread that owns this object.
  void postUserInterfaceUpdate(const QVariantList& data);

 signals:
  void userInterfaceUpdate(const QVariantList& data);

 protected:
  void run() override;
};
