// vexo-sim: a simulated Vexo adapter on a pseudo-terminal, for trying the program without hardware.
//
//   vexo-sim [--link PATH] [--hwver TEXT] [--silent] [--probe-delay MS] [--split-gap MS]
//
// Prints the device path (one line per start), and with --link makes PATH (whose name must begin with "ttyACM") a
// symlink to it. --hwver sets the hardware version it reports ("2.0" makes it the larger adapter);
// --silent never answers the probe "+HWVER ?"; --probe-delay answers it that late; --split-gap sends
// every reply in two bursts that far apart. After "+RESET" or "+BTLDR" the adapter disappears and comes back a second later
// on a new device, as a real one restarts. A whole-bus I2C scan is answered in four bursts 250 ms
// apart. With the UART bridge open, the bridged UART echoes what it is sent. Runs until
// interrupted; removes the symlink on the way out.
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <exception>
#include <memory>
#include <string>
#include <system_error>

#include "tools/vexo-sim/Simulator.h"

namespace fs = std::filesystem;

namespace {

bool pointLink(const fs::path& link, const std::string& target) {
  std::error_code ec;
  if (fs::is_symlink(fs::symlink_status(link, ec))) fs::remove(link, ec);
  if (fs::exists(fs::symlink_status(link, ec))) {
    std::fprintf(stderr, "vexo-sim: %s exists and is not a symlink\n", link.c_str());
    return false;
  }
  fs::create_symlink(target, link, ec);
  if (ec) std::fprintf(stderr, "vexo-sim: cannot create %s: %s\n", link.c_str(), ec.message().c_str());
  return !ec;
}

bool interrupted(int waitMs) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  const timespec timeout{waitMs / 1000, (waitMs % 1000) * 1000000L};
  return sigtimedwait(&set, nullptr, &timeout) > 0;
}

// A whole decimal number of milliseconds, 0 to 60000.
bool readMs(const char* text, int& ms) {
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || value < 0 || value > 60000) return false;
  ms = static_cast<int>(value);
  return true;
}

struct Behaviour {
  QByteArray hwVersion;  // empty: the model's own
  bool silent = false;
  int probeDelayMs = -1;
  int splitGapMs = -1;

  void applyTo(sim::Simulator& sim) const {
    // A whole-bus scan comes back line by line over most of a second, as on a slow bus, so that
    // the scan's progress window can be seen.
    sim.withState([](sim::DeviceState& s) {
      s.i2cScanBursts = 4;
      s.i2cScanGapMs = 250;
    });
    if (!hwVersion.isEmpty()) sim.withState([this](sim::DeviceState& s) { s.hwVersion = hwVersion; });
    if (silent) {
      sim.overrideCommand("+HWVER ?", sim::Reply::silence());
    } else if (probeDelayMs >= 0) {
      const int delay = probeDelayMs;
      sim.overrideMatching([](const QByteArray& c) { return sim::sameText(c, "+HWVER ?"); },
                           [delay](const QByteArray&, sim::DeviceState& s) {
                             sim::Reply reply = sim::answer(s, "-HWVER " + s.hwVersion);
                             if (!reply.chunks.empty()) reply.chunks.front().delayMs = delay;
                             return reply;
                           });
    }
    if (splitGapMs >= 0) sim.setReplySplit(splitGapMs);
  }
};

int usage() {
  std::fprintf(stderr,
               "usage: vexo-sim [--link PATH] [--hwver TEXT] [--silent] [--probe-delay MS] [--split-gap MS]\n"
               "       (PATH's name begins with \"ttyACM\"; MS is 0 to 60000)\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path link;
  Behaviour behaviour;
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (std::strcmp(argv[i], "--link") == 0 && hasValue) {
      link = argv[++i];
    } else if (std::strcmp(argv[i], "--hwver") == 0 && hasValue && argv[i + 1][0] != '\0') {
      behaviour.hwVersion = argv[++i];
    } else if (std::strcmp(argv[i], "--silent") == 0) {
      behaviour.silent = true;
    } else if (std::strcmp(argv[i], "--probe-delay") == 0 && hasValue && readMs(argv[i + 1], behaviour.probeDelayMs)) {
      ++i;
    } else if (std::strcmp(argv[i], "--split-gap") == 0 && hasValue && readMs(argv[i + 1], behaviour.splitGapMs)) {
      ++i;
    } else {
      return usage();
    }
  }
  if (!link.empty() && link.filename().string().rfind("ttyACM", 0) != 0) {
    std::fprintf(stderr, "vexo-sim: the link's name must begin with \"ttyACM\": %s\n", link.c_str());
    return 2;
  }

  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);  // before the simulator's thread starts

  int status = 0;
  bool stop = false;
  while (!stop) {
    std::unique_ptr<sim::Simulator> sim;
    try {
      sim = std::make_unique<sim::Simulator>();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "vexo-sim: %s\n", e.what());
      status = 1;
      break;
    }
    sim->setBridgeHook(sim::loopbackBridge);  // the bridged UART echoes what it is sent
    behaviour.applyTo(*sim);
    const std::string path = sim->slavePath().toStdString();
    if (!link.empty() && !pointLink(link, path)) {
      status = 1;
      break;
    }
    std::printf("%s\n", path.c_str());
    std::fflush(stdout);
    while (!(stop = interrupted(100)) && !sim->isUnplugged()) {
    }
    if (!stop) stop = interrupted(1000);  // the adapter restarts
  }
  if (!link.empty()) {
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(link, ec))) fs::remove(link, ec);
  }
  return status;
}
