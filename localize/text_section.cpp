/*
 * Turns the JSON of one text table into a lookup from id to text. Parsing fills only the entry
 * list, so DoMap has to run before GetText finds anything. Calling DoMap again drops the old map
 * first, even when the list is empty.
 */
#include "localize/text_section.h"

#include "framework/base/lum_log.h"

namespace localize {

std::unique_ptr<TextSection> TextSection::FromJson(std::string_view text) {
    auto section = std::make_unique<TextSection>();
    if (!engine::json::FromJson(text, *section)) return nullptr;
    return section;
}

void TextSection::DoMap() {
    _textDic.reset();
    if (!_entryList || _entryList->empty()) return;
    _textDic = std::make_unique<std::unordered_map<std::string, std::string>>();
    _textDic->reserve(_entryList->size());
    for (const TextEntry& entry : *_entryList) {
        if (entry.Id.empty()) {
            fw::LumLog::LogE("Map Text Error Id:" + entry.Id);
            fw::LumLog::LogE("an entry without an id");
            continue;
        }
        // emplace leaves an existing key untouched: with "7" given as "A" and then "B", id "7"
        // keeps "A".
        if (!_textDic->emplace(entry.Id, entry.Value).second) {
            fw::LumLog::LogE("Map Text Error Id:" + entry.Id);
            fw::LumLog::LogE("an entry with the same id is already in the table");
        }
    }
}

std::string TextSection::GetText(const std::string& id) const {
    if (!_textDic) return "";
    auto it = _textDic->find(id);
    return it == _textDic->end() ? std::string() : it->second;
}

}  // namespace localize
