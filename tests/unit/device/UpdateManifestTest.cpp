// Version comparisons and the checks of the download server's manifests.
#include <gtest/gtest.h>

#include "ui/main/UpdateManifest.h"

namespace {

struct FirmwareCase {
  // The read-out keeps the blank that comes before the version, so the comparison must cope with
  // it.
  const char* installed;  // the read-out, with its leading blank
  const char* published;
  VersionOrder expected;
};

// Printed quoted, so the leading blank and the empty read-out can be seen in failure output.
void PrintTo(const FirmwareCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.installed) << " against " << ::testing::PrintToString(c.published);
}

class FirmwareVersionOrder : public ::testing::TestWithParam<FirmwareCase> {};

TEST_P(FirmwareVersionOrder, ComparesThreePartsAsNumbers) {
  const FirmwareCase& c = GetParam();
  // The installed read-out comes first and the published version second; Newer means the published
  // one is newer.
  EXPECT_EQ(compareFirmwareVersions(QString::fromLatin1(c.installed), QString::fromLatin1(c.published)), c.expected)
      << c.installed << " against " << c.published;
}

// Parts are compared left to right as numbers, and the first part that differs decides. For
// example, 0.2.8 against 0.2.10 compares 8 with 10 and gives Newer, where text order would not.
// When all read parts are equal, a side missing its third part gives CannotCompare. An unreadable
// part gives CannotCompare only if it is reached. Only the leading number of a part is used, and
// an empty part gives CannotCompare.
INSTANTIATE_TEST_SUITE_P(
    Table, FirmwareVersionOrder,
    ::testing::Values(FirmwareCase{" 0.2.8", "0.2.10", VersionOrder::Newer},        // 10 > 8 as numbers
                      FirmwareCase{" 0.3.0", "0.2.9", VersionOrder::NotNewer},
                      FirmwareCase{" 1.0.0", "1.0.0", VersionOrder::NotNewer},
                      FirmwareCase{" 1.0.0", "1.0.0.7", VersionOrder::NotNewer},    // fourth part never read
                      FirmwareCase{" 1.9", "2.0", VersionOrder::Newer},             // decided by the first part
                      FirmwareCase{" 2.1", "1.9.9", VersionOrder::NotNewer},
                      FirmwareCase{" 1.0.3", "1.0", VersionOrder::CannotCompare},   // published lacks part 3
                      FirmwareCase{" 1.0", "1.0.3", VersionOrder::CannotCompare},   // installed lacks part 3
                      FirmwareCase{"", "0.0.1", VersionOrder::CannotCompare},       // no read-out: never "newer"
                      FirmwareCase{" unknown", "9.9.9", VersionOrder::CannotCompare},
                      FirmwareCase{" 1.x.0", "1.2.0", VersionOrder::CannotCompare},
                      FirmwareCase{" 1.x.0", "2.0.0", VersionOrder::Newer},         // part 2 never reached
                      FirmwareCase{" 1.0.8", "1.0.9-rc", VersionOrder::Newer},      // leading number of a part
                      FirmwareCase{" 1.0.5", "1..5", VersionOrder::CannotCompare}));

struct AppCase {
  // The manifest JSON text, and whether it is newer than 1.1.0.
  const char* manifest;
  bool newer;
};

void PrintTo(const AppCase& c, std::ostream* os) { *os << c.manifest; }

class ApplicationVersionOrder : public ::testing::TestWithParam<AppCase> {};

TEST_P(ApplicationVersionOrder, AgainstOneOneZero) {
  QString problem;
  // parse returns something testable as true on success. Otherwise problem says why, and it is
  // printed.
  const auto manifest = ApplicationManifest::parse(GetParam().manifest, problem);
  ASSERT_TRUE(manifest) << problem.toStdString();
  EXPECT_EQ(manifest->isNewerThan(1, 1, 0), GetParam().newer) << GetParam().manifest;
}

// Pastes the three member texts as given. "1" makes a JSON number and "\"1\"" makes a JSON string,
// so both forms pass through the same template with a fixed https url.
#define APP(major, minor, build) \
  "{\"vMajor\":" major ",\"vMinor\":" minor ",\"vBuild\":" build ",\"url\":\"https://dl.example/app\"}"

