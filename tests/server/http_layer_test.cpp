// The HTTP layer of the real server process against clients that break the rules: refused
// encodings and oversized headers, connections that trickle or stay silent, too many
// connections from one address, and a stop with all of those still open.
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "protocol/api_path.h"
#include "raw_connection.h"
#include "server_harness.h"

namespace server::test {
namespace {

// How long a test waits for something that must happen; far beyond what it takes.
constexpr double kPatience = 10.0;

std::string Post(const std::string& extraHeaders, const std::string& body) {
    return "POST " + std::string(protocol::ApiPath::Login) + " HTTP/1.1\r\nHost: test\r\n" + extraHeaders +
           "\r\n" + body;
}

class HttpLayerTest : public ::testing::Test {
protected:
    void StartServer(const std::vector<std::string>& extra = {}) {
        ASSERT_TRUE(_server.Start(_dir.Path() + "/s.sqlite", FixtureContentDir(), extra)) << _server.Error;
    }
    // A normal client still gets its answer.
    void ExpectServed(const std::string& account) {
        GameClient c(_server.Port());
        const Reply r = c.Login(account);
        EXPECT_EQ(r.Status, 200);
        EXPECT_EQ(r.Code(), 0) << r.Body.dump();
    }
    // Connections that have sent half a header and then nothing more.
    std::vector<std::unique_ptr<RawConnection>> OpenSlow(int count) {
        std::vector<std::unique_ptr<RawConnection>> slow;
        for (int i = 0; i < count; ++i) {
            slow.push_back(std::make_unique<RawConnection>(_server.Port()));
            EXPECT_TRUE(slow.back()->Send("POST / HTTP/1.1\r\nHost: slow\r\nX-Wait: 1")) << i;
        }
        return slow;
    }

    TempDir _dir;
    ServerProcess _server;
};

TEST_F(HttpLayerTest, RequestsTheClientNeverSendsAreRefusedAndClosed) {
    StartServer({"--max-headers", "20", "--header-limit", "2048"});
    std::string manyHeaders, longHeader = "X-Long: " + std::string(3000, 'a') + "\r\n";
    for (int i = 0; i < 30; ++i) manyHeaders += "X-H" + std::to_string(i) + ": v\r\n";
    const std::string json = R"({"timestamp":1})";
    struct Case {
        const char* name;
        std::string request;
        int status;
    } cases[] = {
        {"chunked body", Post("Transfer-Encoding: chunked\r\n", "f\r\n" + json + "\r\n0\r\n\r\n"), 501},
        {"gzip body", Post("Content-Encoding: gzip\r\nContent-Length: 15\r\n", json), 415},
        {"body without a length", Post("Connection: close\r\n", json), 411},
        {"stated length over the limit", Post("Content-Length: 10000000\r\n", json), 413},
        {"too many headers", Post(manyHeaders + "Content-Length: 15\r\n", json), 431},
        {"header larger than the limit", Post(longHeader + "Content-Length: 15\r\n", json), 431},
        {"not HTTP", "HELLO\r\n\r\n", 400},
    };
    for (const auto& k : cases) {
        RawConnection c(_server.Port());
        ASSERT_TRUE(c.Send(k.request)) << k.name;
        const std::string answer = c.ReadUntilClosed(kPatience);
        EXPECT_EQ(StatusOf(answer), k.status) << k.name << ": " << answer;
        EXPECT_TRUE(c.ClosedByServer(kPatience)) << k.name;
    }
    ExpectServed("after-refusals");
}

TEST_F(HttpLayerTest, SlowConnectionsHoldNoWorker) {
    // Far more half-sent requests than worker threads (the harness runs 16).
    StartServer();
    auto slow = OpenSlow(200);
    ExpectServed("beside-the-slow-ones");
    // The slow connections are still open: they were not closed to make room.
    EXPECT_FALSE(slow.front()->ClosedByServer(0.05));
}

TEST_F(HttpLayerTest, SilentAndTricklingConnectionsAreClosedAtTheirDeadline) {
    StartServer({"--idle-timeout", "0.3", "--request-timeout", "0.5"});
    RawConnection silent(_server.Port());
    RawConnection trickling(_server.Port());
    ASSERT_TRUE(trickling.Send("POST / HTTP/1.1\r\n"));
    // A byte now and then does not move the deadline of the whole request.
    for (int i = 0; i < 8 && !trickling.ClosedByServer(0.1); ++i) trickling.Send("X");
    EXPECT_TRUE(trickling.ClosedByServer(kPatience));
    EXPECT_TRUE(silent.ClosedByServer(kPatience));
    ExpectServed("after-the-deadlines");
}

TEST_F(HttpLayerTest, OneAddressGetsOnlyItsShareOfConnections) {
    // Silent connections stay far longer than the test waits: only the cap can close one.
    StartServer({"--connections-per-address", "3", "--idle-timeout", "60"});
    auto held = OpenSlow(3);
    RawConnection extra(_server.Port());
    EXPECT_TRUE(extra.ClosedByServer(kPatience));
    held.clear();
    // Once they are gone the address is served again (their closing may take a moment to be seen).
    Reply r;
    for (int i = 0; i < 100 && r.Code() != 0; ++i) {
        GameClient c(_server.Port());
        r = c.Login("after-the-cap");
    }
    EXPECT_EQ(r.Code(), 0);
}

// A HEAD of a picture says what its GET would send, sends no body, and the connection goes on.
TEST_F(HttpLayerTest, HeadAnswersAGetsHeadersWithoutItsBody) {
    const char* src = std::getenv("MT_SOURCE_DIR");
    ASSERT_TRUE(_server.Start(_dir.Path() + "/s.sqlite", std::string(src ? src : ".") + "/content"))
        << _server.Error;
    httplib::Client c("127.0.0.1", _server.Port());
    c.set_keep_alive(true);
    for (const std::string& path : {std::string("/avatar/1.png"), std::string(protocol::ApiPath::Time)}) {
        auto head = c.Head(path);
        ASSERT_TRUE(head) << path;
        EXPECT_EQ(head->status, 200) << path;
        EXPECT_TRUE(head->body.empty()) << path;
        auto get = c.Get(path);
        ASSERT_TRUE(get) << path;
        EXPECT_EQ(get->status, 200) << path;
        EXPECT_FALSE(get->body.empty()) << path;
        EXPECT_EQ(head->get_header_value("Content-Length"), std::to_string(get->body.size())) << path;
        EXPECT_EQ(head->get_header_value("Content-Type"), get->get_header_value("Content-Type")) << path;
    }
    EXPECT_EQ(c.Head("/avatar/9999.png")->status, 404);
    EXPECT_EQ(c.Head(std::string(protocol::ApiPath::Login))->status, 405);
}

TEST_F(HttpLayerTest, SigtermStopsTheServerWithSlowConnectionsOpen) {
    StartServer();
    auto slow = OpenSlow(100);
    ExpectServed("before-the-stop");
    EXPECT_EQ(_server.StopWithin(kPatience), 0);
    for (auto& c : slow) EXPECT_TRUE(c->ClosedByServer(kPatience));
}

}  // namespace
}  // namespace server::test
