#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

#include "support/ConnectedWindow.h"

// Runs the action on the settled window and returns the commands that it, and the replies it set
// off, put on the simulated adapter's wire.
inline QStringList wireOf(ConnectedWindow& f, const std::function<void()>& action) {
  EXPECT_TRUE(f.settle());
  const qsizetype before = f.commands().size();
  action();
  EXPECT_TRUE(f.settle());
  return f.commands().mid(before);
}

// Types `text` over all of a list's field, as a user would, and returns what went on the wire.
inline QStringList wireOfTypingOver(ConnectedWindow& f, QComboBox& list, const QString& text) {
  list.setFocus();
  return wireOf(f, [&] {
    QTest::keyClick(list.lineEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(list.lineEdit(), text);
  });
}
