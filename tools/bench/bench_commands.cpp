// bench_commands: 1,000 commands through the real main window, worker and reply assembly to the
// simulated adapter, which answers each at once. The time per command is taken from the adapter's
// own record of when each command arrived (the gap between one and the next), so it holds the
// reply's assembly, its handling and the worker's next write. Prints the mean and the 99th
// percentile, their ratio to the reply assembly's own floor (20 ms look plus 20 ms quiet time:
// 40 ms), and whether any command was lost. Goal: mean at most 44 ms, none lost.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "platform/Services.h"
#include "protocol/serialQueue.h"
#include "protocol/tarvoHostAdapter.h"
#include "tools/vexo-sim/Simulator.h"
#include "ui/main/MainWindow.h"
#include "ui/main/ReplyAssembler.h"
#if __has_include("platform/UpdateClient.h")
#include "platform/UpdateClient.h"
#endif

namespace {

constexpr int kCommands = 1000;
constexpr int kKeepQueued = 16;
constexpr double kFloorMs = ReplyAssembler::lookMs + ReplyAssembler::quietMs;
constexpr double kGoalMs = 44.0;

// No desktop: boxes are counted, dialogs declined.
class QuietServices : public Services {
 public:
  void messageBox(const QString&) override { ++boxes; }
  bool twoButtonDialog(const QString&, const QString&, const QString&, DialogIcon) override { return false; }
  void openUrl(const QUrl&) override {}
  QString saveFileName(const QString&, const QString&, const QString&, const QStringList&) override { return {}; }
  void sleepGui(int ms) override { QThread::msleep(static_cast<unsigned long>(ms)); }
  int boxes = 0;
};

// Runs the event loop until done() holds (checked every 5 ms) or timeoutMs pass; the last done().
bool runUntil(const std::function<bool()>& done, int timeoutMs) {
  QEventLoop loop;
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
  check.start(5);
  loop.exec();
  return done();
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  QuietServices services;
  Services::setInstance(&services);

  sim::Simulator adapter;
  auto ports = std::make_shared<sim::FixedPortLister>(QList<PortEntry>{adapter.portEntry(QStringLiteral("ttyACM90"))});
  MainWindow::setSplashShownForTests(false);
  int status = 0;
  {
    MainWindow window;
    window.setPortLister(ports);
#if __has_include("platform/UpdateClient.h")
    // Update checks fail at once instead of reaching out to the network.
    window.setUpdateClient(std::make_shared<UpdateClient>(*window.tarvoCDN, QUrl(QStringLiteral("https://127.0.0.1:9"))));
#endif
    window.Event_Open();
    if (!runUntil([&] { return !window.isScanning() && window.cboHostAdapterList->count() == 1; }, 10000)) {
      std::fprintf(stderr, "bench_commands: the simulated adapter was not found\n");
      return 1;
    }
    window.btnConnDisconn->click();
    serialQueue& queue = window.commandQueue();
    const auto idle = [&] { return queue.size() == 0 && !queue.waitForResponse(); };
    if (!runUntil([&] { return window.lblModeFooter->text() == QLatin1String("Mode: IO") && idle(); }, 10000)) {
      std::fprintf(stderr, "bench_commands: the connection did not complete\n");
      return 1;
    }

    adapter.clearReceived();
    const std::shared_ptr<tarvoHostAdapter> tarvo = window.tarvo();
    int queued = 0;
    QTimer feed;
    QObject::connect(&feed, &QTimer::timeout, [&] {
      while (queued < kCommands && queue.size() < kKeepQueued) {
        tarvo->getIOpinValue(0);
        ++queued;
      }
    });
    feed.start(1);
    runUntil([&] { return queued == kCommands && idle() && adapter.commands().size() >= kCommands; }, 120000);
    feed.stop();

    const QList<sim::ReceivedCommand> received = adapter.commands();
    std::vector<double> perCommand;
    for (qsizetype i = 1; i < received.size(); ++i) {
      perCommand.push_back(std::chrono::duration<double, std::milli>(received[i].at - received[i - 1].at).count());
    }
    const int lost = kCommands - static_cast<int>(received.size()) + (idle() ? 0 : 1);
    if (perCommand.empty()) {
      std::fprintf(stderr, "bench_commands: no command reached the adapter\n");
      return 1;
    }
    double sum = 0;
    for (double ms : perCommand) sum += ms;
    const double mean = sum / double(perCommand.size());
    std::vector<double> sorted = perCommand;
    std::sort(sorted.begin(), sorted.end());
    const auto p99Index = static_cast<size_t>(std::ceil(0.99 * double(sorted.size()))) - 1;
    const double p99 = sorted[p99Index];

    std::printf("commands sent %d, reached the adapter %lld, lost %d\n", queued,
                static_cast<long long>(received.size()), lost < 0 ? 0 : lost);
    std::printf("time per command: mean %.2f ms, 99th percentile %.2f ms, min %.2f ms, max %.2f ms\n", mean, p99,
                sorted.front(), sorted.back());
    std::printf("ratio to the reply assembly's floor of %.0f ms: mean %.3f, 99th percentile %.3f\n", kFloorMs,
                mean / kFloorMs, p99 / kFloorMs);
    std::printf("goal: mean at most %.0f ms (%.2f of the floor), none lost: %s\n", kGoalMs, kGoalMs / kFloorMs,
                mean <= kGoalMs && lost <= 0 ? "met" : "NOT met");
    status = lost > 0 ? 1 : 0;
  }
  Services::setInstance(nullptr);
  return status;
}