// Trace: the strings "1", "1" and "05" read as 1.1.5, which is newer. 1.0.99 is not newer, because
// minor 0 < 1 decides before the build. A major of 1.5 is newer, because the members are compared
// as numbers, not integers.
INSTANTIATE_TEST_SUITE_P(Table, ApplicationVersionOrder,
                         ::testing::Values(AppCase{APP("1", "1", "1"), true}, AppCase{APP("1", "2", "0"), true},
                                           AppCase{APP("2", "0", "0"), true}, AppCase{APP("1", "1", "0"), false},
                                           AppCase{APP("1", "0", "9"), false}, AppCase{APP("0", "9", "9"), false},
                                           AppCase{APP("\"1\"", "\"1\"", "\"05\""), true},
                                           AppCase{APP("1", "0", "99"), false},   // minor decides before build
                                           AppCase{APP("1.5", "0", "0"), true}));  // numbers, not integers

// The vMajor, vMinor and vBuild members keep the member text exactly as written, so "05" stays
// "05". Their numeric form (build) holds 5.0.
TEST(ApplicationManifest, KeepsTheMembersAsWrittenForTheOffer) {
  QString problem;
  const auto text = ApplicationManifest::parse(APP("\"1\"", "\"1\"", "\"05\""), problem);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->vBuild, QStringLiteral("05"));
  EXPECT_EQ(text->build, 5.0);
  const auto number = ApplicationManifest::parse(APP("2", "0", "5"), problem);
  ASSERT_TRUE(number);
  // Numbers are kept as their text too: 2, 0 and 5 give "2", "0" and "5", concatenated here to
  // "205".
  EXPECT_EQ(number->vMajor + number->vMinor + number->vBuild, QStringLiteral("205"));
  EXPECT_EQ(number->url, QUrl(QStringLiteral("https://dl.example/app")));
}

// A manifest refused whole, and the member its reason names.
struct Refusal {
  const char* body;
  // A piece of text the problem message must contain: the member it names, or "JSON object".
  const char* problemHolds;
};

void PrintTo(const Refusal& c, std::ostream* os) { *os << c.body; }

// The two suites share Refusal and the check in expectRefused; each gets its own table.
class ApplicationManifestRefused : public ::testing::TestWithParam<Refusal> {};
class FirmwareManifestRefused : public ::testing::TestWithParam<Refusal> {};

// Works for any manifest type with a static parse(body, problem). The result must test false, and
// problem must name the expected fault.
template <class Manifest>
void expectRefused(const Refusal& refusal) {
  QString problem;
  EXPECT_FALSE(Manifest::parse(refusal.body, problem)) << refusal.body;
  EXPECT_TRUE(problem.contains(QString::fromLatin1(refusal.problemHolds))) << problem.toStdString();
}

TEST_P(ApplicationManifestRefused, NamesTheFault) { expectRefused<ApplicationManifest>(GetParam()); }
TEST_P(FirmwareManifestRefused, NamesTheFault) { expectRefused<FirmwareManifest>(GetParam()); }

// Refused here: a body that is not a JSON object, a missing member, a member of the wrong type (a
// string "x" or true), a url that is missing or whose scheme is not https, and member text with
// control characters or too many digits.
INSTANTIATE_TEST_SUITE_P(
    Table, ApplicationManifestRefused,
    ::testing::Values(Refusal{"not json", "JSON object"}, Refusal{"[1,2]", "JSON object"},
                      Refusal{"{\"vMinor\":1,\"vBuild\":1,\"url\":\"https://a.example/\"}", "vMajor"},
                      Refusal{"{\"vMajor\":1,\"vMinor\":1,\"url\":\"https://a.example/\"}", "vBuild"},
                      Refusal{"{\"vMajor\":1,\"vMinor\":\"x\",\"vBuild\":1,\"url\":\"https://a.example/\"}", "vMinor"},
                      Refusal{"{\"vMajor\":true,\"vMinor\":1,\"vBuild\":1,\"url\":\"https://a.example/\"}", "vMajor"},
                      Refusal{"{\"vMajor\":1,\"vMinor\":1,\"vBuild\":1}", "url"},
                      Refusal{"{\"vMajor\":1,\"vMinor\":1,\"vBuild\":1,\"url\":\"http://a.example/\"}", "url"},
                      Refusal{"{\"vMajor\":1,\"vMinor\":1,\"vBuild\":1,\"url\":\"file:///etc/passwd\"}", "url"},
                      Refusal{"{\"vMajor\":1,\"vMinor\":1,\"vBuild\":1,\"url\":\"javascript:alert(1)\"}", "url"},
                      // Shown in the offer as written: visible characters, and few of them.
                      Refusal{"{\"vMajor\":\"2\\u001b[2J\",\"vMinor\":1,\"vBuild\":1,\"url\":\"https://a.example/\"}", "vMajor"},
                      Refusal{"{\"vMajor\":2,\"vMinor\":1,\"vBuild\":\"1\\n\",\"url\":\"https://a.example/\"}", "vBuild"},
                      Refusal{"{\"vMajor\":2,\"vMinor\":\"111111111111111111111111111111111\",\"vBuild\":1,\"url\":\"https://a.example/\"}", "vMinor"}));

