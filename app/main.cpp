#include "app/App.h"
#include "platform/Services.h"
#include "platform/widgets/WidgetServices.h"
#include "ui/main/MainWindow.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <exception>

namespace {

// Closing the main window by any means (its close button included) ends the program through the
// one quit path, once the close has gone through.
class MainWindowCloseWatch : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Close) {
      const QPointer<QWidget> window = static_cast<QWidget*>(watched);
      QTimer::singleShot(0, this, [window] {
        if (!window || !window->isVisible()) App::quit(0);
      });
    }
    return false;
  }
};

}  // namespace

int main(int argc, char** argv) {
  // High-resolution displays are always handled by Qt 6; nothing to switch on.
  tarvoFileSet::HEX();
  App app(argc, argv);
  WidgetServices services;
  Services::setInstance(&services);
  int status = 1;
  try {
    // Builds the main window; its Open shows the splash and starts the rest before the loop runs.
    MainWindow& window = MainWindow::instance();
    MainWindowCloseWatch watch;
    window.installEventFilter(&watch);
    status = app.exec();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "orvanta: %s\n", error.what());
  }
  // Whatever ended the loop, the worker is stopped and joined before the objects go away.
  App::quit(status);
  Services::setInstance(nullptr);
  return status;
}
