#pragma once

#include <QWidget>

class QLabel;

// Small "About" box: product name, version and copyright. One at a time; closing destroys it.
class AboutWindow : public QWidget {
  Q_OBJECT
 public:
  // The open About window, built (and centred on the screen that holds `parent`) when none is open.
  static AboutWindow* instance(QWidget* parent = nullptr);

  QLabel* AboutText = nullptr;

 private:
  explicit AboutWindow(QWidget* parent);
  void Open();
};
