// The real server behind a balancer on loopback: the limits count players, not the balancer,
// and only when the balancer is trusted.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "protocol/net_code.h"
#include "raw_connection.h"
#include "server_harness.h"

namespace server::test {
namespace {

// A login from the player at `address` as the balancer forwards it.
int LoginFrom(int port, const std::string& address, const std::string& account) {
    GameClient c(port);
    c.ExtraHeaders = {{"X-Forwarded-For", address}};
    const Reply r = c.Login(account);
    return r.Status == 429 ? protocol::NetCode::TooManyRequests : r.Code();
}

TEST(ProxyTest, TheRateLimitCountsEachPlayerBehindATrustedBalancerAndOnlyThere) {
    constexpr int kLimited = protocol::NetCode::TooManyRequests;
    TempDir dir;
    const std::vector<std::string> limit = {"--rate-limit", "0.1", "--rate-burst", "2"};
    for (bool trusted : {true, false}) {
        std::vector<std::string> flags = limit;
        if (trusted) flags.insert(flags.end(), {"--trusted-proxies", "127.0.0.0/8"});
        ServerProcess server;
        ASSERT_TRUE(
            server.Start(dir.Path() + (trusted ? "/t.sqlite" : "/u.sqlite"), FixtureContentDir(), flags))
            << server.Error;
        std::vector<int> codes;
        for (int i = 0; i < 3; ++i) codes.push_back(LoginFrom(server.Port(), "203.0.113.7", "first"));
        codes.push_back(LoginFrom(server.Port(), "203.0.113.8", "second"));
        const std::vector<int> expected =
            trusted ? std::vector<int>{0, 0, kLimited, 0} : std::vector<int>{0, 0, kLimited, kLimited};
        EXPECT_EQ(codes, expected) << (trusted ? "behind a trusted balancer" : "from a peer that is not");
    }
}

TEST(ProxyTest, ATrustedBalancerIsNotHeldToTheConnectionsOfOneAddress) {
    constexpr double kPatience = 2.0;
    TempDir dir;
    for (bool trusted : {true, false}) {
        std::vector<std::string> flags = {"--connections-per-address", "2", "--idle-timeout", "60"};
        if (trusted) flags.insert(flags.end(), {"--trusted-proxies", "127.0.0.1"});
        ServerProcess server;
        ASSERT_TRUE(
            server.Start(dir.Path() + (trusted ? "/t.sqlite" : "/u.sqlite"), FixtureContentDir(), flags))
            << server.Error;
        std::vector<std::unique_ptr<RawConnection>> held;
        for (int i = 0; i < 2; ++i) held.push_back(std::make_unique<RawConnection>(server.Port()));
        RawConnection third(server.Port());
        EXPECT_EQ(third.ClosedByServer(kPatience), !trusted) << (trusted ? "trusted" : "not trusted");
    }
}

}  // namespace
}  // namespace server::test
