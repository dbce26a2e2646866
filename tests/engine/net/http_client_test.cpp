/*
 * Runs the HTTP client against a loopback server in the same process, so that status, failure kind
 * and body can be compared with what the server is known to send. Most tests start a transfer,
 * keep its id, and let Await poll until it is done and copy the response before the id is
 * released. The streamed test has a poll loop of its own because it must also drain the body while
 * the transfer runs. Each test declares its server before its client, so the client is destroyed
 * first.
 */
#include "engine/net/http_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/json_record.h"
#include "loopback_http_server.h"

namespace {

using engine::HttpClient;
using engine::HttpFailure;
using engine::HttpRequest;
using engine::HttpResponse;
using nettest::LoopbackHttpServer;

// Polls until the transfer is over; the copy outlives the release.
HttpResponse Await(HttpClient& http, uint32_t id) {
    // Ten seconds is twice the default time limit set by Get, so a transfer that times out is seen
    // as a result before this guard fires.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        http.Poll();
        const HttpResponse* r = http.Find(id);
        // An id the client does not know ends the wait at once instead of polling until the
        // deadline.
        if (r == nullptr) return {};
        if (r->Done) return *r;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ADD_FAILURE() << "transfer " << id << " did not end";
    return {};
}

HttpRequest Get(const std::string& url, int timeoutMs = 5000) {
    HttpRequest r;
    r.Url = url;
    r.TimeoutMs = timeoutMs;
    return r;
}

// A port nobody listens on: bound, then closed.
int ClosedPort() {
    // The port is read into the return value before the destructor closes the socket, so the
    // caller gets the number of a port that was free a moment ago.
    LoopbackHttpServer gone;
    return gone.Port();
}

TEST(HttpClientTest, AnswersAndFailuresAreToldApart) {
    LoopbackHttpServer server;
    const std::string refused = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/";
    struct Case {
        std::string Url;
        int TimeoutMs;
        HttpFailure Failure;
        long Status;
        std::string Body;
    };
    // A redirect that never settles keeps the last status, 302, but counts as a network failure. A
    // cut-off answer keeps its status and the ten bytes that came. Status 0 means that no response
    // head arrived.
    const Case cases[] = {
        {server.Url("/bytes/12"), 5000, HttpFailure::None, 200, LoopbackHttpServer::Pattern(12)},
        {server.Url("/status/404"), 5000, HttpFailure::Http, 404, "status 404"},
        {server.Url("/status/500"), 5000, HttpFailure::Http, 500, "status 500"},
        {server.Url("/status/204"), 5000, HttpFailure::None, 204, "status 204"},
        {server.Url("/redirect"), 5000, HttpFailure::None, 200, LoopbackHttpServer::Pattern(5)},
        {server.Url("/loop"), 5000, HttpFailure::Network, 302, ""},
        {server.Url("/truncated"), 5000, HttpFailure::Network, 200, "0123456789"},
        {server.Url("/silent"), 150, HttpFailure::Timeout, 0, ""},
        {refused, 5000, HttpFailure::Network, 0, ""},
        {"ftp://127.0.0.1/file", 5000, HttpFailure::Network, 0, ""},
    };
    HttpClient http;
    std::vector<uint32_t> ids;
    // All ten transfers start before any is awaited, so they run side by side and each Await also
    // moves the later ones along.
    for (const Case& c : cases) ids.push_back(http.Start(Get(c.Url, c.TimeoutMs)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].Url);
        // Start returns 0 for a request it refuses, as the empty URL at the end does. The ftp URL
        // still gets an id and fails later, through its response.
        ASSERT_NE(0u, ids[i]);
        const HttpResponse r = Await(http, ids[i]);
        EXPECT_TRUE(r.Done);
        EXPECT_EQ(cases[i].Failure, r.Failure) << r.Error;
        EXPECT_EQ(cases[i].Status, r.Status);
        EXPECT_EQ(r.Failed(), !r.Error.empty());
        // 204 carries no body whatever the server writes after its head.
        if (cases[i].Status != 204) {
            EXPECT_EQ(cases[i].Body, r.Body);
        }
        http.Release(ids[i]);
    }
    EXPECT_EQ(0, http.Count());
    EXPECT_EQ(0u, http.Start(Get("")));
}

