// The player's local snapshots (level progress, bag, colour attributes, the level in play),
// read from arbitrary bytes as the game reads them, then used as the game uses them after a
// restart: the maps rebuilt, the saved level checked, refilled and hit, and written again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/json_record.h"
#include "game/data/bag_data_storage.h"
#include "game/data/snapshot_hooks.h"
#include "game/data/user_att_data_storage.h"
#include "game/data/user_lv_data_storage.h"
#include "game/star/star_lv_storage.h"

namespace {

// Reads as DataMgr::ReUseDataFromLocal does; false when the text is not a T.
template <class T>
bool Read(std::string_view text, T& value) {
    if (!engine::json::FromJson(std::string(text), value)) return false;
    game::SnapshotHooks::CallAfterDeserialize(value);
    return true;
}

// Written as DataMgr::DumpDataToLocal does, the text must read back.
template <class T>
void RoundTrip(const T& value) {
    T copy = value;
    game::SnapshotHooks::CallBeforeSerialize(copy);
    T back;
    if (!Read(engine::json::ToJson(copy), back)) std::abort();
}

void UseLevel(game::LvInfo& lv) {
    lv.CheckIsLock();
    lv.GetMonsterTargetGridIdx();
    lv.DoFetchBench();
    for (int r = 0; r < lv.RowCount(); ++r) {
        for (int c = 0; c < lv.ColCount(); ++c) {
            if (game::GridInfo* grid = lv.GetGrid(r, c)) {
                lv.CheckGridIsBomb(r, c);
                grid->IsWillCrush();
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    game::UserLvDataStorage levels;
    if (Read(text, levels)) {
        levels.DoMap();
        if (levels.UserLvInfoList.has_value()) {
            for (const game::UserLvInfo& info : *levels.UserLvInfoList) levels.Find(info.LvCfgId);
        }
        RoundTrip(levels);
    }

    game::BagDataStorage bag;
    if (Read(text, bag)) RoundTrip(bag);

    game::UserAttDataStorage att;
    if (Read(text, att)) {
        att.DoMap();
        for (int color = 0; color <= 6; ++color) {
            att.GetAttLv(color);
            att.GetAttValue(color);
            att.GetUpNeed(color);
        }
        RoundTrip(att);
    }

    game::StarLvStorage lv;
    if (Read(text, lv)) {
        RoundTrip(lv);
        UseLevel(lv.SavedLvInfo);
    }
    return 0;
}
