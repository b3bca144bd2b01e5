#pragma once

#include <QApplication>
#include <QTest>
#include <QThread>
#include <QWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ui/common/enhanceTextField.h"
#include "ui/main/MainWindow.h"

// What reached the handlers: name, set index and whether it ran on the GUI thread.
struct HandlerCall {
  std::string name;
  int index;
  bool onGuiThread;
};

class HandlerRecorder {
 public:
  void add(std::string_view name, int index) {
    const bool gui = QThread::currentThread() == qApp->thread();
    std::lock_guard lock(mutex_);
    calls_.push_back({std::string(name), index, gui});
  }
  std::vector<HandlerCall> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  int count(const std::string& name) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const HandlerCall& call : calls_) n += call.name == name ? 1 : 0;
    return n;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    calls_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<HandlerCall> calls_;
};

// A freshly built main window, shown and active, with every handler call recorded from the
// start of building on.
class MainFormFixture {
 protected:
  void buildWindow() {
    MainWindow::setHandlerProbe([this](std::string_view name, int index) { recorder.add(name, index); });
    window = std::make_unique<MainWindow>();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
  void dropWindow() {
    window.reset();
    MainWindow::setHandlerProbe(nullptr);
  }

  QWidget* content() const { return window->centralWidget(); }

  // A control by name and set index (single controls carry MainWindow::kNoIndex).
  QWidget* control(const QString& name, int index = MainWindow::kNoIndex) const {
    for (QWidget* w : window->findChildren<QWidget*>(name)) {
      if (w->property("index").toInt() == index) return w;
    }
    return nullptr;
  }

  // Every control of the form: the widgets the form registered with a name and an index.
  std::vector<QWidget*> controls() const {
    std::vector<QWidget*> all;
    for (QWidget* w : window->findChildren<QWidget*>()) {
      if (w->property("index").isValid()) all.push_back(w);
    }
    return all;
  }

  QRect windowRect(const QWidget* w) const { return QRect(w->mapTo(content(), QPoint()), w->size()); }

  // Resizes the window so that its content area gets the given size.
  void resizeContent(QSize size) {
    const QSize frame = window->size() - content()->size();
    window->resize(size + frame);
    QApplication::processEvents();
  }

  HandlerRecorder recorder;
  std::unique_ptr<MainWindow> window;
};
