// vexo-sim: a simulated Vexo adapter on a pseudo-terminal, for trying the program without hardware.
//
//   vexo-sim [--link PATH]
//
// Prints the device path (one line per start), and with --link makes PATH (whose name must begin with "ttyACM") a
// symlink to it. After "+RESET" or "+BTLDR" the adapter disappears and comes back a second later
// on a new device, as a real one restarts. With the UART bridge open, the bridged UART echoes
// what it is sent. Runs until interrupted; removes the symlink on the way out.
#include <signal.h>

#include <cstdio>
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

}  // namespace

int main(int argc, char** argv) {
  fs::path link;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--link") == 0 && i + 1 < argc) {
      link = argv[++i];
    } else {
      std::fprintf(stderr, "usage: vexo-sim [--link PATH]   (PATH's name begins with \"ttyACM\")\n");
      return 2;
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
