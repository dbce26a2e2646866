#pragma once
// Writes the level table and the chapter table from the design parameters. The same
// parameters always give the same bytes, so the packaged tables can be checked against them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/tables/chapter_cfg_entry.h"
#include "protocol/tables/level_cfg_entry.h"
#include "tools/levelgen/level_gen_params.h"

namespace tools {

struct LevelSet {
    std::vector<protocol::LevelCfgEntry> Levels;
    std::vector<protocol::ChapterCfgEntry> Chapters;
};

class LevelGen {
public:
    // Nullopt (with a message on stderr) when the parameters text is not usable.
    static std::optional<LevelGenParams> ParseParams(std::string_view text);
    static LevelSet Generate(const LevelGenParams& params);
    // The cells of level `level`'s pool (1 for the first level) before its chapter's extra cells.
    static int PoolSize(const LevelGenParams& params, int level);

    // A table file with one row per line, so that a change to one level is a one-line diff.
    template <class Row>
    static std::string WriteTable(std::string_view name, std::string_view keyField,
                                  const std::vector<Row>& rows) {
        engine::json::Json head = engine::json::Json::object();
        head["ExcelFileName"] = std::string(name) + ".xlsx";
        head["ExcelSheetName"] = std::string(name);
        head["KeyFieldName"] = std::string(keyField);
        std::string text = head.dump();
        text.pop_back();  // reopen the object for the row list
        text += ",\"_entryList\":[\n";
        for (size_t i = 0; i < rows.size(); ++i) {
            text += engine::json::ToJson(rows[i]);
            text += i + 1 < rows.size() ? ",\n" : "\n";
        }
        text += "]}\n";
        return text;
    }
};

}  // namespace tools
