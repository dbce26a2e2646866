#include "game/net/net_mgr.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/console.h"
#include "engine/core/device.h"
#include "framework/base/lum_log.h"
#include "game/net/net_settings.h"
#include "game/net/time_sync_mgr.h"
#include "log_capture.h"
#include "loopback_http_server.h"
#include "net_stack.h"
#include "protocol/api_path.h"
#include "protocol/net_rsp.h"
#include "protocol/net_sign.h"
#include "scratch_dir.h"

namespace {

using game::NetMgr;
using game::NetSettings;
using game::TimeSyncMgr;
using nettest::LoopbackHttpServer;

// A record without members.
struct EmptyReq : protocol::NetReq {
    // The visitor is handed no field, so a body made from this record holds just the envelope:
    // timestamp and package.
    template <class V>
    static void MtVisitFields(V&&) {}
    static constexpr bool MtIsRecord = true;
};

struct Answer {
    bool IsError = false;
    std::string Text;
};

// A fixed time lets the tests compare bodies and signatures exactly instead of within a tolerance.
constexpr int64_t kServerTime = 1700000000;

class NetMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        NetSettings s = NetSettings::Defaults();
        s.game_server_url = server.Url("");
        s.time_server_url = server.Url("/time");
        server.Route("/time", 200, "{\"CurrentTime\":" + std::to_string(kServerTime) + "}",
                     "application/json");
        net = std::make_unique<nettest::NetStack>(s);
        pump = net->Pump.get();
        mgr = net->Mgr;
    }
    // The stack goes while the server and the log capture still exist; left to member order, the
    // log capture would be destroyed before it.
    void TearDown() override { net.reset(); }
    void SyncTime() { ASSERT_TRUE(net->SyncTime()); }
    // The callback keeps a reference, so the vector must outlive the request. Answers are appended
    // as they arrive, not as they were sent, which is why tests with mixed answers count them
    // instead of indexing.
    game::NetSessionDelegate Note(std::vector<Answer>& into) {
        return [&into](bool e, const std::string& t) { into.push_back({e, t}); };
    }
    bool Logged(std::string_view text) const { return log.Logged(text); }

    nettest::ScratchDir dir;
    LoopbackHttpServer server;
    std::unique_ptr<nettest::NetStack> net;
    nettest::FramePump* pump = nullptr;
    NetMgr* mgr = nullptr;
    nettest::LogCapture log{fw::LumLog::Type::Error};
};

TEST_F(NetMgrTest, BodiesCarryTheEnvelopeAndTheSignatureOfWhatIsSent) {
    SyncTime();
    const std::string package = engine::Device::PackageId();
    const std::string key(protocol::NetSign::S_DefaultSigningKey);
    // dump adds the quotes and escapes, so the result can be pasted into the expected bodies as it
    // is.
    const std::string pkg = engine::json::Json(package).dump();
    std::vector<Answer> got(4);
    int answered = 0;
    // Answers may arrive over several frames: each is kept at the place of its request.
    auto at = [&](size_t i) {
        return [&, i](bool e, const std::string& t) {
            got[i] = {e, t};
            ++answered;
        };
    };
    protocol::PlayerReq who;
    who.player_id = 7;
    // The returned ids count up from 0 in sending order.
    EXPECT_EQ(0u, mgr->SendNetPostReq("/echo", who, at(0)));
    EXPECT_EQ(1u, mgr->SendNetPostReq("/echo", EmptyReq{}, at(1)));
    EXPECT_EQ(2u, mgr->SendNetPostReq("/echo", at(2)));
    // Set after three sends and before any frame is pumped: the token header is expected on the
    // fourth request alone, so a request must take the token as it stands when it is sent.
    mgr->AccessToken = "granted-token";
    EXPECT_EQ(3u, mgr->SendNetPostReq("/echo", who, at(3)));
    pump->PumpUntil([&] { return answered == 4; });

    // The clock has not moved since the sync: every body is signed at the server's time.
    const int64_t ts = kServerTime;
    const std::string t = std::to_string(ts);
    // The texts are compared whole, field order included, because the signature covers the exact
    // body.
    const std::string bodies[] = {
        "{\"timestamp\":" + t + ",\"package\":" + pkg + ",\"player_id\":7}",
        "{\"timestamp\":" + t + ",\"package\":" + pkg + "}",
        "{\"package\":" + pkg + "}",  // no record: no timestamp, still signed with the time
        "{\"timestamp\":" + t + ",\"package\":" + pkg + ",\"player_id\":7}",
    };
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_FALSE(got[i].IsError);
        auto echo = engine::json::Parse(got[i].Text);
        ASSERT_TRUE(echo.has_value());
        const auto& headers = (*echo)["headers"];
        EXPECT_EQ(bodies[i], (*echo)["body"]);
        // The token is computed again from the expected text, the server's time and the default
        // key, not from anything the client reports.
        EXPECT_EQ(protocol::NetSign::CreateToken(bodies[i], ts, key), headers["x-token"]);
        EXPECT_EQ("application/json;charset=utf-8", headers["content-type"]);
        EXPECT_EQ(i == 3, headers.contains("token"));
        EXPECT_FALSE(headers.contains("idempotency-key")) << "nothing changes on this path";
    }
    pump->Frame();  // finished sessions leave on the frame after their answer
    EXPECT_EQ("granted-token", engine::json::Parse(got[3].Text).value()["headers"]["token"]);
    EXPECT_EQ(0, mgr->SessionCount());
}

