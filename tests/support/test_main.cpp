#include <QApplication>
#include <gtest/gtest.h>

// Every test program runs with a real application object on the offscreen platform,
// so timers, queued calls and widgets behave as in the program.
int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
