// The colour-upgrade, star-box and ranking windows in the whole client frame, drawn at
// 720 x 1280 by the software renderer on one thread: each window opened the first time in the
// process (its layout read, its sprites drawn) and again from the cache, and a frame of the
// rankings window while its list of 1000 players with avatars scrolls.

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "bench/meta/meta_bench_client.h"
#include "engine/app/app.h"
#include "engine/app/offscreen_backend.h"
#include "engine/render/texture.h"
#include "engine/scene/rect_transform.h"
#include "framework/boot/engine_boot.h"
#include "framework/event/event_mgr.h"
#include "framework/sys/sys_mgr.h"
#include "game/boot.h"
#include "game/data/bag_data.h"
#include "game/data/data_mgr.h"
#include "game/data/rank_data.h"
#include "game/data/user_att_data.h"
#include "game/data/user_info.h"
#include "game/data/user_lv_data.h"
#include "game/event_args.h"
#include "game/net/net_settings.h"
#include "game/systems/rank/rank_sys.h"
#include "game/systems/rank/ui_rank_pop_up.h"
#include "game/systems/star_box/star_box_sys.h"
#include "game/systems/user_att/user_att_sys.h"
#include "ui/list/ui_list_view.h"
#include "ui/widget/ui_web_image_source.h"

namespace {

using metabench::BenchClient;
using metabench::WindowCase;

constexpr int kRankLines = 1000;

// Avatars as the image cache answers them once downloaded: at once, a picture per address.
class CachedAvatars : public ui::UIWebImageSource {
public:
    uint32_t Load(const std::string& url, float, int, int, bool, Callback callback) override {
        auto tex = std::make_shared<engine::Texture>(96, 96);
        const uint32_t colour = 0xFF000000u | static_cast<uint32_t>(std::hash<std::string>{}(url)&0xFFFFFF);
        for (auto& p : tex->Pixels) p = colour;
        callback(false, engine::Sprite::FromTexture(url, tex), "");
        return 0;
    }
    void Cancel(uint32_t) override {}
};

// The client, with the player the windows show, made on first use; one for the whole run.
struct Client {
    static BenchClient& Get() {
        if (!Holder()) {
            Holder() = std::make_unique<BenchClient>("mt_meta3_bench_cache", 3);
            ui::UIWebImageSource::SetCurrent(std::make_shared<CachedAvatars>());
            FillPlayer();
        }
        return *Holder();
    }
    static std::unique_ptr<BenchClient>& Holder() {
        static std::unique_ptr<BenchClient> client;
        return client;
    }
    static void FillPlayer() {
        game::DataMgr* data = game::DataMgr::GetInstance();
        protocol::LoginRspData login;
        login.player_id = 7;
        login.name = "Bench";
        login.last_stage_id = 10031;
        login.player_source_data = protocol::PlayerSourceList{{1, 900}, {2, 5}, {5, 80}, {10001, 4}};
        login.player_color_level_data = std::vector<protocol::PlayerColorLevelInfo>{
            {1, 3, 14, protocol::PlayerSourceList{{1, 300}, {10001, 3}}},
            {2, 2, 12, protocol::PlayerSourceList{{1, 200}, {10002, 2}}},
            {3, 1, 10, protocol::PlayerSourceList{{1, 100}, {10003, 1}}},
            {4, 1, 10, protocol::PlayerSourceList{{1, 100}, {10004, 1}}},
            {5, 1, 10, protocol::PlayerSourceList{{1, 100}, {10005, 1}}}};
        data->Me->InitByRsp(login);
        data->BagData->LoadByLogin(login);
        data->UserAttData->LoadByLogin(login);
        data->UserLvData->LoadByLogin(login);
        protocol::RankRsp rank;
        rank.data.emplace();
        rank.data->player_rank = 120;
        rank.data->player_score = 4000;
        for (int i = 1; i <= kRankLines; ++i)
            rank.data->rank_arr.push_back(
                {"Player" + std::to_string(i), "http://img.bench/" + std::to_string(i), 100000 - i, i});
        data->RankData->Load(rank, game::RankDataType::TotalRank);
    }
    template <class T>
    static T* Sys() {
        return BenchClient::Sys<T>();
    }
};

const std::string kBoxList =
    R"({"code":0,"message":"","data":[{"id":1,"star_total":10},{"id":2,"star_total":25},{"id":3,"star_total":45}]})";

WindowCase UserAtt() {
    return {[] { fw::EventMgr::GetInstance()->SendEvent(game::EventId::ShowUserAtt, nullptr); },
            [] { Client::Sys<game::UserAttSys>()->OnAttPopUpAction("Close", {}); }};
}
WindowCase StarBox() {
    // The box list's answer as it arrives: the window opens from it.
    return {[] { Client::Sys<game::StarBoxSys>()->OnStarBoxSvrRsp(false, kBoxList); },
            [] { Client::Sys<game::StarBoxSys>()->OnPopUpAction("ClosePopUp", {}); }};
}
WindowCase Rank() {
    return {[] { fw::EventMgr::GetInstance()->SendEvent(game::EventId::OpenRank, nullptr); },
            [] { Client::Sys<game::RankSys>()->OnPopUpAction("ClosePopUp", {}); }};
}

void Open(benchmark::State& state, const WindowCase& w) {
    metabench::OpenWindow(state, *Client::Get().app, w);
}

void BM_UserAttOpenFirst(benchmark::State& s) { Open(s, UserAtt()); }
void BM_StarBoxOpenFirst(benchmark::State& s) { Open(s, StarBox()); }
void BM_RankOpenFirst(benchmark::State& s) { Open(s, Rank()); }
void BM_UserAttOpenCached(benchmark::State& s) { Open(s, UserAtt()); }
void BM_StarBoxOpenCached(benchmark::State& s) { Open(s, StarBox()); }
void BM_RankOpenCached(benchmark::State& s) { Open(s, Rank()); }

// First opens come first in the run, once each.
BENCHMARK(BM_UserAttOpenFirst)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StarBoxOpenFirst)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RankOpenFirst)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UserAttOpenCached)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StarBoxOpenCached)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RankOpenCached)->UseManualTime()->Unit(benchmark::kMillisecond);

// A whole client frame (scheduler, windows, list, avatars, drawing) while the list scrolls
// about two screens a second, wrapping to the top at its end.
void BM_RankScroll1000Frame(benchmark::State& state) {
    BenchClient& c = Client::Get();
    Rank().open();
    c.app->Frame();
    game::UIRankPopUp* wnd = Client::Sys<game::RankSys>()->PopUp();
    ui::UIListView* list = wnd->List();
    c.app->Frame();
    engine::RectTransform* content = list->GetContent();
    const float maxY = list->GetContentSize().y - list->GetScrollAreaSize().y;
    float y = 0;
    for (auto _ : state) {
        y += 37;
        if (y > maxY) y = 0;
        content->SetAnchoredPosition({0, y});
        c.app->Frame();
    }
    state.counters["lines"] = list->GetElementAmount();
    state.counters["item_objects"] = list->ItemObjectCount();
    Rank().close();
    c.app->Frame();
}
BENCHMARK(BM_RankScroll1000Frame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return metabench::RunBenchmarks(argc, argv, [] { Client::Holder().reset(); });
}
