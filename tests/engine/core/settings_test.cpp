/*
 * Tests the two things kept in the config folder, the settings file and the device id, for how
 * they survive saving, reloading and damage. The fixture points the config folder at a temporary
 * directory, so no test sees the user's files or another test's. Settings live in memory until
 * Save writes them, and Reload drops that memory so that the next lookup goes back to the file.
 */
#include "engine/core/settings.h"

#include <gtest/gtest.h>

#include "engine/core/console.h"
#include "engine/core/device.h"
#include "engine/core/file_io.h"
#include "engine/core/paths.h"
#include "tests/engine/core/temp_dir.h"

namespace {

using engine::Settings;

class StoredState : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder is switched before the reload, so that the next lookup reads from the new
        // place.
        engine::Paths::SetConfigDir(_dir.Path());
        Settings::Reload();
    }
    void TearDown() override {
        // _dir is a member and outlives TearDown, so the folder still exists while the settings
        // let go of it.
        Settings::Reload();
        engine::Paths::SetConfigDir("");
    }
    testutil::TempDir _dir;
};

TEST_F(StoredState, SettingsKeepTypesAndPersistOnlyWhenSaved) {
    // Asking with a default must not store that default, as the next line checks.
    EXPECT_EQ(Settings::GetInt("MUSIC", 1), 1);
    EXPECT_FALSE(Settings::HasKey("MUSIC"));
    Settings::SetInt("MUSIC", 0);
    Settings::SetFloat("Volume", 0.25f);
    Settings::SetString("GameLanguage", "Chinese");
    Settings::SetString("Empty", "");
    EXPECT_EQ(Settings::GetInt("MUSIC", 1), 0);
    EXPECT_FLOAT_EQ(Settings::GetFloat("Volume"), 0.25f);
    EXPECT_EQ(Settings::GetString("GameLanguage"), "Chinese");
    // The wrong type reads as the default.
    EXPECT_EQ(Settings::GetInt("GameLanguage", -1), -1);
    EXPECT_EQ(Settings::GetString("MUSIC", "d"), "d");
    EXPECT_TRUE(Settings::HasKey("Empty"));

    Settings::Reload();  // unsaved changes are not on disk
    EXPECT_FALSE(Settings::HasKey("MUSIC"));

    Settings::SetInt("MUSIC", 0);
    Settings::SetString("GameLanguage", "Chinese");
    Settings::SetInt("Gone", 5);
    Settings::DeleteKey("Gone");
    ASSERT_TRUE(Settings::Save());
    Settings::Reload();
    EXPECT_EQ(Settings::GetInt("MUSIC", 1), 0);
    EXPECT_EQ(Settings::GetString("GameLanguage"), "Chinese");
    EXPECT_FALSE(Settings::HasKey("Gone"));

    Settings::DeleteAll();
    ASSERT_TRUE(Settings::Save());
    Settings::Reload();
    EXPECT_FALSE(Settings::HasKey("MUSIC"));
}

TEST_F(StoredState, DamagedFilesFallBackWithAWarning) {
    // One JSON text cut short, one that is valid but holds a list instead of an object, and one
    // that is not JSON at all.
    for (const char* damage : {"{\"MUSIC\":", "[1,2]", "\xff\xfe garbage"}) {
        Settings::Reload();
        ASSERT_TRUE(engine::WriteFileAtomic(Settings::FilePath(), damage));
        // The capture opens after Reload yet still sees the warning, because the file is read at
        // the first lookup.
        engine::ConsoleCapture capture;
        EXPECT_EQ(Settings::GetInt("MUSIC", 7), 7) << damage;
        EXPECT_TRUE(capture.Contains(engine::ConsoleLevel::Warning, "damaged")) << damage;
        // A damaged file must not block later saves: the next one replaces it.
        Settings::SetInt("MUSIC", 1);
        EXPECT_TRUE(Settings::Save());
        Settings::Reload();
        EXPECT_EQ(Settings::GetInt("MUSIC", 7), 1);
        engine::RemoveFile(Settings::FilePath());
    }
}

TEST_F(StoredState, NumbersBeyondTheirTypeReadAsTheDefault) {
    ASSERT_TRUE(engine::WriteFileAtomic(
        Settings::FilePath(), R"({"Big":1e300,"Huge":99999999999,"Negative":-99999999999,"Ok":-5})"));
    // 1e300 is beyond a float (about 3.4e38) and 99999999999 is beyond an int (2147483647). The
    // latter still fits a float, so the same key reads as a number through GetFloat below.
    Settings::Reload();
    EXPECT_FLOAT_EQ(Settings::GetFloat("Big", 0.5f), 0.5f);
    EXPECT_EQ(Settings::GetInt("Huge", 3), 3);
    EXPECT_EQ(Settings::GetInt("Negative", 3), 3);
    EXPECT_EQ(Settings::GetInt("Ok", 3), -5);
    EXPECT_FLOAT_EQ(Settings::GetFloat("Huge", 0.5f), 99999999999.0f);
}

TEST_F(StoredState, DeviceIdIsStableAndRegeneratedWhenDamaged) {
    std::string id = engine::Device::UniqueIdentifier();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(engine::Device::UniqueIdentifier(), id);
    // Another directory and back: the id is read from its file again.
    testutil::TempDir other;
    engine::Paths::SetConfigDir(other.Path());
    std::string otherId = engine::Device::UniqueIdentifier();
    EXPECT_NE(otherId, id);
    engine::Paths::SetConfigDir(_dir.Path());
    EXPECT_EQ(engine::Device::UniqueIdentifier(), id);

    ASSERT_TRUE(engine::WriteFileAtomic(_dir / "device_id", "not-an-id"));
    // The detour through the other folder makes the id be read from disk again; without it the
    // remembered id would come back and the damage go unnoticed.
    engine::Paths::SetConfigDir(other.Path());
    engine::Device::UniqueIdentifier();
    engine::Paths::SetConfigDir(_dir.Path());
    engine::ConsoleCapture capture;
    std::string fresh = engine::Device::UniqueIdentifier();
    EXPECT_TRUE(capture.Contains(engine::ConsoleLevel::Warning, "damaged"));
    EXPECT_EQ(fresh.size(), 32u);
    EXPECT_NE(fresh, id);
    // The new id is also written back, with a line end, so it stays stable from then on.
    EXPECT_EQ(engine::ReadFileBytes(_dir / "device_id"), fresh + "\n");
}

}  // namespace
