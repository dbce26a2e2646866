#pragma once
// Every call of the game server: a record becomes a JSON body with the server time and the
// application id put first, signed with the build's key, posted with the player's token,
// and answered once, from the frame, in sending order. Ids count from 0.
//
// A request that changes the player's state carries an "Idempotency-Key": one random id per
// logical request. A caller that sends the same request again after a transport failure
// passes the key of the first attempt, so a server that already applied it answers with
// the first answer instead of applying it twice:
//
//   _lvEndKey = NetMgr::NewIdempotencyKey();             // once per level end
//   NetMgr::GetInstance()->SendNetPostReq(api, req, OnLvEndSrvRsp, _lvEndKey);  // each try
//
// A token the server refuses (its lifetime is over, the server forgot it) is renewed here: the
// remembered login is sent again and the refused request repeated once with the new token, so
// a caller sees only the repeat's answer.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/json_record.h"
#include "engine/net/http_client.h"
#include "framework/base/lum_array_list.h"
#include "framework/base/singleton.h"
#include "framework/schedule/i_schedule_handler.h"
#include "game/net/net_session.h"
#include "protocol/login_proto.h"

namespace game {

class NetMgr : public fw::Singleton<NetMgr>, public fw::IScheduleHandler {
public:
    // The limit of one request; tests shorten it.
    inline static int S_TimeOutMs = 10000;

    // The access token of the logged-in player; empty before login. Never logged.
    std::string AccessToken;

    bool Initialize() override;
    void Uninitialize() override;
    void OnScheduleHandle(fw::ScheduleType type, std::uint32_t id) override;

    // Sends a request record; returns its id. idempotencyKey: the key of a logical request
    // sent again; empty makes a fresh one for the paths that change state.
    template <class Req>
    std::uint32_t SendNetPostReq(std::string_view api, const Req& req, NetSessionDelegate hander,
                                 const std::string& idempotencyKey = {}) {
        return Send(api, engine::json::ToJson(req), std::move(hander), idempotencyKey);
    }
    // A request without a record: the body names only the application.
    std::uint32_t SendNetPostReq(std::string_view api, NetSessionDelegate hander,
                                 const std::string& idempotencyKey = {});
    // The common send: recordJson is the record's compact JSON, or empty for no record.
    std::uint32_t Send(std::string_view api, const std::string& recordJson, NetSessionDelegate hander,
                       const std::string& idempotencyKey);

    // The x-token of a body signed at timeStamp (whole seconds).
    std::string CreateToken(const std::string& para, std::int64_t timeStamp) const;
    // Lower-case hexadecimal MD5 of the UTF-8 bytes.
    static std::string GetMd5Hash(const std::string& input);
    // A fresh random id for one logical request.
    static std::string NewIdempotencyKey();
    // The paths whose requests change what the player owns or has done.
    static bool IsStateChanging(std::string_view api);
    // Every character that may not stand in a URI percent-encoded.
    static std::string EscapeUri(std::string_view url);

    // The login that renews a refused token, kept from each successful login of playerId.
    void RememberLogin(const protocol::LoginReq& req, int playerId);
    // True for a login answer that logs somebody in: it names a player and gives a token. Any
    // other answer, even with code 0, logs nobody in.
    static bool NamesPlayer(const protocol::LoginRsp& rsp);
    // True for the server's refusal of a request's token: HTTP 403 or the answer code 403.
    static bool IsTokenRefused(long status, bool isError, const std::string& rspStr);
    // Tokens renewed since the manager started.
    int TokenRenewals() const { return _tokenRenewals; }

    int SessionCount() const { return _netSessions.Count(); }
    engine::HttpClient& Client() { return *_client; }

private:
    // A request as its caller asked for it, to be sent again after a renewal.
    struct Pending {
        std::string Api;
        std::string RecordJson;
        std::string Key;
        NetSessionDelegate Handler;
        // The token it went with, by renewal count; sent again at most once.
        int TokenGeneration = 0;
        bool Repeated = false;
        // The refusal, handed over as it came when no new token can be had.
        bool IsError = false;
        std::string RspStr;
    };
    std::uint32_t Start(Pending pending);
    void OnAnswer(const NetSession& session, Pending pending, bool isError, const std::string& rspStr);
    void RenewToken();
    void OnRenewRsp(bool isError, const std::string& rspStr);

    std::string _appBundleId;
    std::string _emptyParam;
    std::string _baseUrl;
    std::string _signingKey;
    std::uint32_t _currentId = 0;
    fw::LumArrayList<std::unique_ptr<NetSession>> _netSessions{3};
    std::unique_ptr<engine::HttpClient> _client;
    // The remembered login's record and the player it logs in.
    std::string _renewLoginJson;
    int _renewPlayerId = 0;
    bool _renewing = false;
    int _tokenRenewals = 0;
    // Refused requests waiting for the renewal.
    std::vector<Pending> _waitingForToken;
};

}  // namespace game
