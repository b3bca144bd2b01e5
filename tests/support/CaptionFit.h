#pragma once

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QWidget>
#include <gtest/gtest.h>

// Expects the caption of a label or button to fit its control in the control's own font (a size
// taken as points would not): one line within the width and height, or, for a label that wraps,
// the wrapped lines within its rectangle. Returns false (checking nothing) for other controls.
inline bool expectCaptionFits(const QWidget* w) {
  const QFontMetrics metrics(w->font());
  const std::string name = w->objectName().toStdString();
  QString text;
  int room = w->width();
  if (auto* label = qobject_cast<const QLabel*>(w)) {
    text = label->text();
    room = label->contentsRect().width();
    if (label->wordWrap()) {
      const QRect wrapped = metrics.boundingRect(QRect(0, 0, room, 10000), Qt::TextWordWrap, text);
      EXPECT_LE(wrapped.width(), room) << name << ": " << text.toStdString();
      EXPECT_LE(wrapped.height(), label->contentsRect().height()) << name << ": " << text.toStdString();
      return true;
    }
  } else if (auto* button = qobject_cast<const QPushButton*>(w)) {
    text = button->text();
    room -= 8;  // the button's frame and padding
  } else if (auto* choice = qobject_cast<const QAbstractButton*>(w)) {
    text = choice->text();
    room -= w->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w) +
            w->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, w);
  } else {
    return false;
  }
  EXPECT_LE(metrics.horizontalAdvance(text), room) << name << ": " << text.toStdString();
  EXPECT_LE(metrics.height(), w->height()) << name;
  return true;
}