TEST(HttpClientTest, PostSendsTheHeadersAndTheRawBody) {
    LoopbackHttpServer server;
    HttpClient http;
    // The text holds one character of three UTF-8 bytes, E6 80 AA, so the comparison with the echo
    // also covers bytes above 127.
    const std::string body = "{\"a\":1,\"text\":\"\xE6\x80\xAA\"}";
    HttpRequest post = Get(server.Url("/echo"));
    post.Method = engine::HttpMethod::Post;
    post.Headers = {{"Content-Type", "application/json"}, {"x-token", "abc"}};
    post.Body = body;
    const uint32_t id = http.Start(post);
    const HttpResponse r = Await(http, id);
    ASSERT_FALSE(r.Failed()) << r.Error;
    auto echo = engine::json::Parse(r.Body);
    ASSERT_TRUE(echo.has_value());
    EXPECT_EQ("POST", (*echo)["method"]);
    EXPECT_EQ(body, (*echo)["body"]);
    EXPECT_EQ("application/json", (*echo)["headers"]["content-type"]);
    EXPECT_EQ("abc", (*echo)["headers"]["x-token"]);
}

TEST(HttpClientTest, SequentialRequestsReuseOneConnection) {
    LoopbackHttpServer server;
    HttpClient http;
    // Each request has ended before the next one starts, which leaves the connection idle and free
    // to be used again.
    for (int i = 0; i < 3; ++i) {
        const uint32_t id = http.Start(Get(server.Url("/bytes/3")));
        EXPECT_FALSE(Await(http, id).Failed());
        http.Release(id);
    }
    EXPECT_EQ(1, server.Connections());
}

TEST(HttpClientTest, StreamedBodyIsReadInPiecesAndHeldBackWhileUnread) {
    LoopbackHttpServer server;
    HttpClient http;
    // 3 MiB is 3145728 bytes, far above the 1114112 that may be buffered (1 MiB plus 64 KiB), so
    // the transfer can pass only if the client holds the sender back.
    constexpr size_t kSize = 3u << 20;
    HttpRequest streamed = Get(server.Url("/chunked/" + std::to_string(kSize)));
    streamed.Streamed = true;
    const uint32_t id = http.Start(streamed);
    std::string got;
    std::vector<char> piece(409600);
    size_t mostBuffered = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        http.Poll();
        const HttpResponse* r = http.Find(id);
        // Measured between Poll and Read, when the buffer is at its fullest.
        mostBuffered = std::max(mostBuffered, http.Buffered(id));
        // Reads only every few polls, so the sender outruns the reader.
        if (r->Responded && (r->Done || std::rand() % 4 == 0)) {
            got.append(piece.data(), http.Read(id, piece.data(), piece.size()));
        }
        // Done alone does not end the loop, since received bytes may still wait in the buffer
        // after the transfer is over.
        if (r->Done && http.Buffered(id) == 0) break;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const HttpResponse* r = http.Find(id);
    ASSERT_TRUE(r->Done);
    EXPECT_FALSE(r->Failed()) << r->Error;
    EXPECT_EQ(-1, r->ContentLength);  // chunked: no length announced
    EXPECT_TRUE(r->Body.empty());
    EXPECT_EQ(LoopbackHttpServer::Pattern(kSize), got);
    EXPECT_LE(mostBuffered, (1u << 20) + (64u << 10));
}

TEST(HttpClientTest, ReleasingARunningTransferStopsIt) {
    LoopbackHttpServer server;
    HttpClient http;
    const uint32_t id = http.Start(Get(server.Url("/silent")));
    // Waits up to 20 x 5 ms for the server to record the request, so that the release meets a
    // transfer whose answer is pending.
    for (int i = 0; i < 20 && server.Hits("/silent") == 0; ++i) {
        http.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    http.Release(id);
    http.Poll();
    EXPECT_EQ(nullptr, http.Find(id));
    EXPECT_EQ(0, http.Count());
}

TEST(HttpClientTest, BlockingPerformWaitsForTheAnswer) {
    LoopbackHttpServer server;
    HttpRequest slow = Get(server.Url("/delay/30"));
    slow.UserAgent = "Tester/1";
    const HttpResponse ok = HttpClient::Perform(slow);
    EXPECT_FALSE(ok.Failed()) << ok.Error;
    EXPECT_EQ("late", ok.Body);
    // The request to /silent is made only on the next line, so the last one recorded here is
    // /delay/30.
    EXPECT_EQ("Tester/1", server.Requests().back().Headers["user-agent"]);
    EXPECT_EQ(HttpFailure::Timeout, HttpClient::Perform(Get(server.Url("/silent"), 100)).Failure);
}

}  // namespace
