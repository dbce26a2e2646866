// The table files (one JSON file per table, packaged or an override) and the item texts in
// their cells ("id#count"), read from arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/json_record.h"
#include "protocol/tables/achievement_cfg_entry.h"
#include "protocol/tables/att_cfg_entry.h"
#include "protocol/tables/award_cfg_entry.h"
#include "protocol/tables/chapter_cfg_entry.h"
#include "protocol/tables/gen_bomb_cfg_entry.h"
#include "protocol/tables/global_cfg_entry.h"
#include "protocol/tables/grid_cfg_entry.h"
#include "protocol/tables/item_text.h"
#include "protocol/tables/level_cfg_entry.h"
#include "protocol/tables/magic_cfg_entry.h"
#include "protocol/tables/monster_cfg_entry.h"
#include "protocol/tables/monster_skill_cfg_entry.h"
#include "protocol/tables/prop_cfg_entry.h"
#include "protocol/tables/sign_in_cfg_entry.h"
#include "protocol/tables/table_file.h"
#include "protocol/tables/task_cfg_entry.h"
#include "protocol/tables/treasure_cfg_entry.h"

namespace {
template <class Row>
void Read(std::string_view text) {
    protocol::TableFile<Row> table;
    engine::json::FromJson(text, table);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Read<protocol::AchievementCfgEntry>(text);
    Read<protocol::AttCfgEntry>(text);
    Read<protocol::AwardCfgEntry>(text);
    Read<protocol::ChapterCfgEntry>(text);
    Read<protocol::GenBombCfgEntry>(text);
    Read<protocol::GlobalCfgEntry>(text);
    Read<protocol::GridCfgEntry>(text);
    Read<protocol::LevelCfgEntry>(text);
    Read<protocol::MagicCfgEntry>(text);
    Read<protocol::MonsterCfgEntry>(text);
    Read<protocol::MonsterSkillCfgEntry>(text);
    Read<protocol::PropCfgEntry>(text);
    Read<protocol::SignInCfgEntry>(text);
    Read<protocol::TaskCfgEntry>(text);
    Read<protocol::TreasureCfgEntry>(text);
    int id = 0, count = 0;
    protocol::ItemText::ParseIdCount(text, id, count);
    protocol::ItemText::ParseIdCount(text, id, count, protocol::TextForm::Loose);
    int64_t number = 0;
    protocol::ItemText::ParseNumber(text, number);
    return 0;
}
