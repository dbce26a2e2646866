// A headless client against the real game server process: time sync, signed requests, login
// through NetMgr, refusals of tampered and stale requests, and a level report whose answer
// is lost on the way back.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>

#include "engine/net/http_client.h"
#include "game/net/net_mgr.h"
#include "game/net/net_settings.h"
#include "game/net/time_sync_mgr.h"
#include "loopback_http_server.h"
#include "loopback_proxy.h"
#include "net_stack.h"
#include "protocol/api_path.h"
#include "protocol/login_proto.h"
#include "protocol/lv_end_proto.h"
#include "protocol/net_code.h"
#include "protocol/prop_id.h"
#include "protocol/sync_consume_proto.h"
#include "scratch_dir.h"
#include "self_signed_cert.h"
#include "server_harness.h"

namespace {

namespace Api = protocol::ApiPath;
namespace Code = protocol::NetCode;
using game::NetMgr;
using game::NetSettings;
using game::TimeSyncMgr;
using nettest::LoopbackProxy;

// Starts out as an error, so a request that never got its callback reads as a failure in Send.
struct Answer {
    bool IsError = true;
    std::string Text;
    // A text that cannot be read as a response gives -1, so a comparison with an expected code
    // fails plainly instead of matching a default.
    int Code() const {
        protocol::NetRsp rsp;
        rsp.code = -1;
        return engine::json::FromJson(Text, rsp) ? rsp.code : -1;
    }
};

// One server process and one database serve the whole suite, while each test gets its own proxy
// and network stack. What a test stores stays there for the next, so tests log in with accounts of
// their own.
class NetServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        _db = new server::test::TestDatabase(false);
        _server = new server::test::ServerProcess();
        // The error is kept rather than asserted here; SetUp then fails each test with this text.
        if (!_server->Start(_db->Database(), server::test::FixtureContentDir())) _startError = _server->Error;
    }
    static void TearDownTestSuite() {
        // The server goes first because it was started on this database.
        delete _server;
        delete _db;
    }
    void SetUp() override {
        ASSERT_TRUE(_startError.empty()) << _startError;
        // A new proxy per test means that recorded heads, the forwarded count and the mode start
        // afresh.
        proxy = std::make_unique<LoopbackProxy>(_server->Port());
        NetSettings s = NetSettings::Defaults();
        s.game_server_url = proxy->Url();
        // Time is asked of the server directly, past the proxy. The sync therefore never appears
        // among the heads and is not touched by the proxy's modes.
        s.time_server_url = "http://127.0.0.1:" + std::to_string(_server->Port()) + std::string(Api::Time);
        net = std::make_unique<nettest::NetStack>(s);
        pump = net->Pump.get();
        mgr = net->Mgr;
    }
    void TearDown() override {
        // The client side goes first: the proxy's destructor joins its workers, and a worker may
        // be waiting to read from a connection the client still holds open.
        net.reset();
        proxy.reset();
    }

    bool SyncTime() { return net->SyncTime(); }
    // Makes an asynchronous request look like a plain call: frames are pumped until the callback
    // has filled got. If the pump gives up first, the default error is returned.
    template <class Req>
    Answer Send(std::string_view api, const Req& req, const std::string& key = {}) {
        std::optional<Answer> got;
        mgr->SendNetPostReq(
            api, req,
            [&](bool e, const std::string& t) {
                got = Answer{e, t};
            },
            key);
        pump->PumpUntil([&] { return got.has_value(); });
        return got.value_or(Answer{});
    }
    // Returns the parsed response, so it uses EXPECT, as ASSERT needs a void function; callers
    // check the code themselves. The device id is derived from the account, so a second login
    // comes from the same device.
    protocol::LoginRsp Login(const std::string& account) {
        protocol::LoginReq req;
        req.account_id = account;
        req.device_id = "device-" + account;
        req.avatar = "avatar/3.png";
        req.name = "Tester";
        const Answer a = Send(Api::Login, req);
        protocol::LoginRsp rsp;
        EXPECT_FALSE(a.IsError);
        EXPECT_TRUE(engine::json::FromJson(a.Text, rsp)) << a.Text;
        return rsp;
    }
    // The counter separates accounts within a run and the time separates runs, for example
    // "login-1-1700000000".
    static std::string Account(const char* tag) {
        static std::atomic<int> n{0};
        return std::string(tag) + "-" + std::to_string(++n) + "-" + std::to_string(std::time(nullptr));
    }

    static inline server::test::TestDatabase* _db = nullptr;
    static inline server::test::ServerProcess* _server = nullptr;
    static inline std::string _startError;
    nettest::ScratchDir dir;
    std::unique_ptr<LoopbackProxy> proxy;
    std::unique_ptr<nettest::NetStack> net;
    nettest::FramePump* pump = nullptr;
    NetMgr* mgr = nullptr;
};