TEST_F(NetMgrTest, TransportFailuresReachTheCallerWithoutText) {
    server.Route("/plain", 200, "not json at all");
    std::vector<Answer> got;
    mgr->SendNetPostReq("/status/500", Note(got));
    mgr->SendNetPostReq("/plain", Note(got));
    pump->PumpUntil([&] { return got.size() == 2; });
    // An answer that is not JSON is still an answer: NetMgr never reads it.
    ASSERT_EQ(2u, got.size());
    // The two requests are in flight together and may finish in either order, so one answer of
    // each kind is counted.
    EXPECT_EQ(1, std::count_if(got.begin(), got.end(),
                               [](const Answer& a) { return a.IsError && a.Text.empty(); }));
    EXPECT_EQ(1, std::count_if(got.begin(), got.end(),
                               [](const Answer& a) { return !a.IsError && a.Text == "not json at all"; }));
    EXPECT_TRUE(Logged("NetSession Net Error:HTTP status 500"));
    // A server that takes the request and never answers.
    NetMgr::S_TimeOutMs = 200;
    // The timeout was lowered just before this send, so the request gives up after 200 ms.
    mgr->SendNetPostReq("/silent", Note(got));
    pump->PumpUntil([&] { return got.size() == 3; });
    EXPECT_TRUE(got.back().IsError);
    EXPECT_TRUE(got.back().Text.empty());
    pump->Frame();
    EXPECT_EQ(0, mgr->SessionCount());

    // A server that is not there: a port that was just closed.
    int closedPort = 0;
    {
        // The server exists just long enough to learn a port; at the end of the block it is gone
        // and connections there find no listener.
        LoopbackHttpServer gone;
        closedPort = gone.Port();
    }
    // The new address is put in place between destroying the old manager and fetching the next, so
    // the next one starts with it. Its ids begin at 0 again.
    NetMgr::DestroyInstance();
    NetSettings s = NetSettings::Current();
    s.game_server_url = "http://127.0.0.1:" + std::to_string(closedPort);
    NetSettings::SetCurrent(s);
    mgr = NetMgr::GetInstance();
    std::vector<Answer> refused;
    EXPECT_EQ(0u, mgr->SendNetPostReq(protocol::ApiPath::Login, Note(refused)));
    pump->PumpUntil([&] { return refused.size() == 1; });
    EXPECT_TRUE(refused[0].IsError);
}

