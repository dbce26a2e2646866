#pragma once
// One loaded text table: the entries as read from its file and the map from id to text made
// from them. The first entry of an id wins; later ones are reported and left out.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/json_record.h"
#include "localize/text_entry.h"

namespace localize {

class TextSection {
public:
    // nullptr (nothing logged) when the text is not a JSON object; the caller reports it.
    static std::unique_ptr<TextSection> FromJson(std::string_view text);

    // Builds the map from the entry list; no map for a missing or empty list.
    void DoMap();
    // The text of an id, or "" when the table lacks it or has no map.
    std::string GetText(const std::string& id) const;

    bool HasMap() const { return _textDic != nullptr; }
    int Count() const { return _textDic ? static_cast<int>(_textDic->size()) : 0; }
    const std::vector<TextEntry>* Entries() const { return _entryList ? &*_entryList : nullptr; }

    MT_RECORD(TextSection, _entryList);

private:
    std::optional<std::vector<TextEntry>> _entryList;
    std::unique_ptr<std::unordered_map<std::string, std::string>> _textDic;
};

}  // namespace localize