TEST_F(NetServerTest, LoginThroughNetMgrGrantsATokenThatLaterRequestsCarry) {
    ASSERT_TRUE(SyncTime());
    // Server and test share one machine's clock, so five seconds is ample for the exchange.
    EXPECT_NEAR(static_cast<double>(std::time(nullptr)),
                static_cast<double>(TimeSyncMgr::GetInstance()->GetCurSvrTimeStamp()), 5.0);
    protocol::PlayerReq who;
    who.player_id = 1;
    EXPECT_EQ(Code::BadToken, Send(Api::BoxList, who).Code()) << "no token before login";

    const protocol::LoginRsp login = Login(Account("login"));
    ASSERT_EQ(Code::Ok, login.code) << login.message;
    ASSERT_TRUE(login.data.has_value());
    EXPECT_GT(login.data->player_id, 0);
    EXPECT_FALSE(login.data->login_token.empty());
    EXPECT_TRUE(login.data->player_source_data.has_value());

    // The Login helper just returns the response, so the token has to be handed to the manager
    // here before later requests can carry it.
    mgr->AccessToken = login.data->login_token;
    who.player_id = login.data->player_id;
    EXPECT_EQ(Code::Ok, Send(Api::BoxList, who).Code());
    const auto heads = proxy->Heads();
    // The refused box list, the login and the accepted box list, in that order.
    ASSERT_EQ(3u, heads.size());
    // The line break in front makes this the whole header name; the signature's x-token header
    // would otherwise match too.
    EXPECT_EQ(std::string::npos, heads[0].find("\r\ntoken:"));
    EXPECT_EQ(std::string::npos, heads[1].find("\r\ntoken:"));
    EXPECT_NE(std::string::npos, heads[2].find("\r\ntoken: " + login.data->login_token + "\r\n"));
}

TEST_F(NetServerTest, AChangedByteAndAStaleTimestampAreRefused) {
    ASSERT_TRUE(SyncTime());
    const std::string account = Account("tamper");
    // An untouched login succeeds first, so the refusal that follows comes from the changed byte
    // and not from the account.
    ASSERT_EQ(Code::Ok, Login(account).code);
    proxy->SetMode(LoopbackProxy::Mode::ChangeBodyByte);
    protocol::LoginReq req;
    req.account_id = account;
    req.device_id = "device-" + account;
    // The envelope puts the timestamp first in the body, so the altered digit is its leading one,
    // 1 becoming 2. The answer is still a bad signature and not a stale timestamp.
    EXPECT_EQ(Code::BadSignature, Send(Api::Login, req).Code());

    // The server time read from a time server an hour behind: correctly signed, but stale.
    proxy->SetMode(LoopbackProxy::Mode::Forward);
    nettest::LoopbackHttpServer lagging;
    lagging.Route("/time", 200, "{\"CurrentTime\":" + std::to_string(std::time(nullptr) - 3600) + "}");
    NetSettings s = NetSettings::Current();
    s.time_server_url = lagging.Url("/time");
    // Only the time address changes. The next sync takes its time from the lagging server, while
    // game requests still go to the real one.
    NetSettings::SetCurrent(s);
    ASSERT_TRUE(SyncTime());
    EXPECT_EQ(Code::StaleTimestamp, Send(Api::Login, req).Code());
}

