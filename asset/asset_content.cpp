/*
 * Turns the bytes of a resource into typed content. Read first looks for an already parsed prefab,
 * then parses the JSON and chooses by its "kind": prefab, sprite, texture, atlas or a registered
 * reader. Results that cannot be resolved keep Kind at None, which callers have to check. The
 * parsed prefabs and the registered readers live in function-level statics shared by all callers.
 */
#include "asset/asset_content.h"

#include <unordered_map>

#include "engine/render/sprite_library.h"
#include "framework/base/lum_log.h"
#include "framework/res/binary_object.h"
#include "framework/res/res_obj.h"

namespace asset {

namespace {

using engine::json::Json;

// The bytes are held weakly, so this cache does not keep them in memory, while the parsed prefab
// is held strongly until its entry is dropped.
struct ParsedEntry {
    std::weak_ptr<fw::BinaryObject> Bytes;
    std::shared_ptr<engine::prefab::Prefab> Prefab;
};

std::unordered_map<const fw::BinaryObject*, ParsedEntry>& Parsed() {
    static std::unordered_map<const fw::BinaryObject*, ParsedEntry> parsed;
    return parsed;
}

// Built at first use, so a layer may register its kind even while other statics are still being
// set up.
std::unordered_map<std::string, AssetContentReader::KindReader>& Kinds() {
    static std::unordered_map<std::string, AssetContentReader::KindReader> kinds;
    return kinds;
}

bool EndsWith(const std::string& s, const char* tail) {
    std::string t(tail);
    // The length test comes first because the subtraction would wrap for a short string. For
    // "ui/main.prefab" the comparison starts at 14 - 7 = 7. Letter case matters.
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

void DropExpired() {
    auto& parsed = Parsed();
    for (auto it = parsed.begin(); it != parsed.end();) {
        it = it->second.Bytes.expired() ? parsed.erase(it) : std::next(it);
    }
}

}  // namespace

// A second registration of a kind replaces the first. "sprite", "texture" and "atlas" are handled
// before this table is asked, so a reader under those names is not reached.
void AssetContentReader::RegisterKind(const std::string& kind, KindReader reader) {
    Kinds()[kind] = std::move(reader);
}

void AssetContentReader::ClearCache() { Parsed().clear(); }

AssetContent AssetContentReader::Read(const fw::ResObj* resource, const std::string& source) {
    AssetContent out;
    if (!resource || !resource->HasContent()) return out;
    const std::shared_ptr<fw::BinaryObject>& bytes = resource->SharedContent();

    auto& parsed = Parsed();
    if (auto it = parsed.find(bytes.get()); it != parsed.end()) {
        // An address alone does not identify content, since freed memory can be used again. Only a
        // weak pointer that still locks to the same object proves a hit.
        if (it->second.Bytes.lock() == bytes) {
            out.Kind = ContentKind::Prefab;
            out.Prefab = it->second.Prefab;
            return out;
        }
        parsed.erase(it);  // the address was reused by other bytes
    }

    std::string_view text = bytes->Text();
    // With exceptions turned off, malformed text gives a discarded value instead of a throw.
    Json doc = Json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        // A prefab that is not JSON is reported by the prefab reader with its name.
        if (EndsWith(bytes->FilePath, ".prefab")) engine::prefab::Prefab::Parse(text, source);
        return out;
    }
    auto kindIt = doc.find("kind");
    // The file ending wins: a ".prefab" file is read as a prefab even when its JSON has a "kind".
    if (kindIt == doc.end() || EndsWith(bytes->FilePath, ".prefab")) {
        out.Kind = ContentKind::Prefab;
        out.Prefab = engine::prefab::Prefab::FromJson(std::move(doc), source);
        // The sweep starts once more than 256 entries exist and removes only those whose bytes are
        // gone, so the map can still grow past that while the contents stay alive.
        if (parsed.size() > 256) DropExpired();
        parsed[bytes.get()] = ParsedEntry{bytes, out.Prefab};
        return out;
    }
    if (!kindIt->is_string()) return out;
    const std::string kind = kindIt->get<std::string>();
    // A missing field and one that is not a string both read as empty.
    auto field = [&](const char* key) {
        auto it = doc.find(key);
        return it != doc.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    if (kind == "sprite" || kind == "texture") {
        engine::SpritePtr sprite = engine::SpriteLibrary::Instance().Find(field("sprite"));
        if (!sprite) return out;
        if (kind == "sprite") {
            out.Kind = ContentKind::Sprite;
            out.Sprite = std::move(sprite);
        } else {
            out.Kind = ContentKind::Texture;
            out.Texture = sprite->Tex;
        }
        return out;
    }
    if (kind == "atlas") {
        std::string name = field("atlas");
        if (name.empty() || !engine::SpriteLibrary::Instance().HasAtlas(name)) return out;
        out.Kind = ContentKind::Atlas;
        out.AtlasName = std::move(name);
        return out;
    }
    auto reader = Kinds().find(kind);
    if (reader == Kinds().end()) return out;
    out.KindName = kind;
    // KindName is already set when the reader runs. If the reader returns false, Kind stays None
    // although KindName is filled in.
    if (reader->second(doc, *bytes, out)) out.Kind = ContentKind::Other;
    return out;
}

}  // namespace asset
