#pragma once
// What a packaged resource holds, read from its bytes:
//   a prefab (a ".prefab" file, or JSON without a "kind"): an object hierarchy;
//   {"kind": "sprite", "sprite": "<atlas>/<name>"}: a sprite of the procedural art;
//   {"kind": "texture", "sprite": "<atlas>/<name>"}: that sprite's whole texture;
//   {"kind": "atlas", "atlas": "<atlas>"}: a sprite atlas;
//   {"kind": "<other>", ...}: whatever a layer registered for that kind (the audio layer
//   registers "audio" and returns its clip).
// Parsed prefabs are kept per resource content, so instantiating the same path again does not
// parse it again.

#include <functional>
#include <memory>
#include <string>

#include "engine/core/json_record.h"
#include "engine/prefab/prefab.h"
#include "engine/render/texture.h"

namespace fw {
class BinaryObject;
class ResObj;
}  // namespace fw

namespace asset {

enum class ContentKind { None, Prefab, Sprite, Texture, Atlas, Other };

struct AssetContent {
    ContentKind Kind = ContentKind::None;
    std::string KindName;  // the "kind" given (Other)
    std::shared_ptr<engine::prefab::Prefab> Prefab;
    engine::SpritePtr Sprite;
    std::shared_ptr<const engine::Texture> Texture;
    std::string AtlasName;
    std::shared_ptr<void> Object;  // Other: what the registered reader made
};

class AssetContentReader {
public:
    // A reader for {"kind": kind, ...}; it fills Object and returns false when it cannot.
    using KindReader =
        std::function<bool(const engine::json::Json& doc, const fw::BinaryObject& bytes, AssetContent& out)>;
    static void RegisterKind(const std::string& kind, KindReader reader);

    // None when the resource has no content or cannot be read; source names it in faults.
    static AssetContent Read(const fw::ResObj* resource, const std::string& source);
    // Forgets the parsed prefabs (tests, content reload).
    static void ClearCache();
};

}  // namespace asset
