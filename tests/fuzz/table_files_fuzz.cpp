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
// Reads the one parsed document as a table of Row. The table lives only for the call and the
// outcome of the read is dropped: a document that does not fit the row is as good an input as one
// that does, and a run fails only by crashing or by what a sanitizer reports.
template <class Row>
void Read(const engine::json::Json& json) {
    protocol::TableFile<Row> table;
    engine::json::FromJsonValue(json, table);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The view covers exactly size bytes and no terminator is promised after them, so the parsers
    // have to go by the length.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    int id = 0, count = 0;
    // The item parsers come before the JSON parse below, because bytes that are not JSON return
    // early there and would never reach them.
    protocol::ItemText::ParseIdCount(text, id, count);
    protocol::ItemText::ParseIdCount(text, id, count, protocol::TextForm::Loose);
    int64_t number = 0;
    protocol::ItemText::ParseNumber(text, number);
    const auto parsed = engine::json::Parse(text);
    if (!parsed) return 0;
    const engine::json::Json& json = *parsed;
    // A row type is fuzzed only if it has a line here.
    Read<protocol::AchievementCfgEntry>(json);
    Read<protocol::AttCfgEntry>(json);
    Read<protocol::AwardCfgEntry>(json);
    Read<protocol::ChapterCfgEntry>(json);
    Read<protocol::GenBombCfgEntry>(json);
    Read<protocol::GlobalCfgEntry>(json);
    Read<protocol::GridCfgEntry>(json);
    Read<protocol::LevelCfgEntry>(json);
    Read<protocol::MagicCfgEntry>(json);
    Read<protocol::MonsterCfgEntry>(json);
    Read<protocol::MonsterSkillCfgEntry>(json);
    Read<protocol::PropCfgEntry>(json);
    Read<protocol::SignInCfgEntry>(json);
    Read<protocol::TaskCfgEntry>(json);
    Read<protocol::TreasureCfgEntry>(json);
    return 0;
}
