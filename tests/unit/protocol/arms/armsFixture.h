#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <functional>
#include <ostream>

#include "unit/protocol/routing/protocolFixture.h"

// One reply arm case: a command in flight, the batch that answers it, and what must follow:
// the window calls in order (each panel call with the adapter state it saw at that moment), the
// commands queued behind, and any state check.
struct armCase {
  const char* name;
  tarvoHostAdapter::tarvoSerialCommManagerState state;
  QString batch;
  QStringList calls;
  QStringList queued = {};
  std::function<void(protocolFixture&)> setup = {};
  std::function<void(protocolFixture&)> check = {};
  QString command = QStringLiteral("CMD");
};

inline std::ostream& operator<<(std::ostream& out, const armCase& c) { return out << c.name; }

// Runs armCase rows through receiveSerial against the recording window. `snapshot` turns a
// window call into the text compared with armCase::calls (it may add adapter state); a null
// text leaves the call out.
class armsTest : public ::testing::Test, protected protocolFixture {
 protected:
  armsTest() { window.services.sleepScale = 0; }  // sleeps are recorded, not waited out

  void run(const armCase& c, const std::function<QString(const RecordingWindow::Call&)>& snapshot) {
    QStringList seen;
    window.onCall = [&](const RecordingWindow::Call& call) {
      const QString text = snapshot(call);
      if (!text.isNull()) seen << text;
    };
    if (c.setup) c.setup(*this);
    inFlight(c.state, true, false, c.command);
    receive(c.batch);
    window.onCall = nullptr;
    EXPECT_EQ(seen, c.calls);
    EXPECT_EQ(queued(), c.queued);
    if (c.check) c.check(*this);
  }
};

inline QString callText(const RecordingWindow::Call& call) { return call.text(); }
