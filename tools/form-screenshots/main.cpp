// form-screenshots [folder]: builds the main window on the offscreen platform and saves one PNG
// per tab (form-<n>-<caption>.png) into the folder, by default the current one.
#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTest>

#include <cstdio>

#include "ui/main/MainWindow.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
  MainWindow window;
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return 1;
  for (int i = 0; i < window.tabMain->count(); ++i) {
    window.tabMain->setCurrentIndex(i);
    QApplication::processEvents();
    const QString file =
        folder.filePath(QStringLiteral("form-%1-%2.png").arg(i + 1).arg(window.tabMain->tabText(i)));
    if (!window.grab().save(file)) return 1;
    std::printf("%s\n", qPrintable(file));
  }
  return 0;
}
