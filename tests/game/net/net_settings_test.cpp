/*
 * Checks the order in which NetSettings::Load takes its values: the defaults, then a JSON file in
 * the config directory, then the MT_SIGNING_KEY variable for the key, then the command line. The
 * fixture points the config directory at a temporary one and gathers console output in a string,
 * so the test can check what was reported as well as what was loaded. These sources are
 * process-wide, so teardown clears them for the next test.
 */
#include "game/net/net_settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/command_line.h"
#include "engine/core/console.h"
#include "engine/core/file_io.h"
#include "engine/core/paths.h"

namespace {

using game::NetSettings;

class NetSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // directory.
        dir = std::filesystem::temp_directory_path() / ("mt_net_settings_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        engine::Paths::SetConfigDir(dir.string());
        engine::Console::SetOutput(
            [this](engine::ConsoleLevel, std::string_view l) { lines += std::string(l) + "\n"; });
    }
    void TearDown() override {
        // The callback set in SetUp writes to a member of this fixture, so it has to go before the
        // fixture does.
        engine::Console::SetOutput({});
        engine::CommandLine::Set(std::vector<std::string>{});
        unsetenv("MT_SIGNING_KEY");
        engine::Paths::SetConfigDir("");
        NetSettings::Reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    std::filesystem::path dir;
    std::string lines;
};

TEST_F(NetSettingsTest, DefaultsThenTheFileThenTheKeyVariableThenTheCommandLine) {
    // Taken before the test writes a settings file, as the baseline for the values refused later.
    const NetSettings defaults = NetSettings::Load();
    EXPECT_EQ("http://127.0.0.1:18650", defaults.game_server_url);
    EXPECT_EQ("http://127.0.0.1:18650/time", defaults.time_server_url);
    EXPECT_EQ(32u, defaults.signing_key.size());
    EXPECT_EQ("", defaults.ca_file);

    ASSERT_TRUE(engine::WriteFileAtomic((dir / NetSettings::kFileName).string(),
                                        R"({"game_server_url":"https://play.example.invalid",
                                            "avatar_base_url":"https://cdn.example.invalid/a/",
                                            "time_server_url":"ftp://wrong.invalid/time",
                                            "signing_key":"FileKeyFileKeyFileKeyFileKey1234"})"));
    // Covers both ways to pass a value: as the next argument and after an equals sign.
    engine::CommandLine::Set(std::vector<std::string>{"--server-url", "https://other.example.invalid",
                                                      "--ca-file=/etc/local-ca.pem", "--rating-url",
                                                      "nonsense"});
    // As long as the file's key, 32 characters, so length does not decide which one wins.
    setenv("MT_SIGNING_KEY", "EnvKeyEnvKeyEnvKeyEnvKeyEnvKey12", 1);
    const NetSettings s = NetSettings::Load();
    EXPECT_EQ("https://other.example.invalid", s.game_server_url);   // the flag over the file
    EXPECT_EQ("https://cdn.example.invalid/a/", s.avatar_base_url);  // the file over the default
    EXPECT_EQ(defaults.time_server_url, s.time_server_url);          // refused: not http(s)
    EXPECT_EQ(defaults.rating_url, s.rating_url);                    // refused
    EXPECT_EQ("EnvKeyEnvKeyEnvKeyEnvKeyEnvKey12", s.signing_key);    // the variable over the file
    EXPECT_EQ("/etc/local-ca.pem", s.ca_file);
    EXPECT_NE(std::string::npos, lines.find("ftp://wrong.invalid/time"));
    EXPECT_NE(std::string::npos, lines.find("rating_url"));
    // No key is ever shown, whichever was used or refused.
    EXPECT_EQ(std::string::npos, lines.find("FileKey"));
    EXPECT_EQ(std::string::npos, lines.find("EnvKey"));

    // A file that is not JSON is reported and changes nothing.
    ASSERT_TRUE(engine::WriteFileAtomic((dir / NetSettings::kFileName).string(), "game_server_url=x"));
    // The flags and the variable outrank the file, so they are cleared to leave the malformed file
    // as the only source above the defaults.
    engine::CommandLine::Set(std::vector<std::string>{});
    unsetenv("MT_SIGNING_KEY");
    EXPECT_EQ(defaults.game_server_url, NetSettings::Load().game_server_url);
    EXPECT_NE(std::string::npos, lines.find("not a JSON object"));
}

}  // namespace
