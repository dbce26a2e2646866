#pragma once
// A prefab: a JSON hierarchy of objects that one loader instantiates.
//
//   {
//     "name": "UILobbyWnd", "active": true,
//     "transform": {"position": [0, 0, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1]},
//  or "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
//              "sizeDelta": [0, 0], "anchoredPosition": [0, 0], "z": 0,
//              "rotation": [0, 0, 0], "scale": [1, 1, 1]},
//     "components": [{"type": "Image", "Color": "#FFFFFFFF", ...}, ...],
//     "children": [ ...objects like this one... ]
//   }
//
// Every key is optional except that a component must give its "type". A fault (invalid
// JSON, an unknown component or property, a value of the wrong shape, a required property
// left out, a bad element reference) is reported with its place and the rest still loads.
// Component kinds come from ComponentRegistry (component_registry.h).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/json_record.h"
#include "engine/prefab/component_registry.h"
#include "engine/scene/game_object.h"

namespace engine::prefab {

class Prefab {
public:
    // nullptr (fault reported) when the text is not JSON or its top is not an object.
    // source names the prefab in fault lines (its asset path).
    static std::shared_ptr<Prefab> Parse(std::string_view text, std::string source,
                                         std::vector<std::string>* faults = nullptr);
    static std::shared_ptr<Prefab> FromJson(engine::json::Json doc, std::string source);

    // Builds the hierarchy under parent (nullptr: a root of the current scene). The hierarchy
    // is built inactive and every property set before any component wakes; with activate the
    // root then takes the active flag the file gives it, otherwise it stays inactive.
    GameObject* Instantiate(GameObject* parent = nullptr, bool activate = true,
                            std::vector<std::string>* faults = nullptr) const;

    const engine::json::Json& Document() const { return _doc; }
    const std::string& Source() const { return _source; }

    // The prefab form of a live hierarchy (what Instantiate would rebuild). Unregistered
    // components and references leaving the hierarchy are left out and reported.
    static engine::json::Json Serialize(const GameObject* root, std::vector<std::string>* faults = nullptr);

private:
    engine::json::Json _doc;
    std::string _source;
    // What components built once from nodes of _doc (never changed after parsing, so the
    // addresses stay valid) for every instance to share; it goes with the parsed prefab.
    mutable PrefabReadContext::MemoTable _memo;
};

}  // namespace engine::prefab
