#include "platform/Services.h"

#include <QDebug>
#include <QThread>
#include <atomic>

namespace {

// Used until the program installs the desktop's services (and in tools without a window): it
// shows nothing, declines every dialog so that no action is taken unasked, and opens no browser.
class FallbackServices : public Services {
 public:
  void messageBox(const QString& text) override { qWarning().noquote() << "message:" << text; }
  bool twoButtonDialog(const QString& message, const QString& explanation, const QString&, DialogIcon) override {
    qWarning().noquote() << "dialog declined:" << message << explanation;
    return false;
  }
  void openUrl(const QUrl& url) override { qWarning().noquote() << "not opening" << url.toString(); }
  QString saveFileName(const QString& title, const QString&, const QString&, const QStringList&) override {
    qWarning().noquote() << "save dialog declined:" << title;
    return {};
  }
  void sleepGui(int ms) override { QThread::msleep(static_cast<unsigned long>(ms > 0 ? ms : 0)); }
};

FallbackServices fallback;
std::atomic<Services*> installed{nullptr};

}  // namespace

std::unique_ptr<Services::Progress> Services::progress(const QString&, const QString&) {
  class unseen : public Progress {
   public:
    bool update(qint64, qint64) override { return true; }
  };
  return std::make_unique<unseen>();
}

Services& Services::instance() {
  Services* services = installed.load();
  return services ? *services : fallback;
}

Services* Services::setInstance(Services* services) { return installed.exchange(services); }
