// The update client against a real TLS server on the loopback interface.
#include <QBuffer>
#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <gtest/gtest.h>

#include "support/TlsTestServer.h"
#include "platform/UpdateClient.h"

namespace {

// Each test gets a fresh fixture, so neither the network manager nor the server's answers and
// request log carry over from an earlier test.
class UpdateClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skips rather than fails when TestPki::get() is null, giving TestPki::error() as the reason;
    // every later use of TestPki::get()->authority relies on this check having passed.
    if (TestPki::get() == nullptr) GTEST_SKIP() << TestPki::error().toStdString();
    // A server that did not start listening stops the test here, before any request is made.
    ASSERT_TRUE(server.listening());
  }

  // Builds a client on the fixture's manager with the given server's base URL and the test
  // authority in the list of certificates it is handed, so a handshake with a server whose
  // certificate came from that authority can succeed.
  UpdateClient trusting(TlsTestServer& at) { return UpdateClient(network, at.baseUrl(), {TestPki::get()->authority}); }

  // One manager per test: a failed handshake is remembered per host and port.
  QNetworkAccessManager network;
  // Declared after network, so it is constructed after the manager and destroyed before it.
  TlsTestServer server;
};

// urlOf on the server's path must equal the server's own URL for it. A fetch within the 1024-byte
// cap must give status 200, no error text, the body as sent, and the SHA-256 that is computed
// separately here.
TEST_F(UpdateClientTest, ReturnsBodyStatusAndDigest) {
  server.answer(QStringLiteral("/fw/vexo/latest/latest.json"), 200, "{\"version\":\"1.0.0\"}");
  UpdateClient client = trusting(server);
  EXPECT_EQ(client.urlOf(QStringLiteral("/fw/vexo/latest/latest.json")), server.url(QStringLiteral("/fw/vexo/latest/latest.json")));
  const UpdateClient::Result got = client.get(client.urlOf(QStringLiteral("/fw/vexo/latest/latest.json")), 10000, 1024);
  EXPECT_FALSE(got.failedInTransport());
  EXPECT_EQ(got.status, 200);
  EXPECT_TRUE(got.errorText.isEmpty()) << got.errorText.toStdString();
  EXPECT_EQ(got.body, QByteArray("{\"version\":\"1.0.0\"}"));
  EXPECT_EQ(got.sha256, QCryptographicHash::hash("{\"version\":\"1.0.0\"}", QCryptographicHash::Sha256));
}

// With a sink, the 204800-byte body goes into the QBuffer and got.body stays empty. The cap passed
// equals firmware.size(), so a body exactly at the cap must not count as too large, and size still
// reports all 204800 bytes.
TEST_F(UpdateClientTest, WritesIntoTheSinkAsItArrives) {
  const QByteArray firmware(200 * 1024, 'f');
  server.answer(QStringLiteral("/f.fig"), 200, firmware);
  QBuffer sink;
  ASSERT_TRUE(sink.open(QIODevice::WriteOnly));
  const UpdateClient::Result got = trusting(server).get(server.url(QStringLiteral("/f.fig")), 10000, firmware.size(), &sink);
  EXPECT_TRUE(got.errorText.isEmpty()) << got.errorText.toStdString();
  EXPECT_EQ(sink.data(), firmware);  // exactly at the cap is still accepted
  EXPECT_TRUE(got.body.isEmpty());
  EXPECT_EQ(got.size, firmware.size());
}

// HTTP error statuses are not transport failures: for both 404 and 500 the status and body are
// returned, and errorText is filled as well.
TEST_F(UpdateClientTest, AnErrorStatusStillHandsOverTheBody) {
  for (const int status : {404, 500}) {
    server.answer(QStringLiteral("/a"), status, "<Error>nope</Error>");
    const UpdateClient::Result got = trusting(server).get(server.url(QStringLiteral("/a")), 10000, 1024);
    EXPECT_FALSE(got.failedInTransport());
    EXPECT_EQ(got.status, status);
    EXPECT_EQ(got.body, QByteArray("<Error>nope</Error>"));
    EXPECT_FALSE(got.errorText.isEmpty());
  }
}

