#pragma once
// The colour attributes. Its snapshot carries nothing: the entries are not a record, and the
// map is rebuilt by DoMap, which also supplies the five default colours.

#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "game/data/user_att_info.h"

namespace game {

struct UserAttDataStorage {
    static constexpr std::string_view S_TypeName = "UserAttDataStorage";

    std::optional<std::vector<UserAttInfo>> _attInfoList;
    // Colour id -> position in _attInfoList.
    std::unordered_map<int, int> _attInfoDic;

    void DoMap();
    // 1 for a colour without entry.
    int GetAttLv(int color) const;
    // 0 for a colour without entry.
    int GetAttValue(int color) const;
    // Nothing for a colour without entry.
    const std::optional<std::vector<PropItem>>* GetUpNeed(int color) const;
    // A colour without entry is ignored.
    void SetAttLv(int color, int newLv, int attack, std::optional<std::vector<PropItem>> upNeed);

    // No serialized fields: the snapshot is an empty object.
    template <class MtVisitor>
    static void MtVisitFields(MtVisitor&&) {}
    static constexpr bool MtIsRecord = true;

private:
    const UserAttInfo* Find(int color) const;
};

}  // namespace game
