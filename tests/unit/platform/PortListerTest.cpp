/*
 * Checks port discovery in two ways: isCandidatePort against a table of device names, and
 * SystemPortLister by putting extra device paths in an environment variable and reading back only
 * those entries from ports(). The fixture saves that variable in SetUp and restores or unsets it
 * in TearDown, so each test can overwrite it freely.
 */
#include "platform/PortLister.h"

#include <gtest/gtest.h>

namespace {

struct CandidateCase {
  const char* name;
  bool candidate;
};

// Prints the name quoted through PrintToString, so the empty-name row still shows up readably in
// failure output.
void PrintTo(const CandidateCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.name); }

class portListerCandidateTest : public testing::TestWithParam<CandidateCase> {};

// Going by the table, a name counts when it starts with ttyACM or usbmodem in any letter case,
// whatever follows; a prefix before it, as in "xttyACM0", or a partial match such as "ACM0" is
// refused.
TEST_P(portListerCandidateTest, AcceptsOnlyUsbCdcNames) {
  EXPECT_EQ(PortLister::isCandidatePort(QString::fromLatin1(GetParam().name)), GetParam().candidate)
      << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Names, portListerCandidateTest,
                         testing::Values(CandidateCase{"ttyACM0", true}, CandidateCase{"ttyacm3", true},
                                         CandidateCase{"TTYACM12", true}, CandidateCase{"ttyACM-sim", true},
                                         CandidateCase{"usbmodem14101", true}, CandidateCase{"USBModem1", true},
                                         CandidateCase{"ttyS0", false}, CandidateCase{"ttyUSB0", false},
                                         CandidateCase{"ttyAMA0", false}, CandidateCase{"rfcomm0", false},
                                         CandidateCase{"ACM0", false}, CandidateCase{"xttyACM0", false},
                                         CandidateCase{"", false}));

class systemPortListerTest : public testing::Test {
 protected:
  void SetUp() override { saved_ = qgetenv("ORVANTA_EXTRA_PORTS"); }
  void TearDown() override {
    // A null saved value means the variable was unset before the test, so it is removed rather
    // than set to an empty value.
    if (saved_.isNull())
      qunsetenv("ORVANTA_EXTRA_PORTS");
    else
      qputenv("ORVANTA_EXTRA_PORTS", saved_);
  }

  // The listed entries whose device is one of `locations`, in listed order.
  static QList<PortEntry> listedAmong(const QStringList& locations) {
    // Filtering by location keeps the machine's real ports out of the comparison.
    QList<PortEntry> found;
    for (const PortEntry& entry : SystemPortLister().ports())
      if (locations.contains(entry.location)) found.append(entry);
    return found;
  }

 private:
  QByteArray saved_;
};

TEST_F(systemPortListerTest, ExtraPortsAreNamedByTheirLastComponentInNaturalOrder) {
  // The empty entry between the two colons and the trailing-slash directory are expected to give
  // no entry, and each kept path is named by its last component.
  qputenv("ORVANTA_EXTRA_PORTS", "/tmp/a/ttyACM10::/tmp/b/ttyACM-sim:/tmp/c/ttyACM2:/tmp/d/ttyACM9:/tmp/dir/");
  const QList<PortEntry> found =
      listedAmong({"/tmp/a/ttyACM10", "/tmp/b/ttyACM-sim", "/tmp/c/ttyACM2", "/tmp/d/ttyACM9", "/tmp/dir/"});
  QStringList names;
  for (const PortEntry& entry : found) names << entry.name + "=" + entry.location;
  EXPECT_EQ(names, QStringList({"ttyACM-sim=/tmp/b/ttyACM-sim", "ttyACM2=/tmp/c/ttyACM2", "ttyACM9=/tmp/d/ttyACM9",
                                "ttyACM10=/tmp/a/ttyACM10"}));
}

TEST_F(systemPortListerTest, NumbersInNamesSortByValue) {
  // Digit runs compare by value: "ttyACM002" comes before "ttyACM3" because 2 < 3, and
  // "usbmodem11" comes before "usbmodem101" because 11 < 101.
  qputenv("ORVANTA_EXTRA_PORTS", "/x/usbmodem101:/x/usbmodem11:/x/ttyACM002:/x/ttyACM3");
  const QList<PortEntry> list = SystemPortLister().ports();
  QStringList names;
  for (const PortEntry& entry : list)
    if (entry.location.startsWith("/x/")) names << entry.name;
  EXPECT_EQ(names, QStringList({"ttyACM002", "ttyACM3", "usbmodem11", "usbmodem101"}));
}

}  // namespace
