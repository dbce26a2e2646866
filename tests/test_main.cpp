// Entry of every test binary: tests never write into the user's own cache, config or data
// folders. Each defaults to a folder of the build; a variable already set wins.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const std::string home = MT_TEST_HOME;
    setenv("MT_SOURCE_DIR", MT_TEST_SOURCE_DIR, 0);
    setenv("MT_CACHE_DIR", (home + "/cache").c_str(), 0);
    setenv("MT_CONFIG_DIR", (home + "/config").c_str(), 0);
    setenv("MT_DATA_DIR", (home + "/data").c_str(), 0);
    // Entries that start a local game server do not, unless a test asks for it.
    setenv("MT_LOCAL_SERVER", "0", 0);
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
