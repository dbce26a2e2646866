#include "engine/render/sprite_library.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/paths.h"
#include "engine/render/art_json.h"
#include "engine/render/render_log.h"
#include "engine/render/sprite_painter.h"

namespace engine {

using nlohmann::json;

namespace {

// Replaces every string "$name" by the template variable of that name.
void Substitute(json& node, const json& vars) {
    // Only a whole string counts: "$r" with r = 12 becomes the number 12, while "a$r" stays as it
    // is. Unknown names and a lone "$" are left alone, and an inserted value is not searched
    // again.
    if (node.is_string()) {
        const std::string& s = node.get_ref<const std::string&>();
        if (s.size() > 1 && s[0] == '$') {
            auto it = vars.find(s.substr(1));
            if (it != vars.end()) node = *it;
        }
    } else if (node.is_array() || node.is_object()) {
        for (auto& child : node) Substitute(child, vars);
    }
}

std::string DefaultArtDir() { return Paths::Join(Paths::ContentDir(), "Art"); }

std::string ToLower(std::string_view s) {
    std::string r(s);
    // The cast to unsigned char matters, since std::tolower is undefined for negative char values.
    std::transform(r.begin(), r.end(), r.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return r;
}

}  // namespace

SpriteLibrary& SpriteLibrary::Instance() {
    static SpriteLibrary lib;
    return lib;
}

// The caches must go with the old folder, or its sprites would still be served for the same keys.
void SpriteLibrary::SetArtDir(std::string dir) {
    _artDir = std::move(dir);
    Clear();
}

// The default is worked out once, on first use, so later changes to the environment are not seen.
const std::string& SpriteLibrary::ArtDir() {
    if (!_artDir) _artDir = DefaultArtDir();
    return *_artDir;
}

// Also forgets failures: the next request reads the files again and may report a missing key anew.
void SpriteLibrary::Clear() {
    _atlases.clear();
    _missing.clear();
}

// Counts the sprites kept in atlases, including placeholders for those that failed to draw, but
// not the ones in _missing.
size_t SpriteLibrary::TextureBytes() const {
    size_t n = 0;
    for (const auto& [_, a] : _atlases)
        for (const auto& [__, s] : a.Sprites)
            if (s && s->Tex) n += s->Tex->Bytes();
    return n;
}

SpritePtr SpriteLibrary::Placeholder(int size) {
    size = std::clamp(size, 8, 512);
    auto tex = std::make_shared<Texture>(size, size);
    // Squares are an eighth of the side but at least 4 pixels: 64 gives 8, and 16 gives 4 rather
    // than 2.
    int cell = std::max(4, size / 8);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            bool on = ((x / cell) + (y / cell)) % 2 == 0;
            bool border = x < 2 || y < 2 || x >= size - 2 || y >= size - 2;
            tex->Pixels[static_cast<size_t>(y) * size + x] =
                border ? 0xFFFFFFFFu : (on ? 0xFFFF00FFu : 0xFF101010u);
        }
    auto s = Sprite::FromTexture("Placeholder", tex);
    s->IsPlaceholder = true;
    return s;
}

SpritePtr SpriteLibrary::Rasterize(const json& desc, const std::string& name, std::string* error) {
    return SpritePainter::Rasterize(desc, name, error);
}

// Returns the parsed atlas, or nullptr if it is missing or damaged. The pointer stays good while
// other atlases load, because std::map does not move its entries, but Clear ends it.
SpriteLibrary::Atlas* SpriteLibrary::LoadAtlas(std::string_view atlasName) {
    std::string key = ToLower(atlasName);
    auto it = _atlases.find(key);
    if (it != _atlases.end()) return it->second.Valid ? &it->second : nullptr;
    // The entry is made before the search, so a failed atlas is remembered as not Valid and the
    // folder is not walked again for it.
    Atlas& atlas = _atlases[key];
    atlas.Loaded = true;
    // Names are matched without regard to case, as every asset path is.
    std::filesystem::path found;
    std::error_code ec;
    std::filesystem::path dir = ArtDir();
    if (std::filesystem::is_directory(dir, ec)) {
        for (auto walk = std::filesystem::recursive_directory_iterator(dir, ec);
             !ec && walk != std::filesystem::recursive_directory_iterator(); walk.increment(ec)) {
            if (!walk->is_regular_file() || walk->path().extension() != ".json") continue;
            // The path below the art folder without extension, with forward slashes on every
            // platform: Ui/Icons.json gives Ui/Icons.
            std::string rel =
                std::filesystem::relative(walk->path(), dir, ec).replace_extension().generic_string();
            if (ToLower(rel) == key) {
                found = walk->path();
                break;
            }
        }
    }
    if (found.empty()) return nullptr;
    // Set before parsing, so that Lookup can tell a damaged file from an absent one.
    atlas.Exists = true;
    std::ifstream in(found, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    // With exceptions turned off, bad JSON comes back as a discarded value, which the next check
    // catches.
    json doc = json::parse(ss.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("sprites") || !doc["sprites"].is_object()) {
        RenderLogError("art atlas " + found.generic_string() + " is not a valid description");
        return nullptr;
    }
    atlas.Valid = true;
    atlas.Templates = ArtJson::Member(doc, "templates", json::object());
    atlas.Palettes = ArtJson::Member(doc, "palettes", json::object());
    // Only descriptions are stored here; drawing waits until Lookup is asked for the sprite.
    for (auto& [name, desc] : doc["sprites"].items()) {
        atlas.Order.push_back(name);
        atlas.Descs[name] = desc;
    }
    return &atlas;
}

SpritePtr SpriteLibrary::Lookup(std::string_view key, bool logMissing) {
    // The last slash divides the key, since atlas names may contain slashes themselves. Keys such
    // as "x", "/x" and "x/" are refused.
    size_t slash = key.rfind('/');
    if (slash == std::string_view::npos || slash == 0 || slash + 1 == key.size()) {
        if (logMissing) RenderLogError("sprite key '" + std::string(key) + "' is not <atlas>/<name>");
        return nullptr;
    }
    Atlas* atlas = LoadAtlas(key.substr(0, slash));
    std::string name(key.substr(slash + 1));
    if (!atlas) {
        // A damaged atlas file was already reported when it was read.
        auto known = _atlases.find(ToLower(key.substr(0, slash)));
        bool damaged = known != _atlases.end() && known->second.Exists;
        if (logMissing && !damaged) RenderLogError("no art atlas for sprite '" + std::string(key) + "'");
        return nullptr;
    }
    // Tries the spelling as given before the slower search without regard to case.
    if (auto s = atlas->Sprites.find(name); s != atlas->Sprites.end()) return s->second;
    auto d = atlas->Descs.find(name);
    if (d == atlas->Descs.end()) {
        for (auto& [n, desc] : atlas->Descs)
            if (ToLower(n) == ToLower(name)) {
                d = atlas->Descs.find(n);
                break;
            }
    }
    if (d == atlas->Descs.end()) {
        if (logMissing) RenderLogError("no sprite '" + std::string(key) + "'");
        return nullptr;
    }
    // Works on a copy, so the merge below leaves the atlas's description as it was read.
    json desc = d->second;
    if (desc.contains("template")) {
        std::string tname = ArtJson::Str(desc, "template", "");
        auto t = atlas->Templates.is_object() ? atlas->Templates.find(tname) : atlas->Templates.end();
        if (t == atlas->Templates.end() || !t->is_object() || !desc.is_object()) {
            RenderLogError("sprite '" + std::string(key) + "' names a missing template '" + tname + "'");
            auto ph = Placeholder();
            // Kept like a drawn sprite, so later calls with this name return it without repeating
            // the error.
            atlas->Sprites[name] = ph;
            return ph;
        }
        // Variables: the named palette entry first, then the sprite's own.
        json vars = json::object();
        if (auto pal = desc.find("palette"); pal != desc.end() && pal->is_string()) {
            auto entry = atlas->Palettes.is_object() ? atlas->Palettes.find(pal->get<std::string>())
                                                     : atlas->Palettes.end();
            if (entry != atlas->Palettes.end() && entry->is_object()) vars = *entry;
        }
        // Written second so that it overrides: a palette with c red and vars with c blue gives
        // blue.
        if (auto own = desc.find("vars"); own != desc.end() && own->is_object())
            for (auto& [k, v] : own->items()) vars[k] = v;
        json merged = *t;
        // Fields of the sprite replace those of the template, except layers, which are added
        // behind: template layers A, B and sprite layer C paint in the order A, B, C.
        for (auto& [k, v] : desc.items()) {
            if (k == "template" || k == "vars" || k == "palette") continue;
            if (k == "layers" && v.is_array() && merged.contains("layers") && merged["layers"].is_array()) {
                for (const auto& extra : v) merged["layers"].push_back(extra);
            } else {
                merged[k] = v;
            }
        }
        // Runs after the merge, so the sprite's own fields and extra layers may use variables as
        // well.
        Substitute(merged, vars);
        desc = std::move(merged);
    }
    std::string err;
    SpritePtr s = Rasterize(desc, std::string(key), &err);
    if (!s) {
        RenderLogError("cannot draw " + err);
        s = Placeholder();
    }
    // Stored under the spelling asked for, whether drawn or replaced by a placeholder.
    atlas->Sprites[name] = s;
    return s;
}

// The lower-case key lets every spelling of a missing sprite share one placeholder.
SpritePtr SpriteLibrary::Get(std::string_view key) {
    std::string lower = ToLower(key);
    if (auto m = _missing.find(lower); m != _missing.end()) return m->second;
    SpritePtr s = Lookup(key, true);
    if (s) return s;
    // Remember the stand-in so a missing sprite costs one error line, not one per frame.
    auto ph = Placeholder();
    _missing[lower] = ph;
    return ph;
}

SpritePtr SpriteLibrary::Find(std::string_view key) {
    SpritePtr s = Lookup(key, false);
    // A sprite that exists but could not be drawn is also reported as nullptr.
    return (s && !s->IsPlaceholder) ? s : nullptr;
}

// Loads the atlas to answer, so a damaged file counts as not there.
bool SpriteLibrary::HasAtlas(std::string_view atlas) { return LoadAtlas(atlas) != nullptr; }

std::vector<std::string> SpriteLibrary::SpriteNames(std::string_view atlas) {
    Atlas* a = LoadAtlas(atlas);
    return a ? a->Order : std::vector<std::string>{};
}

// Walks the folder instead of the cache, so atlases not yet loaded are listed, as are damaged
// ones.
std::vector<std::string> SpriteLibrary::AtlasNames() {
    std::vector<std::string> out;
    std::error_code ec;
    std::filesystem::path dir = ArtDir();
    for (auto walk = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && walk != std::filesystem::recursive_directory_iterator(); walk.increment(ec)) {
        if (walk->is_regular_file() && walk->path().extension() == ".json")
            out.push_back(
                std::filesystem::relative(walk->path(), dir, ec).replace_extension().generic_string());
    }
    // Directory order is unspecified, so sorting makes the result repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace engine
