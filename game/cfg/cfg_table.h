#pragma once
// The one shape every table shares: rows in file order plus a key index rebuilt from them.
// A concrete table only names its row class, its key field and its type name.

#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/json_record.h"
#include "framework/base/g_log.h"
#include "game/cfg/ee_row_data_collection.h"
#include "protocol/tables/table_file.h"

namespace game {

template <class Row, auto KeyField>
class CfgTable : public EERowDataCollection {
public:
    using RowType = Row;
    using KeyType = std::decay_t<decltype(std::declval<const Row&>().*KeyField)>;

    // Rows in file order (serialized).
    std::vector<Row> _entryList;
    // Key -> position in _entryList; built by DoMapEntry, never serialized.
    std::unordered_map<KeyType, int> _entryDic;

    // False for text that is not JSON or not of a table's shape: a row list that is not a list,
    // or holds anything but rows, would read as a table without its rows.
    bool LoadFromJson(std::string_view text) override {
        const auto json = engine::json::Parse(text);
        if (!json || !json->is_object()) return false;
        if (auto rows = json->find("_entryList"); rows != json->end()) {
            if (!rows->is_array()) return false;
            for (const auto& row : *rows)
                if (!row.is_object()) return false;
        }
        protocol::TableFile<Row> file;
        if (!engine::json::FromJsonValue(*json, file)) return false;
        ExcelFileName = std::move(file.ExcelFileName);
        ExcelSheetName = std::move(file.ExcelSheetName);
        KeyFieldName = std::move(file.KeyFieldName);
        _entryList = std::move(file._entryList);
        _entryDic.clear();
        return true;
    }

    // The table in its file layout.
    std::string ToJson() const {
        protocol::TableFile<Row> file{ExcelFileName, ExcelSheetName, KeyFieldName, _entryList};
        return engine::json::ToJson(file);
    }

    void DoMapEntry() override {
        _entryDic.clear();
        if (_entryList.empty()) return;
        _entryDic.reserve(_entryList.size());
        for (int i = 0; i < static_cast<int>(_entryList.size()); ++i) {
            // A repeated key keeps its first row; the table checker rejects such data.
            if (!_entryDic.emplace(_entryList[i].*KeyField, i).second) fw::GLog::LogE("Repeat Cfg Key");
        }
    }

    bool AddEntry(const EERowData& data) override {
        const auto* row = dynamic_cast<const Row*>(&data);
        if (row == nullptr) {
            fw::GLog::LogE("AddEntry Row Type Error");
            return false;
        }
        _entryList.push_back(*row);
        return true;
    }

    int GetEntryCount() const override { return static_cast<int>(_entryList.size()); }

    // nullptr (and an error line) outside 0 .. count - 1.
    const Row* GetEntryByIndex(int index) const {
        if (index < 0 || index >= static_cast<int>(_entryList.size())) {
            fw::GLog::LogE("GetEntryByIndex Out Of Range");
            return nullptr;
        }
        return &_entryList[static_cast<size_t>(index)];
    }

    // nullptr when the key is absent or the table has no index.
    const Row* GetEntryByKey(const KeyType& kId) const {
        auto it = _entryDic.find(kId);
        if (it == _entryDic.end()) return nullptr;
        return &_entryList[static_cast<size_t>(it->second)];
    }
};

}  // namespace game
