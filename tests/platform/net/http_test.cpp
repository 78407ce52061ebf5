// Downloads against a real HTTP server on 127.0.0.1: what comes through and
// every way a hostile or broken server is refused.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

#include "support/temp_folder.h"
#include "platform/net/http.h"
#include "support/python_tools.h"

namespace {

// Runs eng::HttpGet and eng::HttpService against a local server that is handed a temporary folder
// holding one small archive. Each test gets a fresh fixture, so no folder or server is shared
// between them. The direct tests call HttpGet under the short limits of Tight() and check the
// error kind, its text and the body. The service test goes through a World instead, where frames
// have to run before the callback delivers its result.
class Http : public ::testing::Test {
 protected:
  Http() : dir("http"), server(dir.str()) {
    // The temporary stream closes at the end of this statement, so the bytes are on disk before a
    // test asks for them.
    std::ofstream(dir / "good.zip", std::ios::binary) << "archive bytes";
  }
  eng::HttpLimits Tight() {
    eng::HttpLimits l;
    l.connect_timeout_ms = 2000;
    l.total_timeout_ms = 3000;
    l.stall_seconds = 1;
    // 1u << 20 is 1048576, the figure the /big case expects in its error text; the redirect limit
    // of 3 is likewise quoted by /loop.
    l.max_bytes = 1u << 20;
    l.max_redirects = 3;
    return l;
  }
  // Declared before server because members are built in this order and server takes its path;
  // server is also destroyed first.
  testing_support::TempFolder dir;
  testing_support::LocalHttpServer server;
};

TEST_F(Http, GoodAnswersComeThroughAndEveryBadOneIsRefusedWithAReason) {
  struct Case {
    const char* path;
    eng::HttpError error;
    const char* reason;  // part of the error text
  };
  // An empty reason matches any text, since find("") returns 0. "imeout" leaves out the first
  // letter so that either case matches.
  const Case cases[] = {
      {"/files/good.zip", eng::HttpError::None, ""},
      {"/hop", eng::HttpError::None, ""},  // one redirect is fine
      {"/files/missing.zip", eng::HttpError::Http, "HTTP 404"},
      {"/loop", eng::HttpError::Network, "more than 3 redirects"},
      {"/big", eng::HttpError::Network, "larger than 1048576 bytes"},
      {"/stall", eng::HttpError::Network, "imeout"},
      {"/drop", eng::HttpError::Network, ""},
      {"/ftp", eng::HttpError::Network, "another scheme"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto start = std::chrono::steady_clock::now();
    eng::HttpResult r = eng::HttpGet(server.url(c.path), Tight());
    // Twice the 3000 ms total limit, so a transfer that ignores its limits fails here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
    EXPECT_EQ(r.error, c.error) << r.error_text;
    EXPECT_NE(r.error_text.find(c.reason), std::string::npos) << r.error_text;
    if (c.error == eng::HttpError::None) {
      EXPECT_EQ(std::string(r.body.begin(), r.body.end()), "archive bytes");
      EXPECT_EQ(r.status, 200);
    } else {
      EXPECT_FALSE(r.error_text.empty());
      EXPECT_TRUE(r.body.empty());  // nothing half-received is handed on
    }
  }
}

TEST_F(Http, AddressesThatAreNotHttpAndClosedPortsAreNetworkErrors) {
  for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://x", "no scheme"}) {
    eng::HttpResult r = eng::HttpGet(url, Tight());
    EXPECT_EQ(r.error, eng::HttpError::Network) << url;
    EXPECT_NE(r.error_text.find("refused address"), std::string::npos) << r.error_text;
  }
  eng::HttpResult r = eng::HttpGet("http://127.0.0.1:1/x.zip", Tight());
  EXPECT_EQ(r.error, eng::HttpError::Network);
  EXPECT_FALSE(r.error_text.empty());
}

// A server whose certificate nobody vouches for is refused: TLS is verified.
TEST_F(Http, ASelfSignedServerIsRefused) {
  const std::string cert = (dir / "cert.pem").string(), key = (dir / "key.pem").string();
  const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 -addext "
                           "subjectAltName=IP:127.0.0.1 -keyout " + key + " -out " + cert + " > /dev/null 2>&1";
  if (std::system(make.c_str()) != 0) GTEST_SKIP() << "no openssl to make a certificate";
  testing_support::LocalHttpServer tls(dir.str(), cert, key);
  eng::HttpResult r = eng::HttpGet(tls.url("/files/good.zip"), Tight());
  EXPECT_EQ(r.error, eng::HttpError::Network);
  EXPECT_NE(r.error_text.find("certificate"), std::string::npos) << r.error_text;
  EXPECT_TRUE(r.body.empty());
}

TEST_F(Http, TheServiceAnswersOnTheMainThreadAndAbortsWhatIsLeftWhenItGoes) {
  auto start = std::chrono::steady_clock::now();
  {
    eng::World w;
    auto& http = w.service<eng::HttpService>();
    std::vector<eng::HttpResult> got;
    http.get(server.url("/files/good.zip"), [&](eng::HttpResult r) { got.push_back(std::move(r)); }, Tight());
    EXPECT_TRUE(got.empty());  // never inside the call
    // Up to 600 sleeps of 5 ms give at least 3 s, as long as the request's own total limit.
    for (int i = 0; i < 600 && got.empty(); ++i) {
      w.frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].ok());
    EXPECT_EQ(http.pending(), 0u);
    // A slow one still running when the world goes is aborted, not waited out.
    eng::HttpLimits slow = Tight();
    // With both limits at 60 s, only an abort on the world's destruction can meet the 8 s bound
    // below.
    slow.total_timeout_ms = 60000;
    slow.stall_seconds = 60;
    http.get(server.url("/stall"), [](eng::HttpResult) { ADD_FAILURE() << "no answer after the end"; }, slow);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
}

}  // namespace
