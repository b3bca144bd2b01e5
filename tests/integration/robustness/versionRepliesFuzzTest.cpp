// Connecting to an adapter whose version and mode answers are hostile: huge, empty, not text, cut
// into pieces, several lines at once. Every connect ends, disconnects cleanly, and a later connect
// to a sane adapter shows its versions.
#include <QLabel>
#include <QPushButton>

#include "integration/robustness/robustWindowFixture.h"

namespace {

using robust::below;
using robust::pick;

// Builds one hostile answer per call, choosing among six forms: an echoed hostile value, an echo
// with a 2000- or 70000-digit run, 1 to 30 random bytes, two answers joined by an -OK line, a bare
// -NG, or a hostile value with no echo.
QByteArray hostileVersionReply(std::mt19937& rng, const QByteArray& command) {
  // The echo drops the leading '+' and any " ?" probe: "+MODE 0 ?" gives "-MODE 0 ", and "+FWVER"
  // gives "-FWVER ".
  const QByteArray echo = "-" + command.mid(1).replace(" ?", "") + " ";
  QByteArray text;
  switch (below(rng, 6)) {
    case 0: text = echo + pick(rng, robust::hostileValues()); break;
    case 1: text = echo + QByteArray(below(rng, 2) ? 70000 : 2000, '9'); break;
    case 2: text = robust::randomBytes(rng, 1 + below(rng, 30)); break;
    case 3: text = echo + "1.0\r\n-OK\r\n" + echo + "2.0"; break;
    case 4: text = "-NG"; break;
    default: text = pick(rng, robust::hostileValues()); break;
  }
  text += "\r\n";
  // A reply that is only blanks and its ending becomes "-" plus them, so no reply is just an empty
  // line.
  if (text.trimmed().isEmpty()) text.prepend('-');
  return text;
}

class VersionRepliesFuzz : public robust::RobustWindow {
 protected:
  // Disconnected, the adapter's answers sane again, and the list scanned afresh.
  void rescan() {
    MainWindow& w = *f.window;
    if (w.btnConnDisconn->text() == QLatin1String("Disconnect")) {
      ASSERT_TRUE(f.disconnect());
    }
    f.sim->clearOverrides();
    w.btnRefresh->click();
    // Connecting is only possible after the scan has finished and the button is enabled again.
    ASSERT_TRUE(f.waitUntil([&] { return !w.isScanning() && w.btnConnDisconn->isEnabled(); }));
    ASSERT_EQ(f.adapterRows(), QStringList{"Tarvo Vexo on ttyACM90"});
    f.sim->clearReceived();
  }
};

TEST_F(VersionRepliesFuzz, EveryConnectEndsAndASaneAdapterIsShownAfterwards) {
  ASSERT_TRUE(f.started);
  MainWindow& w = *f.window;
  closeModalWindows();
  // The fixed seed makes every run the same. Shared ownership lets each override's copy draw from
  // one generator, so the four commands get different replies.
  auto rng = std::make_shared<std::mt19937>(2718);
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_NO_FATAL_FAILURE(rescan());
    for (const QByteArray command : {"+FWVER", "+HWVER", "+CMDVER", "+MODE 0 ?"}) {
      f.sim->overrideMatching([command](const QByteArray& c) { return sim::sameText(c, command); },
                              [rng, command](const QByteArray&, sim::DeviceState&) {
                                const QByteArray text = hostileVersionReply(*rng, command);
                                // Each reply is cut at a random point and its rest follows at once
                                // or 60 ms later; for example "-NG\r\n" cut at 2 goes out as "-N",
                                // then "G\r\n".
                                const qsizetype cut = below(*rng, int(text.size()));
                                return sim::Reply::raw(text.left(cut)).then(text.mid(cut), below(*rng, 2) ? 0 : 60);
                              });
    }
    w.btnConnDisconn->click();
    // Whatever the replies, the window has to become idle within the settle limit.
    ASSERT_TRUE(settle(150)) << "the connect never ended";
    EXPECT_TRUE(f.commands().contains("+FWVER")) << "the versions were asked for";
    EXPECT_TRUE(w.lblModeFooter->text().startsWith(QLatin1String("Mode: ")));
  }
  // Clears the last round's overrides, so the closing connect meets the plain model.
  ASSERT_NO_FATAL_FAILURE(rescan());
  ASSERT_TRUE(f.connect());
  EXPECT_EQ(w.lblModeFooter->text(), "Mode: IO");
  EXPECT_EQ(w.txtFWVersion->text().trimmed(), "1.0.3");
  EXPECT_EQ(w.txtCMDVersion->text().trimmed(), "1.0");
}

}  // namespace
