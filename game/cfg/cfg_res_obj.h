#pragma once
// Base of every loadable table: the config store fills it from the JSON text of a packaged
// or override table file and then asks it to build its key index.

#include <string_view>

namespace game {

class CfgResObj {
public:
    virtual ~CfgResObj() = default;

    // Builds the lookup index after the rows are in.
    virtual void DoMapEntry() = 0;
    // Fills the table from table-file JSON text. False (table untouched) for text that is
    // not a JSON object.
    virtual bool LoadFromJson(std::string_view text) = 0;
};

}  // namespace game