TEST_F(NetMgrTest, CallbacksOfOneFrameComeInSendingOrder) {
    std::vector<int> order;
    for (int i = 0; i < 6; ++i) {
        mgr->SendNetPostReq("/echo", [&order, i](bool, const std::string&) { order.push_back(i); });
    }
    // Every answer is in before the frame that looks at them.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    mgr->Client().Poll();
    // Only the client is polled here and no frame runs, so the finished answers wait together for
    // the one frame below. The deadline keeps a stuck request from hanging the test.
    while (mgr->Client().Running() > 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        mgr->Client().Poll();
    }
    EXPECT_EQ(0, mgr->Client().Running());
    pump->Frame();
    // A failed count does not end the test: the pump after it collects late answers, so the order
    // is still checked on a full list.
    EXPECT_EQ(6u, order.size()) << "all in one frame";
    pump->PumpUntil([&] { return order.size() == 6; });
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5}), order);

    // Gone with the manager: no callback; ids start again from 0.
    bool called = false;
    // This request is still open when the manager is destroyed, and the three frames afterwards
    // give a stray callback its chance to show.
    mgr->SendNetPostReq("/silent", [&](bool, const std::string&) { called = true; });
    NetMgr::DestroyInstance();
    mgr = NetMgr::GetInstance();
    pump->Frames(3);
    EXPECT_FALSE(called);
    // A request may be sent without a callback.
    EXPECT_EQ(0u, mgr->SendNetPostReq("/echo", nullptr));
}

TEST_F(NetMgrTest, StateChangingRequestsCarryOneKeyPerLogicalRequest) {
    namespace Api = protocol::ApiPath;
    protocol::PlayerReq who;
    const std::string repeated = NetMgr::NewIdempotencyKey();
    std::vector<Answer> got;
    // The first two sends leave the key to the manager, the next two pass the same one. Login and
    // BoxList are expected to go without, which makes four keys and two requests lacking one.
    mgr->SendNetPostReq(Api::StageComplete, who, Note(got));
    mgr->SendNetPostReq(Api::StageComplete, who, Note(got));
    mgr->SendNetPostReq(Api::StageComplete, who, Note(got), repeated);
    mgr->SendNetPostReq(Api::StageComplete, who, Note(got), repeated);
    mgr->SendNetPostReq(Api::Login, who, Note(got));
    mgr->SendNetPostReq(Api::BoxList, who, Note(got));
    pump->PumpUntil([&] { return got.size() == 6; });
    std::vector<std::string> keys;
    int without = 0;
    for (const auto& seen : server.Requests()) {
        auto it = seen.Headers.find("idempotency-key");
        if (it == seen.Headers.end()) {
            ++without;
            EXPECT_TRUE(seen.Path == Api::Login || seen.Path == Api::BoxList) << seen.Path;
        } else {
            EXPECT_EQ(Api::StageComplete, seen.Path);
            keys.push_back(it->second);
        }
    }
    EXPECT_EQ(2, without);
    ASSERT_EQ(4u, keys.size());
    EXPECT_EQ(2, std::count(keys.begin(), keys.end(), repeated));
    // The form of a random UUID: version digit 4, then a variant digit of 8, 9, a or b.
    const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    for (const auto& k : keys) EXPECT_TRUE(std::regex_match(k, uuid)) << k;
    std::sort(keys.begin(), keys.end());
    // unique drops only neighbours, hence the sort. Two generated keys and one used twice, such as
    // a, b, r, r, leave three.
    EXPECT_EQ(3, std::unique(keys.begin(), keys.end()) - keys.begin()) << "fresh keys differ";
    for (const char* path :
         {"/monster/stage/stage_consume", "/monster/stage/upgrade_color", "/monster/stage/box",
          "/monster/reward/sign_reward", "/monster/reward/task", "/monster/reward/achievement"}) {
        EXPECT_TRUE(NetMgr::IsStateChanging(path)) << path;
    }
    EXPECT_FALSE(NetMgr::IsStateChanging(Api::DailyRank));
}

