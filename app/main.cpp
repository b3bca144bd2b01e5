#include "app/App.h"
#include "platform/Allocator.h"
#include "platform/Services.h"
#include "platform/widgets/WidgetServices.h"
#include "ui/main/MainWindow.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
  releaseLargeBlocksWhenFreed();
  // High-resolution displays are always handled by Qt 6; nothing to switch on.
  tarvoFileSet::HEX();
  App app(argc, argv);
  WidgetServices services;
  Services::setInstance(&services);
  int status = 1;
  try {
    // Builds the main window; its Open shows the splash and starts the rest before the loop runs.
    App::quitWhenClosed(&MainWindow::instance());
    status = app.exec();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "orvanta: %s\n", error.what());
  }
  // Whatever ended the loop, the worker is stopped and joined before the objects go away.
  App::quit(status);
  Services::setInstance(nullptr);
  return status;
}
