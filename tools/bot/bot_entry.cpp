#include "tools/bot/bot_entry.h"

#include "engine/core/clock.h"
#include "framework/boot/engine_boot.h"
#include "game/boot.h"
#include "game/data/bag_data.h"
#include "game/data/data_mgr.h"
#include "game/data/user_att_data.h"
#include "game/data/user_lv_data.h"
#include "game/star/board/star_game.h"
#include "game/star/star_data.h"

namespace tools {

BotEntry::BotEntry() = default;
BotEntry::~BotEntry() = default;

void BotEntry::Start() {
    game::Boot::StartFramework(*this);
    game::Boot::CreateTablesAndData();
    // A local player from the snapshots: the bot never talks to a server.
    if (game::DataMgr* data = game::DataMgr::IsValidate() ? game::DataMgr::GetInstance() : nullptr;
        data != nullptr && data->Me) {
        data->Me->AccountType = 0;
        data->Me->AccountId = "bot";
        if (data->UserLvData) data->UserLvData->Load();
        if (data->BagData) data->BagData->Load();
        if (data->UserAttData) data->UserAttData->Load();
    }
    _game = std::make_unique<game::StarGame>();
    if (!_game->Init()) {
        _game.reset();
        _error = "the level environment cannot be made";
    }
}

void BotEntry::Update() {
    game::Boot::ServiceFrame();
    if (_game) _game->DoUpdate(engine::Time::DeltaTime());
}

void BotEntry::OnApplicationQuit() {
    if (_quit) return;
    _quit = true;
    if (_game) _game->UnInit();
    _game.reset();
    game::Boot::DestroyDataAndTables();
    fw::EngineBoot::Over();
}

}  // namespace tools