// A request whose token the server refuses (the answer code of a bad token, or HTTP 403, as
// after the token's lifetime) is repeated once after a new login with the remembered account,
// under its key and with the new token; its caller sees only the repeat's answer.
TEST_F(NetMgrTest, ARefusedTokenIsRenewedByALoginAndTheRequestRepeated) {
    namespace Api = protocol::ApiPath;
    const std::string complete(Api::StageComplete);
    const std::string loginPath(Api::Login);
    protocol::LoginReq login;
    login.account_id = "remembered-account";
    struct Case {
        const char* name;
        int status;
        std::string body;
    };
    const std::vector<Case> cases = {
        {"answer code", 200, R"({"code":403,"message":"unknown or expired token"})"},
        {"HTTP status", 403, "forbidden"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const std::string token = "renewed-" + std::to_string(i);
        mgr->AccessToken = "expired";
        mgr->RememberLogin(login, 77);
        server.Route(loginPath, 200, R"({"code":0,"data":{"player_id":77,"login_token":")" + token + "\"}}",
                     "application/json");
        server.Route(complete, 200, R"({"code":0,"message":"applied"})", "application/json");
        server.RouteOnce(complete, cases[i].status, cases[i].body);
        server.RouteOnce(complete, cases[i].status, cases[i].body);
        const size_t seen = server.Requests().size();
        std::vector<Answer> got;
        // Two requests refused at once share one renewal (both are in before either is answered).
        const int hits = server.Hits(complete);
        server.Hold();
        mgr->SendNetPostReq(Api::StageComplete, protocol::PlayerReq{}, Note(got));
        mgr->SendNetPostReq(Api::StageComplete, protocol::PlayerReq{}, Note(got));
        pump->PumpUntil([&] { return server.Hits(complete) == hits + 2; });
        server.Release();
        pump->PumpUntil([&] { return got.size() == 2; });
        ASSERT_EQ(2u, got.size());
        for (const Answer& a : got) EXPECT_FALSE(a.IsError);
        EXPECT_EQ(token, mgr->AccessToken);
        std::vector<LoopbackHttpServer::Seen> requests = server.Requests();
        requests.erase(requests.begin(), requests.begin() + static_cast<long>(seen));
        std::multiset<std::string> refused, repeated;
        int logins = 0;
        for (const auto& r : requests) {
            if (r.Path == loginPath) {
                ++logins;
                EXPECT_NE(std::string::npos, r.Body.find("remembered-account"));
            } else if (r.Path == complete) {
                const std::string& sentWith = r.Headers.at("token");
                EXPECT_TRUE(sentWith == "expired" || sentWith == token) << sentWith;
                (sentWith == token ? repeated : refused).insert(r.Headers.at("idempotency-key"));
            }
        }
        EXPECT_EQ(1, logins);
        EXPECT_EQ(2u, refused.size());
        EXPECT_EQ(refused, repeated);
    }

    // A login that gives no token of this player renews nothing: the refusal goes to the caller
    // as it came, and the request is not repeated.
    for (const std::string& rsp : {std::string(R"({"code":0,"data":{"player_id":78,"login_token":"other"}})"),
                                   std::string(R"({"code":101,"message":"bad request"})")}) {
        SCOPED_TRACE(rsp);
        server.Route(loginPath, 200, rsp, "application/json");
        server.RouteOnce(complete, 200, cases[0].body);
        const int hits = server.Hits(complete);
        std::vector<Answer> got;
        mgr->SendNetPostReq(Api::StageComplete, protocol::PlayerReq{}, Note(got));
        pump->PumpUntil([&] { return got.size() == 1; });
        ASSERT_EQ(1u, got.size());
        EXPECT_FALSE(got[0].IsError);
        EXPECT_EQ(cases[0].body, got[0].Text);
        EXPECT_EQ(hits + 1, server.Hits(complete));
        EXPECT_EQ("renewed-1", mgr->AccessToken);
    }
}

TEST(NetMgrUriTest, CharactersOutsideAUriAreEscaped) {
    // The three bytes of the UTF-8 character are escaped one by one, while the separators ? = &
    // and # stay as they are.
    EXPECT_EQ("http://h:1/a%20b/%E6%80%AA?x=1&y=%7Bz%7D#f",
              NetMgr::EscapeUri("http://h:1/a b/\xE6\x80\xAA?x=1&y={z}#f"));
    // An escape that is already complete is kept, not escaped twice; a lone percent sign becomes
    // %25.
    EXPECT_EQ("/ok%2Fstill%25", NetMgr::EscapeUri("/ok%2Fstill%"));
}

}  // namespace
