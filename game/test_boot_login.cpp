#include "game/test_boot_login.h"

#include <memory>
#include <utility>

#if MT_HAS_GAME_NET && MT_HAS_GAME_DATA
#include "engine/core/console.h"
#include "engine/core/device.h"
#include "engine/core/json_record.h"
#include "game/data/bag_data.h"
#include "game/data/data_mgr.h"
#include "game/data/user_att_data.h"
#include "game/data/user_lv_data.h"
#include "game/net/net_mgr.h"
#include "game/net/time_sync_mgr.h"
#include "protocol/api_path.h"
#include "protocol/login_proto.h"
#endif

namespace game {

void TestBootLogin::Login(std::function<void(bool ok)> done) {
#if MT_HAS_GAME_NET && MT_HAS_GAME_DATA
    // Requests carry the server's time: it is asked first.
    TimeSyncMgr* time = TimeSyncMgr::IsValidate() ? TimeSyncMgr::GetInstance() : nullptr;
    // Without a time manager the login goes out at once; the sync is a help, not a condition.
    if (time == nullptr) {
        SendLogin(std::move(done));
        return;
    }
    time->DoSyncSvrTime(
        [done = std::move(done)](bool ok) mutable {
            // A failed sync is only logged, and the login is still tried.
            if (!ok) engine::Console::Warning("test player: the server time could not be read");
            SendLogin(std::move(done));
        },
        S_TimeSyncTimeout);
#else
    done(false);
#endif
}

void TestBootLogin::SendLogin(std::function<void(bool ok)> done) {
#if MT_HAS_GAME_NET && MT_HAS_GAME_DATA
    NetMgr* net = NetMgr::IsValidate() ? NetMgr::GetInstance() : nullptr;
    if (net == nullptr) {
        done(false);
        return;
    }
    protocol::LoginReq req;
    req.account_id = S_AccountId;
    req.device_id = engine::Device::UniqueIdentifier();
    req.account_type = 0;
    req.name = "Test";
    net->SendNetPostReq(
        protocol::ApiPath::Login, req,
        [req, done = std::move(done)](bool isError, const std::string& rspStr) {
            protocol::LoginRsp rsp;
            std::string error = "no answer";
            if (!isError && engine::json::FromJsonStrict(rspStr, rsp, &error) && NetMgr::NamesPlayer(rsp)) {
                DataMgr* data = DataMgr::IsValidate() ? DataMgr::GetInstance() : nullptr;
                if (data != nullptr && data->Me) {
                    data->Me->PlayerId = rsp.data->player_id;
                    if (data->UserLvData) data->UserLvData->LoadByLogin(*rsp.data);
                    if (data->BagData) data->BagData->LoadByLogin(*rsp.data);
                    if (data->UserAttData) data->UserAttData->LoadByLogin(*rsp.data);
                }
                if (NetMgr::IsValidate()) {
                    NetMgr::GetInstance()->AccessToken = rsp.data->login_token;
                    NetMgr::GetInstance()->RememberLogin(req, rsp.data->player_id);
                }
                done(true);
                return;
            }
            if (!isError && rsp.code != 0) error = "code " + std::to_string(rsp.code) + " " + rsp.message;
            engine::Console::Warning("test player login failed (" + error +
                                     "): levels are played, their reports are lost");
            done(false);
        });
#else
    done(false);
#endif
}

}  // namespace game
