#pragma once
// Runs the before-writing and after-reading hooks of a record and of every record nested in
// it (through fields, optionals and lists). A record opts in by having OnBeforeSerialize() or
// OnAfterDeserialize(); the level record uses them to carry its grid.

#include <optional>
#include <type_traits>
#include <vector>

#include "engine/core/json_record.h"

namespace game {

class SnapshotHooks {
public:
    // Parents first: a record lays out its fields before they are taken.
    template <class T>
    static void CallBeforeSerialize(T& value) {
        if constexpr (engine::json::IsRecord<T>::value) {
            if constexpr (requires { value.OnBeforeSerialize(); }) value.OnBeforeSerialize();
            T::MtVisitFields([&](const char*, auto member) { CallBeforeSerialize(value.*member); });
        } else if constexpr (engine::json::IsOptional<T>::value) {
            if (value.has_value()) CallBeforeSerialize(*value);
        } else if constexpr (engine::json::IsVector<T>::value) {
            if constexpr (!std::is_same_v<T, std::vector<bool>>) {
                for (auto& element : value) CallBeforeSerialize(element);
            }
        }
    }

    // Children first: a record rebuilds itself from fields that are already complete.
    template <class T>
    static void CallAfterDeserialize(T& value) {
        if constexpr (engine::json::IsRecord<T>::value) {
            T::MtVisitFields([&](const char*, auto member) { CallAfterDeserialize(value.*member); });
            if constexpr (requires { value.OnAfterDeserialize(); }) value.OnAfterDeserialize();
        } else if constexpr (engine::json::IsOptional<T>::value) {
            if (value.has_value()) CallAfterDeserialize(*value);
        } else if constexpr (engine::json::IsVector<T>::value) {
            if constexpr (!std::is_same_v<T, std::vector<bool>>) {
                for (auto& element : value) CallAfterDeserialize(element);
            }
        }
    }
};

}  // namespace game