// A 64-hex-digit digest used as the valid checksum throughout.
const char* const kDigest = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";

QByteArray firmware(const QByteArray& version, const QByteArray& url, const QByteArray& checksum) {
  // The version is pasted raw, so the caller adds the quotes for a string version; url and
  // checksum are always quoted.
  return "{\"version\":" + version + ",\"url\":\"" + url + "\",\"checksum\":\"" + checksum + "\"}";
}

TEST(FirmwareManifest, ReadsAValidManifest) {
  QString problem;
  const auto plain = FirmwareManifest::parse(firmware("\"0.2.10\"", "https://dl.example/fw/vexo-0.2.10.fig", kDigest), problem);
  ASSERT_TRUE(plain) << problem.toStdString();
  EXPECT_EQ(plain->version, QStringLiteral("0.2.10"));
  EXPECT_EQ(plain->url, QUrl(QStringLiteral("https://dl.example/fw/vexo-0.2.10.fig")));
  // sha256 holds the raw digest bytes, so turning it back into hex gives the text that was read.
  EXPECT_EQ(plain->sha256.toHex(), QByteArray(kDigest));

  // A number is a version too; the digest may carry its kind and upper-case digits.
  const auto number = FirmwareManifest::parse(
      firmware("1.5", "https://dl.example/a.FIG", "sha256:" + QByteArray(kDigest).toUpper()), problem);
  ASSERT_TRUE(number) << problem.toStdString();
  EXPECT_EQ(number->version, QStringLiteral("1.5"));
  EXPECT_EQ(number->sha256.toHex(), QByteArray(kDigest));
}

// Some bodies are faulty in two members at once, yet the problem must name version. The
// url-plus-"x"-checksum case and the "v1.0.0" case without a checksum both show this, so the
// version is checked before the checksum. Also refused: a url that is not https or not ending in
// .fig, and a checksum that is missing, too short, prefixed "md5:", or with a non-hex digit.
INSTANTIATE_TEST_SUITE_P(
    Table, FirmwareManifestRefused,
    ::testing::Values(
        Refusal{"{\"version\":\"1.0.0\"", "JSON object"},
        Refusal{"{\"version\":\"0.2.10\\u0000\",\"url\":\"https://dl.example/f.fig\",\"checksum\":\"9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08\"}", "version"},
        Refusal{"{\"version\":\"0.2.10\\u202e\",\"url\":\"https://dl.example/f.fig\",\"checksum\":\"9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08\"}", "version"},
        Refusal{"{\"version\":\"9.222222222222222222222222222222222\",\"url\":\"https://dl.example/f.fig\",\"checksum\":\"9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08\"}", "version"},
        Refusal{"{\"url\":\"https://dl.example/f.fig\",\"checksum\":\"x\"}", "version"},
        Refusal{"{\"version\":\"v1.0.0\",\"url\":\"https://dl.example/f.fig\"}", "version"},
        Refusal{"{\"version\":\"1.0.0\",\"checksum\":\"9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08\"}", "url"},
        Refusal{"{\"version\":\"1.0.0\",\"url\":\"http://dl.example/f.fig\",\"checksum\":\"9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08\"}", "url"},
        Refusal{"{\"version\":\"1.0.0\",\"url\":\"https://dl.example/f.bin\",\"checksum\":\"9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08\"}", "url"},
        Refusal{"{\"version\":\"1.0.0\",\"url\":\"https://dl.example/f.fig\"}", "checksum"},
        Refusal{"{\"version\":\"1.0.0\",\"url\":\"https://dl.example/f.fig\",\"checksum\":\"abc123\"}", "checksum"},
        Refusal{"{\"version\":\"1.0.0\",\"url\":\"https://dl.example/f.fig\",\"checksum\":\"md5:9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08\"}", "checksum"},
        Refusal{"{\"version\":\"1.0.0\",\"url\":\"https://dl.example/f.fig\",\"checksum\":\"9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a0g\"}", "checksum"}));

}  // namespace