TEST_F(NetServerTest, AReportWhoseAnswerWasLostIsSentAgainAndCountedOnce) {
    ASSERT_TRUE(SyncTime());
    const std::string account = Account("repeat");
    const protocol::LoginRsp login = Login(account);
    ASSERT_EQ(Code::Ok, login.code);
    mgr->AccessToken = login.data->login_token;
    protocol::LvEndProto::LvEndReq report;
    report.player_id = login.data->player_id;
    report.stage_id = 10001;
    report.star_level = 2;
    report.is_success = 1;
    protocol::LvEndProto::OneCrushData crush;
    crush.color_data = {{1, 5}};
    report.operate_data = {crush};

    // The caller makes the key, since both sends of the one report must carry the same.
    const std::string key = NetMgr::NewIdempotencyKey();
    proxy->SetMode(LoopbackProxy::Mode::DropAnswer);
    // The login has already passed the proxy, so the count is compared with its value from just
    // before.
    const int forwarded = proxy->Forwarded();
    const Answer lost = Send(Api::StageComplete, report, key);
    EXPECT_TRUE(lost.IsError);
    EXPECT_EQ(forwarded + 1, proxy->Forwarded()) << "the server did receive it";

    // Some seconds later: a new timestamp, so a new body and signature; only the key is the same.
    pump->Clock().Advance(3.0);
    proxy->SetMode(LoopbackProxy::Mode::Forward);
    // The server has handled this report once already and must answer the repeat with Ok, not with
    // a refusal.
    const Answer again = Send(Api::StageComplete, report, key);
    ASSERT_EQ(Code::Ok, again.Code()) << again.Text;
    const auto heads = proxy->Heads();
    ASSERT_GE(heads.size(), 2u);
    // Cuts out one header with its leading line break; the search for its end starts two
    // characters on, past that break. A header that is absent gives an empty string.
    auto header = [](const std::string& head, const std::string& name) {
        const size_t at = head.find("\r\n" + name + ": ");
        return at == std::string::npos ? std::string() : head.substr(at, head.find("\r\n", at + 2) - at);
    };
    EXPECT_NE(header(heads[heads.size() - 2], "x-token"), header(heads.back(), "x-token"));
    EXPECT_EQ(header(heads[heads.size() - 2], "Idempotency-Key"), header(heads.back(), "Idempotency-Key"));
    // Two absent headers would also be equal, so the comparison above needs this check beside it.
    EXPECT_NE("", header(heads.back(), "Idempotency-Key"));
    protocol::LvEndProto::LvEndRsp rsp;
    ASSERT_TRUE(engine::json::FromJson(again.Text, rsp));
    ASSERT_TRUE(rsp.player_source_data.has_value());
    // A missing list or prop gives -1, which cannot be taken for an amount of 0.
    auto count = [](const std::optional<protocol::PlayerSourceList>& list, int prop) {
        for (const auto& p : list.value_or(protocol::PlayerSourceList{})) {
            if (p.prop_id == prop) return p.prop_num;
        }
        return -1;
    };
    // One crush of five: a score of 25, counted once.
    EXPECT_EQ(25, count(rsp.player_source_data, 6));
    // The bag the server holds now is the bag of that one answer.
    const protocol::LoginRsp relog = Login(account);
    ASSERT_TRUE(relog.data.has_value());
    EXPECT_EQ(count(rsp.player_source_data, 1), count(relog.data->player_source_data, 1));
    // The new login reads what the server has stored, so a report applied twice would show here
    // even if its answer looked right.
    EXPECT_EQ(25, count(relog.data->player_source_data, 6));
}

