// Entry of every test binary: tests never write into the user's own cache, config or data
// folders. Each defaults to a folder of the build that belongs to this process alone, because
// ctest runs many test processes at once and a stored setting of one (a language, a volume)
// must not reach another; the folder goes at exit. A variable already set wins, and child
// processes a test starts inherit the folders.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    const std::string home = std::string(MT_TEST_HOME) + "/" + std::to_string(::getpid());
    const bool ownHome = std::getenv("MT_CONFIG_DIR") == nullptr;
    setenv("MT_SOURCE_DIR", MT_TEST_SOURCE_DIR, 0);
    setenv("MT_CACHE_DIR", (home + "/cache").c_str(), 0);
    setenv("MT_CONFIG_DIR", (home + "/config").c_str(), 0);
    setenv("MT_DATA_DIR", (home + "/data").c_str(), 0);
    // Entries that start a local game server do not, unless a test asks for it.
    setenv("MT_LOCAL_SERVER", "0", 0);
    testing::InitGoogleMock(&argc, argv);
    const int result = RUN_ALL_TESTS();
    if (ownHome) {
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    }
    return result;
}
