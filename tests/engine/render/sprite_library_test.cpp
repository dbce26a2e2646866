/*
 * Loads sprites by key through SpriteLibrary and checks what comes back, for the real art folder
 * and for a temporary one full of faulty descriptions. Each test makes its own library, so nothing
 * loaded by another test can hide a failure. Get is used where the picture or its placeholder
 * matters, and Find where the question is whether a proper sprite exists. ConsoleCapture counts
 * the errors logged along the way.
 */
#include "engine/render/sprite_library.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/console.h"
#include "render_test_util.h"
#include "tests/engine/core/process_dir.h"

namespace engine {
namespace {

// Every sprite the game can ask for draws from its description (no stand-ins) at its size.
TEST(SpriteLibrary, EveryPackagedSpriteDraws) {
    SpriteLibrary lib = SpriteLibrary();
    lib.SetArtDir(testing::SourceDir() + "/content/Art");
    // Has to exist before the sprites are loaded, or their errors would not be counted.
    ConsoleCapture capture;
    auto atlases = lib.AtlasNames();
    // With no atlases the loops below would check nothing, so stop here.
    ASSERT_FALSE(atlases.empty());
    int count = 0;
    for (const auto& atlas : atlases) {
        for (const auto& name : lib.SpriteNames(atlas)) {
            SpritePtr s = lib.Get(atlas + "/" + name);
            ASSERT_TRUE(s);
            EXPECT_FALSE(s->IsPlaceholder) << atlas << "/" << name;
            // A sprite can load and still be blank. One pixel with alpha above 16 of 255 is
            // enough; fainter traces do not count.
            EXPECT_GT(s->W, 0);
            // Something visible was drawn.
            bool ink = std::any_of(s->Tex->Pixels.begin(), s->Tex->Pixels.end(),
                                   [](uint32_t p) { return (p >> 24) > 16; });
            EXPECT_TRUE(ink) << atlas << "/" << name;
            ++count;
        }
    }
    EXPECT_EQ(capture.Count(ConsoleLevel::Error), 0);
    // Guards against a run that passes because most sprites were never listed.
    EXPECT_GT(count, 60);
}

// The board shows every cell form of the grid table by the atlas name "Grid<id>"; windows show
// every item of the prop table as "DynIcon/<id>" and tasks and achievements as "DynIcon/Task_<id>".
TEST(SpriteLibrary, EveryCellFormAndItemOfTheTablesHasASprite) {
    SpriteLibrary lib;
    lib.SetArtDir(testing::SourceDir() + "/content/Art");
    struct Case {
        const char* Table;
        const char* Key;
        const char* Prefix;
    };
    // Tasks and achievements share a prefix, so equal ids in the two tables refer to the same
    // sprite.
    for (const Case& c : {Case{"GridCfg", "Id", "Star/Grid/GridSpriteAtlas/Grid"},
                          Case{"PropCfg", "Id", "DynIcon/"}, Case{"TaskCfg", "TaskId", "DynIcon/Task_"},
                          Case{"AchievementCfg", "AchievementId", "DynIcon/Task_"}}) {
        std::ifstream in(testing::SourceDir() + "/content/Cfgs/" + c.Table + ".json");
        ASSERT_TRUE(in) << c.Table;
        // With exceptions turned off, malformed text gives a discarded value. That is not an
        // object, so the next check fails and names the table.
        auto table = nlohmann::json::parse(in, nullptr, false);
        ASSERT_TRUE(table.is_object() && table.contains("_entryList")) << c.Table;
        int rows = 0;
        for (const auto& row : table["_entryList"]) {
            // A row without the key counts as id 0 and is looked up like the others.
            std::string id = std::to_string(row.value(c.Key, 0));
            // Find, not Get, because Get returns a placeholder for a missing sprite and would
            // never be null.
            EXPECT_TRUE(lib.Find(c.Prefix + id)) << c.Table << " " << id;
            ++rows;
        }
        EXPECT_GT(rows, 5) << c.Table;
    }
}

TEST(SpriteLibrary, FaultsGiveAPlaceholderAndOneErrorEach) {
    namespace fs = std::filesystem;
    fs::path dir = testutil::ProcessDir("mt_art_faults");
    // A failed ASSERT skips the removal at the end of the test, so leftovers are cleared before
    // writing.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The streams are temporaries that close at the end of their statement, so both files are
    // complete before the library reads them.
    std::ofstream(dir / "Broken.json") << "{ not json";
    std::ofstream(dir / "Mixed.json") << R"({"sprites": {
        "Good": {"size": [8, 8], "layers": [{"type": "rect", "fill": "#FF0000"}]},
        "BadColour": {"size": [8, 8], "layers": [{"type": "rect", "fill": "red"}]},
        "BadLayer": {"size": [8, 8], "layers": [{"type": "spiral"}]},
        "NoSize": {"layers": []},
        "Huge": {"size": [100000, 8], "layers": []},
        "NoTemplate": {"template": "absent"},
        "TypeNumber": {"size": [8, 8], "layers": [{"type": 5}]},
        "BadGradient": {"size": [8, 8], "layers": [{"type": "rect", "fill": {"linear": ["a", 0, 0, 8], "stops": []}}]},
        "BadPivot": {"size": [8, 8], "pivot": ["x", "y"], "layers": [{"type": "rect", "fill": "#FFFFFF", "open": "yes"}]},
        "HugeNumber": {"size": [1e12, 8], "layers": []},
        "NotAnObject": 42}})";
    SpriteLibrary lib;
    lib.SetArtDir(dir.string());
    ConsoleCapture capture;
    // One faulty entry must not spoil its neighbours in the same file.
    EXPECT_FALSE(lib.Get("Mixed/Good")->IsPlaceholder);
    // A wrong kind of value where a number or text belongs is a fault like any other.
    EXPECT_FALSE(lib.Get("Mixed/BadPivot")->IsPlaceholder);
    // Besides the faulty entries, the list has a name missing from its file, a file that does not
    // parse, a file that does not exist and a key without a slash.
    for (const char* key : {"Mixed/BadColour", "Mixed/BadLayer", "Mixed/NoSize", "Mixed/Huge",
                            "Mixed/NoTemplate", "Mixed/TypeNumber", "Mixed/BadGradient", "Mixed/HugeNumber",
                            "Mixed/NotAnObject", "Mixed/Absent", "Broken/Any", "Nowhere/Any", "NoSlash"}) {
        // Forgets errors from earlier keys, so the one error expected must come from this key's
        // own first request.
        capture.Clear();
        SpritePtr s = lib.Get(key);
        ASSERT_TRUE(s) << key;
        EXPECT_TRUE(s->IsPlaceholder) << key;
        EXPECT_EQ(capture.Count(ConsoleLevel::Error), 1) << key;
        capture.Clear();
        lib.Get(key);  // asked again every frame: no new line
        EXPECT_EQ(capture.Count(ConsoleLevel::Error), 0) << key;
        // The placeholder handed out by Get must not make the key look like a real sprite.
        EXPECT_FALSE(lib.Find(key)) << key;
    }
    fs::remove_all(dir);
}

TEST(SpriteLibrary, PaletteVariablesGiveEachColourItsTile) {
    SpriteLibrary lib;
    lib.SetArtDir(testing::SourceDir() + "/content/Art");
    // Sample the tile's body just below the gloss: the colour's own hue must dominate.
    auto body = [&](const char* key) {
        SpritePtr s = lib.Get(key);
        // The row scales with the height, so 64 texels give row 38, while the column stays at 10.
        return s->Tex->At(10, static_cast<int>(s->H * 0.6f));
    };
    // The ids differ only in their last digit, the colour. The checks compare the red byte with
    // the blue one, so small shade changes do not break them.
    uint32_t red = body("Star/Grid/GridSpriteAtlas/Grid101"),
             blue = body("Star/Grid/GridSpriteAtlas/Grid102");
    EXPECT_GT((red >> 16) & 255, red & 255);
    EXPECT_GT(blue & 255, (blue >> 16) & 255);
}

}  // namespace
}  // namespace engine
