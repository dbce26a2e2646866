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

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/json_record.h"
#include "engine/net/http_client.h"
#include "framework/base/lum_array_list.h"
#include "framework/base/singleton.h"
#include "framework/schedule/i_schedule_handler.h"
#include "game/net/net_session.h"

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

    int SessionCount() const { return _netSessions.Count(); }
    engine::HttpClient& Client() { return *_client; }

private:
    std::string _appBundleId;
    std::string _emptyParam;
    std::string _baseUrl;
    std::string _signingKey;
    std::uint32_t _currentId = 0;
    fw::LumArrayList<std::unique_ptr<NetSession>> _netSessions{3};
    std::unique_ptr<engine::HttpClient> _client;
};

}  // namespace game
