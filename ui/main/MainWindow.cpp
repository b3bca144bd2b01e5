#include "ui/main/MainWindow.h"

#include <QApplication>
#include <QPointer>
#include <QThread>

#include "app/MainMenuBar.h"
#include "platform/SerialPort.h"
#include "protocol/serialQueue.h"
#include "protocol/serialThread.h"
#include "protocol/tarvoHostAdapter.h"
#include "ui/common/guiUtilities.h"
#include "ui/main/FormPlacer.h"
#include "ui/main/ReplyAssembler.h"

namespace {

constexpr QSize kContentSize(640, 700);
constexpr QSize kLargestContent(32000, 32000);

QPointer<MainWindow>& theWindow() {
  static QPointer<MainWindow> window;
  return window;
}

}  // namespace

MainWindow::MainWindow() : adapterInUse_(std::make_shared<adapterInUse>()) {
  layoutWindow();
  createControls();
  keepSentValues();
  AddMenuHandlers();
  createReplyAssembly();
  adapterWindow::setInstance(this);
}

MainWindow::~MainWindow() {
  shutdown();
  if (adapterWindow::instance() == this) adapterWindow::setInstance(nullptr);
}

MainWindow& MainWindow::instance() {
  if (QThread::currentThread() != qApp->thread()) {
    qFatal("MainWindow::instance() called off the GUI thread");
  }
  if (!theWindow()) {
    theWindow() = new MainWindow();
    theWindow()->Event_Open();  // ends with the window shown
  }
  return *theWindow();
}

void MainWindow::layoutWindow() {
  // L1: the menu bar, installed before anything else of the window.
  setMenuBar(MainMenuBar::instance());

  // L2: the window's own settings. Sizes are those of the content area; the menu bar lies
  // outside it, so the window is that much taller.
  content_ = new QWidget(this);
  content_->setObjectName(QStringLiteral("content"));
  content_->setMinimumSize(kContentSize);
  content_->setMaximumSize(kLargestContent);
  setCentralWidget(content_);
  setWindowTitle(QStringLiteral("Orvanta by Tarvo"));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                 Qt::WindowCloseButtonHint);
  resize(kContentSize.width(), kContentSize.height() + menuBar()->sizeHint().height());
  content_->resize(kContentSize);
  placer_ = new FormPlacer(content_, kContentSize, this);
}
