#pragma once
// Procedural sprites. Each file under the art folder (content/Art/<atlas>.json) describes the
// sprites of one atlas as layers of shapes, gradients and glyphs; a sprite is rasterised with
// Cairo the first time it is asked for and kept. A description that fails to draw, or a name
// that does not exist, gives a visible placeholder and one error line, never a crash.
//
// Sprite keys are "<atlas>/<sprite>", for example "Star/Grid/GridSpriteAtlas/101" or
// "DynIcon/1"; the atlas part is the file's path below the art folder without extension.

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/texture.h"

namespace engine {

class SpriteLibrary {
public:
    static SpriteLibrary& Instance();

    // The folder the atlas files live in; defaults to <content dir>/Art.
    void SetArtDir(std::string dir);
    const std::string& ArtDir();

    // The sprite for a key, or a placeholder (and one error line per key) when it is missing.
    SpritePtr Get(std::string_view key);
    // The sprite for a key, or nullptr when the atlas or sprite does not exist. Never logs.
    SpritePtr Find(std::string_view key);
    bool HasAtlas(std::string_view atlas);
    // Sprite names of an atlas in file order; empty when the atlas does not exist.
    std::vector<std::string> SpriteNames(std::string_view atlas);
    std::vector<std::string> AtlasNames();

    // Draws one sprite description; nullptr and an error text when it cannot be drawn.
    static SpritePtr Rasterize(const nlohmann::json& desc, const std::string& name, std::string* error);
    // The visible stand-in for art that could not be drawn: a magenta and black checker.
    static SpritePtr Placeholder(int size = 64);

    void Clear();
    size_t TextureBytes() const;

private:
    struct Atlas {
        bool Loaded = false;
        bool Valid = false;
        bool Exists = false;  // the file is there (maybe damaged)
        nlohmann::json Templates;
        nlohmann::json Palettes;
        std::vector<std::string> Order;
        std::map<std::string, nlohmann::json> Descs;
        std::map<std::string, SpritePtr> Sprites;
    };
    Atlas* LoadAtlas(std::string_view atlas);
    SpritePtr Lookup(std::string_view key, bool logMissing);

    std::optional<std::string> _artDir;
    std::map<std::string, Atlas, std::less<>> _atlases;
    std::map<std::string, SpritePtr> _missing;
};

}  // namespace engine
