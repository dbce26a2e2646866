// Whose address a request is counted against: the peer's, or behind a trusted balancer the
// player's from the balancer's forwarding header.
#include "server/trusted_proxies.h"

#include <gtest/gtest.h>

namespace server {
namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

TEST(TrustedProxiesTest, ThePlayerIsTheRightmostHopThatIsNoTrustedProxy) {
    struct Case {
        const char* Why;
        std::string Header;  // "x-forwarded-for" or "forwarded"
        std::string Peer;
        Headers Sent;
        std::string Player;
    };
    const std::string xff = "X-Forwarded-For", fwd = "Forwarded";
    const Case cases[] = {
        {"an untrusted peer's header is ignored",
         "x-forwarded-for",
         "198.51.100.9",
         {{xff, "203.0.113.5"}},
         "198.51.100.9"},
        {"the balancer's entry", "x-forwarded-for", "10.0.0.2", {{xff, "203.0.113.5"}}, "203.0.113.5"},
        {"what the player wrote in front is not believed",
         "x-forwarded-for",
         "10.0.0.2",
         {{xff, "1.1.1.1, 203.0.113.5"}},
         "203.0.113.5"},
        {"a chain of trusted balancers is walked",
         "x-forwarded-for",
         "10.0.0.2",
         {{xff, "1.1.1.1, 203.0.113.5, 10.0.0.3"}},
         "203.0.113.5"},
        {"a second header line counts after the first",
         "x-forwarded-for",
         "10.0.0.2",
         {{xff, "1.1.1.1"}, {"x-forwarded-for", "203.0.113.5"}},
         "203.0.113.5"},
        {"no header: the balancer itself", "x-forwarded-for", "10.0.0.2", {}, "10.0.0.2"},
        {"an entry that is no address stops the walk",
         "x-forwarded-for",
         "10.0.0.2",
         {{xff, "203.0.113.5, unknown"}},
         "10.0.0.2"},
        {"ports and brackets are dropped, IPv4 is IPv4",
         "x-forwarded-for",
         "::ffff:10.0.0.2",
         {{xff, "[2001:db8::1]:4711, 203.0.113.5:80"}},
         "203.0.113.5"},
        {"Forwarded's for parameter",
         "forwarded",
         "10.0.0.2",
         {{fwd, "for=1.1.1.1, for=\"[2001:db8::1]:4711\";proto=https"}},
         "2001:db8::1"},
        {"X-Forwarded-For is not read when the balancer sets Forwarded",
         "forwarded",
         "10.0.0.2",
         {{xff, "203.0.113.5"}},
         "10.0.0.2"},
        {"an IPv6 balancer", "x-forwarded-for", "fd00::7", {{xff, "203.0.113.5"}}, "203.0.113.5"},
    };
    for (const auto& c : cases) {
        TrustedProxies proxies;
        std::string error;
        ASSERT_TRUE(proxies.Parse("10.0.0.0/8, fd00::/8", c.Header, error)) << error;
        EXPECT_EQ(proxies.ClientAddress(c.Peer, c.Sent), c.Player) << c.Why;
    }
}

TEST(TrustedProxiesTest, NoneByDefaultAndABadEntryIsAnError) {
    TrustedProxies none;
    std::string error;
    ASSERT_TRUE(none.Parse("", "", error));
    EXPECT_TRUE(none.Empty());
    EXPECT_EQ(none.ClientAddress("127.0.0.1", {{"X-Forwarded-For", "203.0.113.5"}}), "127.0.0.1");
    for (const char* bad : {"10.0.0.0/33", "::/129", "10.0.0.0/", "proxy.local", "10.0.0.0/8x"}) {
        TrustedProxies p;
        EXPECT_FALSE(p.Parse(bad, "x-forwarded-for", error)) << bad;
    }
    TrustedProxies p;
    EXPECT_FALSE(p.Parse("10.0.0.1", "x-real-ip", error));
    ASSERT_TRUE(p.Parse("127.0.0.1 192.168.0.0/16", "x-forwarded-for", error)) << error;
    EXPECT_TRUE(p.Trusts("192.168.40.1"));
    EXPECT_TRUE(p.Trusts("127.0.0.1"));
    EXPECT_FALSE(p.Trusts("127.0.0.2"));
    EXPECT_FALSE(p.Trusts("192.169.0.1"));
}

}  // namespace
}  // namespace server
