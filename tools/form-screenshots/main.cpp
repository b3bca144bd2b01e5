// form-screenshots [folder [WIDTHxHEIGHT]]: builds the main window on the offscreen platform and
// saves one PNG per tab (form-<n>-<caption>.png) into the folder, by default the current one; with a
// size, the content area is first resized to it. A last picture (form-2-IO-contents.png) shows the
// IO rows with each of their contents: PWM, analog output, digital output, input and status.
#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTest>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include <cstdio>
#include <vector>

#include "ui/main/MainWindow.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
  MainWindow window;
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return 1;
  if (argc > 2) {
    const QStringList size = QString::fromLocal8Bit(argv[2]).split(QLatin1Char('x'));
    if (size.size() != 2) return 2;
    const QSize frame = window.size() - window.centralWidget()->size();
    window.resize(QSize(size[0].toInt(), size[1].toInt()) + frame);
    QApplication::processEvents();
  }
  for (int i = 0; i < window.tabMain->count(); ++i) {
    window.tabMain->setCurrentIndex(i);
    QApplication::processEvents();
    const QString file =
        folder.filePath(QStringLiteral("form-%1-%2.png").arg(i + 1).arg(window.tabMain->tabText(i)));
    if (!window.grab().save(file)) return 1;
    std::printf("%s\n", qPrintable(file));
  }

  // Row by row, the controls each pin content shows, as the documents list them.
  MainWindow& w = window;
  const std::vector<std::vector<QWidget*>> contents = {
      {w.lblFreqTitleIO[0], w.sldPWMFreqIO[0], w.txtPWMFreqIO[0], w.lblPWMFreqUnitsIO[0],
       w.lblDutyTitleIO[0], w.sldPWMDutyIO[0], w.txtPWMDutyIO[0], w.lblPWMDutyUnitsIO[0]},
      {w.lblValueTitleIO[1], w.sldOutValueIO[1], w.txtValueIO[1], w.lblValueUnitsIO[1]},
      {w.lblValueTitleIO[2], w.btnSetHighIO[2], w.btnSetLowIO[2], w.txtValueIO[2], w.lblValueUnitsIO[2]},
      {w.lblValueTitleIO[3], w.btnUpdateValueIO[3], w.txtValueIO[3], w.lblValueUnitsIO[3]},
  };
  for (std::size_t pin = 0; pin < contents.size(); ++pin) {
    w.lblIOCtrlStatus[pin]->hide();
    for (QWidget* control : contents[pin]) control->show();
  }
  w.lblValueTitleIO[1]->setText(QStringLiteral("Value"));
  w.lblValueTitleIO[3]->setText(QStringLiteral("Value"));
  w.tabMain->setCurrentIndex(1);
  QApplication::processEvents();
  const QString file = folder.filePath(QStringLiteral("form-2-IO-contents.png"));
  if (!window.grab().save(file)) return 1;
  std::printf("%s\n", qPrintable(file));
  return 0;
}
