#include "ui/main/ReplyAssembler.h"

#include <gtest/gtest.h>

#include <QList>
#include <functional>
#include <vector>

#include "support/FakeReplyClock.h"

namespace {

struct Batch {
  QString text;
  qint64 at;
  bool operator==(const Batch& other) const { return text == other.text && at == other.at; }
};

void PrintTo(const Batch& b, std::ostream* os) { *os << '"' << b.text.toStdString() << "\" at " << b.at; }

class ReplyAssemblerTest : public testing::Test, protected FakeReplyPath {
 protected:
  ReplyAssemblerTest() {
    assembler.onGrowth = [this] { ++growths; };
    assembler.onBatch = [this](const QString& text, const QString& asTraffic) {
      batches.push_back({text, clock.now});
      traffic.push_back(asTraffic);
    };
  }

  std::vector<Batch> batches;
  std::vector<QString> traffic;  // each batch's traffic form
  int growths = 0;
};

TEST_F(ReplyAssemblerTest, OneBurstIsHandedOnFortyMillisecondsAfterItsFirstByteWithoutItsEnding) {
  arrive(0, "-HWVER 1.0\r\n");
  clock.advanceTo(1000);
  EXPECT_EQ(batches, (std::vector<Batch>{{"-HWVER 1.0", 40}}));
  EXPECT_EQ(growths, 1);
  EXPECT_FALSE(look.isActive());
  EXPECT_FALSE(quiet.isActive());
}

struct TwoBursts {
  const char* name;
  qint64 gap;
  std::vector<Batch> expected;
};

void PrintTo(const TwoBursts& c, std::ostream* os) { *os << c.name; }

class ReplyAssemblerBurstTest : public ReplyAssemblerTest, public testing::WithParamInterface<TwoBursts> {};

// A gap inside the second look (10 ms) or after the read but inside the quiet time (30 ms) gives
// one batch holding both bursts; a gap past the hand-off gives two.
TEST_P(ReplyAssemblerBurstTest, SecondBurstJoinsTheHeldTextUntilTheHandOff) {
  arrive(0, "-HW");
  arrive(GetParam().gap, "VER 2.0\r\n");
  clock.advanceTo(1000);
  EXPECT_EQ(batches, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Gaps, ReplyAssemblerBurstTest,
    testing::Values(TwoBursts{"DuringTheLook", 10, {{"-HWVER 2.0", 60}}},
                    TwoBursts{"AfterTheReadInsideTheQuietTime", 30, {{"-HWVER 2.0", 70}}},
                    TwoBursts{"AfterTheHandOff", 100, {{"-HW", 40}, {"VER 2.0", 140}}}),
    [](const testing::TestParamInfo<TwoBursts>& info) { return std::string(info.param.name); });

TEST_F(ReplyAssemblerTest, AnArrivalWithNothingPendingHandsNothingOn) {
  assembler.dataAvailable();
  clock.advanceTo(1000);
  EXPECT_TRUE(batches.empty());
  EXPECT_EQ(growths, 0);
  // Nor does a stray quiet-time firing.
  assembler.quietTimeUp();
  EXPECT_TRUE(batches.empty());
}

// Bridge traffic is read with every line ending, also where a batch begins or ends, or is
// nothing else; a CR LF cut between two batches stays one line ending.
TEST_F(ReplyAssemblerTest, TrafficKeepsEveryLineEndingAcrossBatches) {
  arrive(0, "one\r\ntwo\r\n");
  arrive(100, "three\r");
  arrive(200, "\nfour\n");
  arrive(300, "\r\n");
  arrive(400, "\n");
  clock.advanceTo(1000);
  EXPECT_EQ(traffic, (std::vector<QString>{"one\r\ntwo\r\n", "three\r\n", "four\r\n", "\r\n", "\r\n"}));
  // The reply form is unchanged: each batch without its first line ending.
  EXPECT_EQ(batches, (std::vector<Batch>{{"onetwo\r\n", 40}, {"three", 140}, {"four\r\n", 240}, {"", 340}, {"", 440}}));
}

TEST_F(ReplyAssemblerTest, ResetDropsWhatIsHeldAndItsTimers) {
  arrive(0, "-HWVER 1.0\r\n");
  clock.advanceTo(25);  // read, waiting for the quiet time
  assembler.reset();
  EXPECT_FALSE(quiet.isActive());
  port.pending = "stale, never read";
  assembler.reset();  // a reset while looking
  port.pending.clear();
  arrive(100, "-OK\r\n");
  clock.advanceTo(1000);
  EXPECT_EQ(batches, (std::vector<Batch>{{"-OK", 140}}));
}

TEST_F(ReplyAssemblerTest, InputThatNeverPausesIsHandedOnAfterHalfASecondWithNothingLost) {
  QByteArray sent;
  for (qint64 t = 0; t < 2000; t += 10) {
    const QByteArray chunk(1, char('a' + t / 10 % 26));
    sent += chunk;
    arrive(t, chunk);
  }
  clock.advanceTo(5000);
  ASSERT_GE(batches.size(), 4u);
  EXPECT_GE(batches.front().at, ReplyAssembler::growthLimitMs);
  EXPECT_LE(batches.front().at, ReplyAssembler::growthLimitMs + 20);
  QString joined;
  for (const Batch& b : batches) joined += b.text;
  EXPECT_EQ(joined, QString::fromLatin1(sent));
}

TEST_F(ReplyAssemblerTest, ALargeArrivalIsHandedOnAtOnce) {
  const QByteArray big(ReplyAssembler::sizeLimit, 'x');
  arrive(0, big);
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_EQ(batches[0].at, 0);
  EXPECT_EQ(batches[0].text.size(), big.size());
  EXPECT_EQ(port.pending.size(), 0);
}

TEST_F(ReplyAssemblerTest, ACharacterCutBetweenBatchesWaitsForItsEnd) {
  arrive(0, "-UART0 RXD caf\xC3");
  clock.advanceTo(100);
  arrive(200, "\xA9!\r\n");
  clock.advanceTo(1000);
  EXPECT_EQ(batches, (std::vector<Batch>{{"-UART0 RXD caf", 40}, {QString::fromUtf8("\xC3\xA9!"), 240}}));
}

TEST_F(ReplyAssemblerTest, AReplyThatIsOnlyTheStartOfACharacterIsHandedOnAfterHalfASecond) {
  arrive(0, "\xCD");
  clock.advanceTo(2000);
  EXPECT_EQ(batches, (std::vector<Batch>{{QString(QChar::ReplacementCharacter), 40 + ReplyAssembler::growthLimitMs}}));
  EXPECT_FALSE(quiet.isActive());
  // Its end arriving within the wait still completes it.
  batches.clear();
  arrive(3000, "\xC3");
  arrive(3300, "\xA9\r\n");
  clock.advanceTo(5000);
  EXPECT_EQ(batches, (std::vector<Batch>{{QString::fromUtf8("\xC3\xA9"), 3340}}));
}

TEST(ReplyAssemblerUtf8Test, CompleteLengthStopsBeforeACutCharacter) {
  const struct {
    QByteArray bytes;
    qsizetype complete;
  } cases[] = {
      {"", 0},
      {"abc", 3},
      {"ab\xC3", 2},                 // two-byte character, first byte only
      {"ab\xC3\xA9", 4},
      {"a\xE2\x82", 1},              // three-byte character, two of three
      {"a\xE2\x82\xAC", 4},
      {"a\xF0\x9F\x98", 1},          // four-byte character, three of four
      {"a\xF0\x9F\x98\x80", 5},
      {"\xA9\xA9", 2},               // no lead byte: left to the decoder
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReplyAssembler::completeUtf8Length(c.bytes), c.complete) << c.bytes.toHex().toStdString();
  }
}

TEST(ReplyAssemblerNormaliseTest, EveryEndingBecomesCrLfAndOnlyTheFirstGoes) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"-OK\r\n", "-OK"},
      {"-OK\n", "-OK"},
      {"-OK\r", "-OK"},
      {"-OK", "-OK"},
      {"\r\n-OK\r\n", "-OK\r\n"},
      {"-A\r\n-B\r\n", "-A-B\r\n"},
      {"-A\n\r-B", "-A\r\n-B"},  // LF then CR: two endings
      {"-A\r\r\n", "-A\r\n"},
      {"-A\n-B\r-C\r\n", "-A-B\r\n-C\r\n"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReplyAssembler::normalise(QString::fromLatin1(c.in)), QString::fromLatin1(c.out))
        << QByteArray(c.in).toHex().toStdString();
  }
}

}  // namespace
