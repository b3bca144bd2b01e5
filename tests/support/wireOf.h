#pragma once

#include <QStringList>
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
