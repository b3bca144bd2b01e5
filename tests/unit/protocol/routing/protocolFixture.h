#pragma once

#include <QStringList>
#include <memory>

#include "platform/SerialPort.h"
#include "protocol/serialCommand.h"
#include "protocol/serialQueue.h"
#include "protocol/tarvoHostAdapter.h"
#include "support/RecordingWindow.h"
#include "tools/vexo-sim/Simulator.h"

// An adapter whose port opens (on a simulated adapter no worker writes to), a recording main
// window that holds the queue, and helpers to put commands in flight and read back the queue.
struct protocolFixture {
  using State = tarvoHostAdapter::tarvoSerialCommManagerState;

  sim::Simulator sim;
  SerialPort port;
  RecordingWindow window;
  std::shared_ptr<tarvoHostAdapter> adapter;

  protocolFixture() {
    port.bind(sim.portEntry());
    window.port = &port;
    newAdapter();
  }

  // A new adapter object in use: nothing an earlier batch left in the adapter remains.
  void newAdapter() {
    adapter = std::make_shared<tarvoHostAdapter>(QStringLiteral("ttyACM90"), QStringLiteral("1.0"));
    adapter->setUSBSerial(&port);
    window.adapter = adapter;
  }

  serialQueue& queue() { return *window.queue; }

  // Queues a command as the worker would leave it: `sent` once written.
  std::shared_ptr<serialCommand> inFlight(State state, bool sent = true, bool sequence = false,
                                          const QString& text = QStringLiteral("CMD")) {
    auto c = std::make_shared<serialCommand>(text, state, sequence);
    c->sent = sent;
    queue().add(c);
    if (sent) queue().setWaitForResponse(true);
    return c;
  }

  void receive(const QString& batch) { adapter->receiveSerial(batch, window); }

  // "text|state" of every queued command, head first; leaves the queue as it was.
  QStringList queued() {
    QStringList out;
    std::vector<std::shared_ptr<serialCommand>> held;
    while (auto c = queue().remove()) {
      out << c->cmd + QLatin1Char('|') + QString::number(c->cmdEnum);
      held.push_back(c);
    }
    for (auto& c : held) queue().add(c);
    return out;
  }
};
