/*
 * Runs the game without a window for the bot. Begin hooks the component into the app and steps one
 * frame, Start builds the framework, data and level in that order, and Update then advances them
 * once per frame. Quitting tears them down in reverse.
 */
#include "tools/bot/bot_entry.h"

#include "engine/app/app.h"
#include "engine/core/clock.h"
#include "engine/scene/game_object.h"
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

engine::AppOptions BotEntry::Options(const std::string& cacheDir, float fixedDt) {
    engine::AppOptions options;
    options.CacheDir = cacheDir;
    options.Headless = true;
    options.Backend = "headless";
    options.VirtualClock = true;
    options.FixedDt = fixedDt;
    // A fixed seed and the virtual clock together make runs repeatable.
    options.Seed = 1;
    return options;
}

BotEntry* BotEntry::Begin(engine::App& app) {
    BotEntry* entry = nullptr;
    const bool begun = app.Begin([&entry](engine::GameObject& go) -> engine::Component* {
        entry = go.AddComponent<BotEntry>();
        return entry;
    });
    // The first frame runs only if the loop began, and a failure of either gives the caller
    // nullptr.
    return begun && app.Frame() ? entry : nullptr;
}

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
        // Dropping the game lets Update skip it while the services keep running; callers find the
        // reason in Error.
        _game.reset();
        _error = "the level environment cannot be made";
    }
}

void BotEntry::Update() {
    game::Boot::ServiceFrame();
    if (_game) _game->DoUpdate(engine::Time::DeltaTime());
}

void BotEntry::OnApplicationQuit() {
    // A second call does nothing, so the teardown below runs once.
    if (_quit) return;
    _quit = true;
    // The level goes first, while the data and tables it was built on still exist.
    if (_game) _game->UnInit();
    _game.reset();
    game::Boot::DestroyDataAndTables();
    fw::EngineBoot::Over();
}

}  // namespace tools
