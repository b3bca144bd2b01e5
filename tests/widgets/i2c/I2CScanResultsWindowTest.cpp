// The scan results window's texts show whole in its fixed-size form.
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

#include "support/CaptionFit.h"
#include "ui/i2c/I2CScanResultsWindow.h"

namespace {

TEST(I2CScanResultsWindowTest, EveryCaptionFitsItsControl) {
  I2CScanResultsWindow window(nullptr);
  int captions = 0;
  for (const QWidget* w : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    captions += expectCaptionFits(w) ? 1 : 0;
  }
  EXPECT_EQ(captions, 5);  // the title, the two descriptions and the two buttons

  // The form's sizes are pixels, its texts' sizes too.
  const std::pair<const QWidget*, int> sizes[] = {
      {window.lblTitle, 22}, {window.lblDescription, 14}, {window.lblDescriptionWarning, 14},
      {window.btnClose, 14}, {window.btnTargetDevice, 14}};
  for (const auto& [w, pixels] : sizes) {
    EXPECT_EQ(QFontInfo(w->font()).pixelSize(), pixels) << w->objectName().toStdString();
  }
}

// Its buttons are disabled for much of the window's life ("Target Selected Device" until a row is
// chosen, both while the scan runs); their captions must look it, black notwithstanding.
TEST(I2CScanResultsWindowTest, ADisabledButtonLooksDisabled) {
  I2CScanResultsWindow window(nullptr);
  const QPushButton plain;
  for (const QPushButton* button : {window.btnClose, window.btnTargetDevice}) {
    const QPalette& palette = button->palette();
    EXPECT_EQ(palette.color(QPalette::Active, QPalette::ButtonText), QColor(Qt::black));
    EXPECT_EQ(palette.color(QPalette::Disabled, QPalette::ButtonText),
              plain.palette().color(QPalette::Disabled, QPalette::ButtonText))
        << button->objectName().toStdString();
  }
}

}  // namespace