TEST_F(NetServerTest, TwoEqualChangesInOneSecondAreBothApplied) {
    ASSERT_TRUE(SyncTime());
    const protocol::LoginRsp login = Login(Account("twice"));
    ASSERT_EQ(Code::Ok, login.code);
    mgr->AccessToken = login.data->login_token;
    // Two revives paid one after the other: the same record, the same timestamp, two payments.
    protocol::SyncConsumeReq pay;
    pay.player_id = login.data->player_id;
    pay.props = {{protocol::PropId::Coins, 100}};
    pay.scenes = protocol::ConsumeScene::Revive;
    // Gives the balance after the payment, or -1 when it cannot be read. Two unreadable answers
    // differ by 0, so they cannot pass for the expected 100. Balances of 900 and 800 would pass; a
    // second payment taken for a repeat would leave both equal.
    auto coins = [](const Answer& a) {
        protocol::SyncConsumeRsp rsp;
        if (!engine::json::FromJson(a.Text, rsp)) return -1;
        for (const auto& p : rsp.player_source_data.value_or(protocol::PlayerSourceList{})) {
            if (p.prop_id == protocol::PropId::Coins) return p.prop_num;
        }
        return -1;
    };
    // Sent in the same frame, as two quick taps on a prop do.
    std::optional<Answer> first, second;
    // Neither send passes a key, unlike the repeated report in the test above: these are two
    // payments and not one sent twice.
    mgr->SendNetPostReq(Api::StageConsume, pay, [&](bool e, const std::string& t) { first = Answer{e, t}; });
    mgr->SendNetPostReq(Api::StageConsume, pay, [&](bool e, const std::string& t) { second = Answer{e, t}; });
    pump->PumpUntil([&] { return first.has_value() && second.has_value(); });
    // Stops the test before the answers are dereferenced below.
    ASSERT_TRUE(first.has_value() && second.has_value());
    ASSERT_EQ(Code::Ok, first->Code()) << first->Text;
    ASSERT_EQ(Code::Ok, second->Code()) << second->Text;
    // Whichever the server took first, the two answers are 100 coins apart.
    EXPECT_EQ(100, std::abs(coins(*first) - coins(*second)));
}

// Needs a server of its own, started with a certificate. The same login is tried twice, first
// without and then with that certificate as an authority, so the setting is the one thing that
// decides between refusal and success.
TEST(NetServerTlsTest, CertificatesAreVerifiedAndASettingMayAddALocalAuthority) {
    nettest::ScratchDir dir;
    server::test::TempDir tmp;
    const std::string cert = tmp.Path() + "/cert.pem";
    const std::string key = tmp.Path() + "/key.pem";
    ASSERT_TRUE(nettest::WriteSelfSignedCert(cert, key));
    server::test::TestDatabase db(false);
    server::test::ServerProcess tls;
    ASSERT_TRUE(
        tls.Start(db.Database(), server::test::FixtureContentDir(), {"--tls-cert", cert, "--tls-key", key}))
        << tls.Error;
    const std::string base = "https://127.0.0.1:" + std::to_string(tls.Port());
    // The pass without the authority comes first, before this test has named the certificate to
    // the client.
    for (const bool trusted : {false, true}) {
        SCOPED_TRACE(trusted ? "with the local authority" : "system authorities only");
        NetSettings s = NetSettings::Defaults();
        s.game_server_url = base;
        s.time_server_url = base + std::string(Api::Time);
        // A self-signed certificate is its own issuer, so the same file serves as the authority.
        if (trusted) s.ca_file = cert;
        // Done before the stack is built, so the clients created with it find the setting in
        // place.
        engine::HttpClient::SetDefaultCaFile(s.ca_file);  // as the boot hands it over
        nettest::NetStack stack(s);
        // The time comes over the same TLS address, so without the authority even the sync must
        // fail.
        EXPECT_EQ(trusted, stack.SyncTime());
        protocol::LoginReq req;
        req.account_id = std::string("tls-") + (trusted ? "1" : "0");
        req.device_id = "device";
        std::optional<Answer> got;
        // Sent even when the sync has failed, to show that the login itself is refused as well.
        stack.Mgr->SendNetPostReq(Api::Login, req, [&](bool e, const std::string& t) { got = Answer{e, t}; });
        stack.Pump->PumpUntil([&] { return got.has_value(); });
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(!trusted, got->IsError);
        // A refused connection brings no response, so there is a code to check in the trusted pass
        // only.
        if (trusted) {
            EXPECT_EQ(Code::Ok, got->Code()) << got->Text;
        }
    }
    // The default is process-wide and outlasts this test, while the certificate lies in this
    // test's temporary directory.
    engine::HttpClient::SetDefaultCaFile("");
}

}  // namespace
