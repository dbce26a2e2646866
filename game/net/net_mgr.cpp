#include "game/net/net_mgr.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <random>

#include "engine/core/device.h"
#include "engine/core/md5.h"
#include "framework/base/lum_log.h"
#include "framework/schedule/ext_i_schedule_handler.h"
#include "game/net/net_settings.h"
#include "game/net/time_sync_mgr.h"
#include "protocol/api_path.h"
#include "protocol/net_code.h"
#include "protocol/net_sign.h"

namespace game {

namespace {

constexpr std::string_view kUriKept = "-._~:/?#[]@!$&'()*+,;=";
constexpr long kHttpForbidden = 403;

// The cast matters: isxdigit is undefined for the negative values a plain char can hold.
bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

bool NetMgr::Initialize() {
    const NetSettings& settings = NetSettings::Current();
    _appBundleId = engine::Device::PackageId();
    _emptyParam = protocol::NetSign::EmptyParam(_appBundleId);
    _baseUrl = settings.game_server_url;
    _signingKey = settings.signing_key;
    // Extra certificate authorities come from the build's settings, handed over at boot.
    _client = std::make_unique<engine::HttpClient>();
    _currentId = 0;
    fw::ExtIScheduleHandler::AddUpdate(this, false);
    return true;
}

void NetMgr::Uninitialize() {
    fw::ExtIScheduleHandler::RemoveUpdate(this);
    _currentId = 0;
    _waitingForToken.clear();
    _renewing = false;
    _renewLoginJson.clear();
    // Dropped without a callback.
    _netSessions.Clear();
    _client.reset();
}

std::uint32_t NetMgr::SendNetPostReq(std::string_view api, NetSessionDelegate hander,
                                     const std::string& idempotencyKey) {
    return Send(api, std::string(), std::move(hander), idempotencyKey);
}

std::uint32_t NetMgr::Send(std::string_view api, const std::string& recordJson, NetSessionDelegate hander,
                           const std::string& idempotencyKey) {
    Pending pending;
    pending.Api = std::string(api);
    pending.RecordJson = recordJson;
    pending.Key = idempotencyKey;
    if (pending.Key.empty() && IsStateChanging(api)) pending.Key = NewIdempotencyKey();
    pending.Handler = std::move(hander);
    return Start(std::move(pending));
}

std::uint32_t NetMgr::Start(Pending pending) {
    const std::string url = EscapeUri(_baseUrl + pending.Api);
    const std::int64_t ts = TimeSyncMgr::IsValidate() ? TimeSyncMgr::GetInstance()->GetCurSvrTimeStamp() : 0;
    const std::string body =
        pending.RecordJson.empty()
            ? _emptyParam
            : protocol::NetSign::BuildBody(pending.RecordJson, ts, _appBundleId, pending.Key);
    const std::string xtoken = CreateToken(body, ts);
    pending.TokenGeneration = _tokenRenewals;

    auto session = std::make_unique<NetSession>(*_client);
    session->Url = _baseUrl.empty() ? std::string() : url;
    session->Api = pending.Api;
    session->Id = _currentId++;
    const std::string key = pending.Key;
    // The handler runs inside this session's own update, so the session is there to be read.
    const NetSession* self = session.get();
    session->Handler = [this, self, pending = std::move(pending)](bool isError,
                                                                  const std::string& rspStr) mutable {
        OnAnswer(*self, std::move(pending), isError, rspStr);
    };
    session->Begin(xtoken, body, AccessToken, key, S_TimeOutMs);
    const std::uint32_t id = session->Id;
    _netSessions.Add(std::move(session));
    return id;
}

void NetMgr::OnAnswer(const NetSession& session, Pending pending, bool isError, const std::string& rspStr) {
    const bool renewable =
        !_renewLoginJson.empty() && !pending.Repeated && pending.Api != protocol::ApiPath::Login;
    if (!renewable || !IsTokenRefused(session.Status, isError, rspStr)) {
        if (pending.Handler) pending.Handler(isError, rspStr);
        return;
    }
    pending.IsError = isError;
    pending.RspStr = rspStr;
    pending.Repeated = true;
    // Renewed since this one went out: the new token is tried at once.
    if (pending.TokenGeneration != _tokenRenewals) {
        Start(std::move(pending));
        return;
    }
    _waitingForToken.push_back(std::move(pending));
    RenewToken();
}

bool NetMgr::NamesPlayer(const protocol::LoginRsp& rsp) {
    return rsp.code == protocol::NetCode::Ok && rsp.data && rsp.data->player_id > 0 &&
           !rsp.data->login_token.empty();
}

void NetMgr::RememberLogin(const protocol::LoginReq& req, int playerId) {
    _renewLoginJson = engine::json::ToJson(req);
    _renewPlayerId = playerId;
}

bool NetMgr::IsTokenRefused(long status, bool isError, const std::string& rspStr) {
    if (status == kHttpForbidden) return true;
    // Only an answer that holds the code's digits can carry it: the others are not parsed.
    static const std::string digits = std::to_string(protocol::NetCode::BadToken);
    if (isError || rspStr.find(digits) == std::string::npos) return false;
    const auto json = engine::json::Parse(rspStr);
    if (!json || !json->is_object()) return false;
    const auto code = json->find("code");
    return code != json->end() && code->is_number_integer() &&
           code->get<long long>() == protocol::NetCode::BadToken;
}

void NetMgr::RenewToken() {
    if (_renewing) return;
    _renewing = true;
    fw::LumLog::LogW("NetMgr: the server refused the token, logging in again");
    Pending login;
    login.Api = std::string(protocol::ApiPath::Login);
    login.RecordJson = _renewLoginJson;
    login.Handler = [this](bool isError, const std::string& rspStr) { OnRenewRsp(isError, rspStr); };
    Start(std::move(login));
}

void NetMgr::OnRenewRsp(bool isError, const std::string& rspStr) {
    _renewing = false;
    protocol::LoginRsp rsp;
    const bool renewed = !isError && engine::json::FromJsonStrict(rspStr, rsp) && NamesPlayer(rsp) &&
                         rsp.data->player_id == _renewPlayerId;
    if (renewed) {
        AccessToken = rsp.data->login_token;
        ++_tokenRenewals;
    } else {
        fw::LumLog::LogE("NetMgr: the token could not be renewed");
    }
    std::vector<Pending> waiting = std::move(_waitingForToken);
    _waitingForToken.clear();
    for (Pending& pending : waiting) {
        if (renewed) {
            Start(std::move(pending));
        } else if (pending.Handler) {
            // The refusal as it came: its caller handles it as it would have.
            pending.Handler(pending.IsError, pending.RspStr);
        }
    }
}

void NetMgr::OnScheduleHandle(fw::ScheduleType type, std::uint32_t id) {
    (void)id;
    if (type != fw::ScheduleType::Updator || !_client) return;
    if (_netSessions.Count() == 0) return;
    // Moves the transfers on first, so the sessions see in this frame what has just arrived.
    _client->Poll();
    // The count is read at every step: a request sent by a handler is looked at in this walk.
    for (int i = 0; i < _netSessions.Count(); ++i) {
        // A handler may send a request and make the list grow. The raw pointer stays good, because
        // growth moves the owning pointers and not the sessions.
        if (NetSession* s = _netSessions[i].get()) s->Update();
    }
    // Walks backwards, so that removing an entry shifts only those already looked at.
    for (int i = _netSessions.Count() - 1; i >= 0; --i) {
        if (!_netSessions[i] || _netSessions[i]->IsOver) _netSessions.RemoveAt(i);
    }
}

std::string NetMgr::CreateToken(const std::string& para, std::int64_t timeStamp) const {
    return protocol::NetSign::CreateToken(para, timeStamp, _signingKey);
}

std::string NetMgr::GetMd5Hash(const std::string& input) { return engine::Md5Hex(input); }

std::string NetMgr::NewIdempotencyKey() {
    // Not the game's generator: that one replays levels from a seed and must not be drawn from.
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    // Two draws give the 128 bits of the id.
    std::array<std::uint64_t, 2> bits{rng(), rng()};
    // A version 4 UUID.
    bits[0] = (bits[0] & 0xFFFFFFFFFFFF0FFFULL) | 0x0000000000004000ULL;
    // Sets the top two bits to binary 10, so the fourth group starts with 8, 9, a or b.
    bits[1] = (bits[1] & 0x3FFFFFFFFFFFFFFFULL) | 0x8000000000000000ULL;
    char text[40];
    // The groups have 8, 4, 4, 4 and 12 digits; with four hyphens that is 36 characters and a
    // terminator, which fits the 40 bytes.
    std::snprintf(text, sizeof text, "%08llx-%04llx-%04llx-%04llx-%012llx",
                  static_cast<unsigned long long>(bits[0] >> 32),
                  static_cast<unsigned long long>((bits[0] >> 16) & 0xFFFF),
                  static_cast<unsigned long long>(bits[0] & 0xFFFF),
                  static_cast<unsigned long long>(bits[1] >> 48),
                  static_cast<unsigned long long>(bits[1] & 0xFFFFFFFFFFFFULL));
    return text;
}

// Compares the whole path, so one with a query string added would not match. Send uses the answer
// to decide whether a request without a key gets a new one.
bool NetMgr::IsStateChanging(std::string_view api) {
    namespace P = protocol::ApiPath;
    static constexpr std::array<std::string_view, 7> kChanging = {
        P::StageComplete, P::StageConsume, P::UpgradeColor, P::Box, P::SignReward, P::Task, P::Achievement};
    for (std::string_view path : kChanging) {
        if (api == path) return true;
    }
    return false;
}

// Works byte by byte: "a b" becomes "a%20b", "%41" stays as it is, and a UTF-8 character becomes
// one escape per byte.
std::string NetMgr::EscapeUri(std::string_view url) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(url.size());
    for (size_t i = 0; i < url.size(); ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        const bool kept =
            std::isalnum(c) != 0 || kUriKept.find(static_cast<char>(c)) != std::string_view::npos;
        // An escape already in place stays one.
        const bool escape = c == '%' && i + 2 < url.size() && IsHex(url[i + 1]) && IsHex(url[i + 2]);
        // The 0x80 limit has bytes outside ASCII encoded even if the current locale counts them as
        // letters.
        if ((kept && c < 0x80) || escape) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

}  // namespace game
