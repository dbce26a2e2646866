// The HTTP layer in this process with routes of the test's own: requests sent back to back on
// one connection, a request that comes while the workers hold the one before, and a route that
// answers on the I/O thread or hands its rest to a worker.
#include "server/http/http_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "raw_connection.h"

namespace server::test {
namespace {

// How long a test waits for something that must happen; far beyond what it takes.
constexpr double kPatience = 10.0;
constexpr const char* kText = "text/plain";

std::string Get(const std::string& path, bool close = false) {
    return "GET " + path + " HTTP/1.1\r\nHost: t\r\n" + (close ? "Connection: close\r\n" : "") + "\r\n";
}

std::string Post(const std::string& path, const std::string& body, bool close = false) {
    return "POST " + path + " HTTP/1.1\r\nHost: t\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n" + (close ? "Connection: close\r\n" : "") + "\r\n" + body;
}

// The bodies of the answers in what a connection read, in order, each after its blank line.
std::string BodiesOf(const std::string& answers) {
    std::string bodies;
    for (size_t at = answers.find("HTTP/1.1 "); at != std::string::npos;
         at = answers.find("HTTP/1.1 ", at + 1)) {
        const size_t length = answers.find("Content-Length: ", at);
        const size_t start = answers.find("\r\n\r\n", at);
        if (length == std::string::npos || start == std::string::npos) break;
        const size_t n = std::stoul(answers.substr(length + 16));
        bodies += answers.substr(start + 4, n) + ";";
    }
    return bodies;
}

class HttpServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        HttpServer::Options o;
        o.Workers = 2;
        // A readiness the layer failed to see would leave a connection waiting this long.
        o.Limits.KeepAliveSeconds = 60;
        o.Limits.IdleSeconds = 60;
        _http = std::make_unique<HttpServer>(o);
        _http->Route(
            "GET", "/io",
            [](const HttpRequest&) {
                return HttpAnswer{200, "io", kText};
            },
            true);
        _http->Route("POST", "/worker", [](const HttpRequest& r) {
            return HttpAnswer{200, "w" + r.Body, kText};
        });
    }
    void Start() {
        std::string error;
        ASSERT_TRUE(_http->Bind("127.0.0.1", 0, error)) << error;
        _run = std::thread([this] { _http->Run(); });
    }
    void TearDown() override {
        _http->Stop(0);
        if (_run.joinable()) _run.join();
    }

    std::unique_ptr<HttpServer> _http;
    std::thread _run;
};

TEST_F(HttpServerTest, RequestsSentBackToBackAreAnsweredInTheirOrder) {
    Start();
    RawConnection c(_http->Port());
    ASSERT_TRUE(c.Send(Post("/worker", "1") + Get("/io") + Post("/worker", "2") + Get("/nothing") +
                       Get("/io", true)));
    const std::string answers = c.ReadUntilClosed(kPatience);
    EXPECT_EQ(BodiesOf(answers), "w1;io;w2;;io;") << answers;
    EXPECT_NE(answers.find("HTTP/1.1 404 Not Found"), std::string::npos) << answers;
}

TEST_F(HttpServerTest, ARequestThatComesWhileTheWorkersHoldTheOneBeforeIsAnswered) {
    std::promise<void> entered, release;
    auto released = release.get_future().share();
    _http->Route("POST", "/hold", [&](const HttpRequest&) {
        entered.set_value();
        released.wait();
        return HttpAnswer{200, "held", kText};
    });
    Start();
    RawConnection c(_http->Port());
    ASSERT_TRUE(c.Send(Post("/hold", "")));
    ASSERT_EQ(entered.get_future().wait_for(std::chrono::duration<double>(kPatience)),
              std::future_status::ready);
    ASSERT_TRUE(c.Send(Get("/io", true)));
    // The next request reaches the server while nothing of the connection is waiting to read.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    release.set_value();
    EXPECT_EQ(BodiesOf(c.ReadUntilClosed(kPatience)), "held;io;");
}

TEST_F(HttpServerTest, ASplitRouteAnswersOnTheIoThreadOrHandsItsRestToAWorkerOrElsewhere) {
    std::thread::id begun, onWorker, replied;
    std::thread elsewhere;
    _http->RouteSplit("POST", "/split", [&](const HttpRequest& r, HttpServer::Later& later) {
        begun = std::this_thread::get_id();
        if (r.Body == "now") return HttpAnswer{200, "now", kText};
        // The request is still whole when the rest has it.
        if (r.Body == "away") {
            later.Elsewhere = [&](HttpServer::Reply reply) {
                elsewhere = std::thread([&, reply] {
                    reply([&] {
                        replied = std::this_thread::get_id();
                        return HttpAnswer{200, "away " + r.Header("x-tag"), kText};
                    });
                });
            };
        } else {
            later.OnWorker = [&] {
                onWorker = std::this_thread::get_id();
                return HttpAnswer{200, "later " + r.Body + " " + r.Header("x-tag"), kText};
            };
        }
        return HttpAnswer{};
    });
    Start();
    RawConnection c(_http->Port());
    auto tagged = [](const std::string& tag, const std::string& body, bool close) {
        return "POST /split HTTP/1.1\r\nHost: t\r\nX-Tag: " + tag +
               "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" +
               (close ? "Connection: close\r\n" : "") + "\r\n" + body;
    };
    ASSERT_TRUE(c.Send(Post("/split", "now")));
    ASSERT_TRUE(c.Send(tagged("t1", "rest", false)));
    ASSERT_TRUE(c.Send(tagged("t2", "away", true)));
    EXPECT_EQ(BodiesOf(c.ReadUntilClosed(kPatience)), "now;later rest t1;away t2;");
    if (elsewhere.joinable()) elsewhere.join();
    EXPECT_NE(onWorker, std::thread::id());
    EXPECT_NE(onWorker, begun);
    // The reply's answer is made on the connection's own I/O thread.
    EXPECT_EQ(replied, begun);
}

}  // namespace
}  // namespace server::test
