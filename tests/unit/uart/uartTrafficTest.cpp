#include "ui/panels/uartTraffic.h"

#include <gtest/gtest.h>

namespace {

struct ShownCase {
  const char* received;
  const char* shown;
};

class uartTrafficTest : public ::testing::TestWithParam<ShownCase> {};

TEST_P(uartTrafficTest, BackslashSequencesBecomeLineEnds) {
  EXPECT_EQ(uartTraffic::shownFromReceived(QString::fromUtf8(GetParam().received)), QString::fromUtf8(GetParam().shown))
      << GetParam().received;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, uartTrafficTest,
    ::testing::Values(ShownCase{R"(abc\n\rdef)", "abc\ndef"}, ShownCase{R"(x\r\ny)", "x\n\ny"},
                      ShownCase{R"(a\nb\rc)", "a\nb\nc"}, ShownCase{R"(\n)", "\n"},
                      // Capital letters are no line end; control characters pass as delivered.
                      ShownCase{R"(a\N\R)", R"(a\N\R)"}, ShownCase{"a\r\nb\x01", "a\r\nb\x01"},
                      ShownCase{"", ""}));

}  // namespace