// The answer is set up with 5000 as its third field and the client is given 300 ms. The expected
// text names the host and gives the limit in seconds, so 300 ms reads as 0.3 s, and a timeout
// counts as a transport failure.
TEST_F(UpdateClientTest, TimeLimitCoversTheWholeExchange) {
  server.answer(QStringLiteral("/slow"), {200, "late", 5000});
  const UpdateClient::Result got = trusting(server).get(server.url(QStringLiteral("/slow")), 300, 1024);
  EXPECT_TRUE(got.timedOut);
  EXPECT_TRUE(got.failedInTransport());
  EXPECT_EQ(got.errorText, QStringLiteral("No answer from 127.0.0.1 within 0.3 s."));
}

// The 65536-byte body exceeds the 1000-byte cap, so tooLarge is set and counts as a transport
// failure. At most 1000 bytes are kept, and the message names the cap.
TEST_F(UpdateClientTest, StopsAtTheSizeCap) {
  server.answer(QStringLiteral("/big"), 200, QByteArray(64 * 1024, 'b'));
  const UpdateClient::Result got = trusting(server).get(server.url(QStringLiteral("/big")), 10000, 1000);
  EXPECT_TRUE(got.tooLarge);
  EXPECT_TRUE(got.failedInTransport());
  EXPECT_LE(got.body.size(), 1000);
  EXPECT_EQ(got.errorText, QStringLiteral("The file from 127.0.0.1 is larger than 1000 bytes."));
}

// Even though the status reads 200, a body set up to be cut short must still leave an error code
// and an error text.
TEST_F(UpdateClientTest, ATruncatedBodyIsAnError) {
  server.answer(QStringLiteral("/cut"), {200, "0123456789", 0, 100});
  const UpdateClient::Result got = trusting(server).get(server.url(QStringLiteral("/cut")), 10000, 1024);
  EXPECT_EQ(got.status, 200);
  EXPECT_NE(got.error, QNetworkReply::NoError);
  EXPECT_FALSE(got.errorText.isEmpty());
}

TEST_F(UpdateClientTest, RefusesAServerItCannotValidate) {
  // A certificate from an unknown authority, and the right server without its authority trusted.
  TlsTestServer stranger(true);
  ASSERT_TRUE(stranger.listening());
  stranger.answer(QStringLiteral("/a"), 200, "{}");
  server.answer(QStringLiteral("/a"), 200, "{}");
  const UpdateClient::Result unknown = trusting(stranger).get(stranger.url(QStringLiteral("/a")), 10000, 1024);
  // Built without the third argument, so the test authority is not passed and the fixture's server
  // cannot be validated.
  const UpdateClient::Result untrusted = UpdateClient(network, server.baseUrl()).get(server.url(QStringLiteral("/a")), 10000, 1024);
  for (const UpdateClient::Result& got : {unknown, untrusted}) {
    EXPECT_EQ(got.error, QNetworkReply::SslHandshakeFailedError);
    EXPECT_TRUE(got.failedInTransport());
    EXPECT_TRUE(got.body.isEmpty());
    EXPECT_TRUE(got.errorText.startsWith(QStringLiteral("SSL handshake failed"))) << got.errorText.toStdString();
  }
  // Neither server logged a request, so both refusals happened before any HTTP request was sent.
  EXPECT_TRUE(stranger.requests.isEmpty());
  EXPECT_TRUE(server.requests.isEmpty());
}

// Runs without the fixture or a server. urlOf joins a path that starts with '/' onto the base
// without doubling the slash, whether the base ends in '/' or carries its own path; for example
// '/mirror' plus '/a' gives '/mirror/a'.
TEST(UpdateClientUrls, PathsJoinTheBaseOnce) {
  QNetworkAccessManager network;
  EXPECT_EQ(UpdateClient(network, QUrl(QStringLiteral("https://d.example/"))).urlOf(QStringLiteral("/sw/orvanta/latest.json")),
            QUrl(QStringLiteral("https://d.example/sw/orvanta/latest.json")));
  EXPECT_EQ(UpdateClient(network, QUrl(QStringLiteral("https://d.example/mirror"))).urlOf(QStringLiteral("/a")),
            QUrl(QStringLiteral("https://d.example/mirror/a")));
  // The build's own server, when it has one, is asked over https only.
  const QUrl built = UpdateClient::defaultBaseUrl();
  // defaultBaseUrl may be empty; when it is not, its scheme must be https.
  EXPECT_TRUE(built.isEmpty() || built.scheme() == QStringLiteral("https")) << built.toString().toStdString();
}

}  // namespace
