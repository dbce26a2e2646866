/*
 * Checks the logger's threshold, line format, console channels and daily file, and the layer that
 * configures it from the command line and forwards engine messages to it. Each fixture test gets
 * its own directory and a frozen clock, which makes file names and time stamps exact enough to
 * compare whole files. A threshold and directory are normally given through SetConfig before
 * logging; a line that passes the threshold then goes to both console and file.
 */
#include "framework/base/lum_log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/command_line.h"
#include "engine/core/console.h"
#include "engine/core/paths.h"
#include "framework/base/g_log.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps line ends as written, so the comparison is byte for byte. A file that cannot
// be opened reads as an empty string.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream out;
    out << in.rdbuf();
    return out.str();
}

// A scratch cache directory and a frozen local time of 5 March 2027, 09:05:03.
class LumLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep runs that happen at the same time out of each
        // other's directories.
        _dir = fs::temp_directory_path() / ("mt_lumlog_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was cut short may have left a directory of the same name, since process ids
        // are reused.
        fs::remove_all(_dir);
        fs::create_directories(_dir);
        _clock.SetNow(engine::LocalDateTime::Make(2027, 3, 5, 9, 5, 3));
        // The clock is handed over by pointer and lives in the fixture, so teardown must take it
        // back before the fixture is destroyed.
        engine::Time::SetClock(&_clock);
    }
    void TearDown() override {
        // The logger is a process-wide instance. Dropping it makes the next test start without
        // this test's configuration, whose directory is about to be deleted.
        fw::LumLog::DestroyInstance();
        fw::LumLog::LogLevel = fw::LumLog::Type::None;
        engine::Time::SetClock(nullptr);
        fs::remove_all(_dir);
    }
    fs::path LogDir() const { return _dir / "VarnLog"; }
    // Month and day carry no leading zeros in the file name, unlike the time at the start of each
    // line.
    fs::path TodayFile() const { return LogDir() / "VarnEngineLog_2027_3_5.log"; }

    fs::path _dir;
    engine::VirtualClock _clock;
};

TEST_F(LumLogTest, ErrorThresholdWritesErrorsToConsoleAndDailyFileOnly) {
    engine::ConsoleCapture console;
    fw::LumLog::GetInstance()->SetConfig(fw::LumLog::Type::Error, _dir.string());
    fw::LumLog::LogD("debug line");
    fw::LumLog::LogW("warning line");
    fw::LumLog::LogE("broken");
    // The numbered placeholders take arguments of different types, here a text for {0} and an int
    // for {1}.
    fw::LumLog::LogE("Load resource failed, path:{0} ({1})", "Cfgs/LevelCfg", 7);

    EXPECT_FALSE(console.Contains("debug line"));
    EXPECT_FALSE(console.Contains("warning line"));
    EXPECT_TRUE(console.Contains(engine::ConsoleLevel::Error, "broken"));
    // Comparing the whole file also proves that the debug and warning lines did not reach it.
    EXPECT_EQ(ReadText(TodayFile()),
              "[09:05:03]E:broken\n[09:05:03]E:Load resource failed, path:Cfgs/LevelCfg (7)\n");
}

TEST_F(LumLogTest, EachSeverityHasItsTagAndConsoleChannel) {
    engine::ConsoleCapture console;
    fw::LumLog::GetInstance()->SetConfig(fw::LumLog::Type::Debug, _dir.string());
    fw::LumLog::LogD("d");
    fw::LumLog::LogW("w");
    fw::LumLog::LogE("e");
    EXPECT_EQ(ReadText(TodayFile()), "[09:05:03]D:d\n[09:05:03]W:w\n[09:05:03]E:e\n");
    // These searches name a level, so a line sent to the wrong channel would not match.
    EXPECT_TRUE(console.Contains(engine::ConsoleLevel::Log, "d"));
    EXPECT_TRUE(console.Contains(engine::ConsoleLevel::Warning, "w"));
    EXPECT_TRUE(console.Contains(engine::ConsoleLevel::Error, "e"));
}

TEST_F(LumLogTest, NoneWritesNothingAnywhereAndCreatesNoDirectory) {
    engine::ConsoleCapture console;
    // None lies above Error, so it silences even errors, in both the plain and the formatted call.
    fw::LumLog::GetInstance()->SetConfig(fw::LumLog::Type::None, _dir.string());
    fw::LumLog::LogE("never");
    fw::LumLog::LogE("never {0}", 1);
    EXPECT_TRUE(console.Lines().empty());
    EXPECT_FALSE(fs::exists(LogDir()));
}

TEST_F(LumLogTest, ConfigurationDeletesExactlyOneOlderFile) {
    fs::create_directories(LogDir());
    // Each temporary stream closes at the end of its statement, so all four files are complete
    // before the logger looks at the directory.
    for (const char* name : {"VarnEngineLog_2027_3_2.log", "VarnEngineLog_2027_3_3.log",
                             "VarnEngineLog_2027_3_4.log", "VarnEngineLog_2027_3_5.log"})
        std::ofstream(LogDir() / name) << "old\n";

    fw::LumLog::GetInstance()->SetConfig(fw::LumLog::Type::Error, _dir.string());

    int left = 0;
    // Counting what is left shows that one of the four files went. Which of the three older ones
    // it was is left open; only today's file must survive.
    for (const auto& entry : fs::directory_iterator(LogDir())) {
        (void)entry;
        ++left;
    }
    EXPECT_EQ(left, 3);
    EXPECT_TRUE(fs::exists(TodayFile()));

    // Today's file is appended to, not replaced.
    fw::LumLog::LogE("more");
    EXPECT_EQ(ReadText(TodayFile()), "old\n[09:05:03]E:more\n");
}

TEST_F(LumLogTest, FileOpensOnceAndKeepsItsDayPastMidnight) {
    fw::LumLog::GetInstance()->SetConfig(fw::LumLog::Type::Error, _dir.string());
    fw::LumLog::LogE("before");
    // The time stamp follows the clock into the new day, but the file chosen at the first write
    // stays in use, so no file for 6 March appears.
    _clock.SetNow(engine::LocalDateTime::Make(2027, 3, 6, 0, 0, 1));
    fw::LumLog::LogE("after");
    EXPECT_EQ(ReadText(TodayFile()), "[09:05:03]E:before\n[00:00:01]E:after\n");
    EXPECT_FALSE(fs::exists(LogDir() / "VarnEngineLog_2027_3_6.log"));
}

TEST_F(LumLogTest, UnconfiguredLoggerStillWritesTheConsoleButNoFile) {
    engine::ConsoleCapture console;
    // Setting the threshold directly skips SetConfig, so the logger has no directory to write to.
    fw::LumLog::LogLevel = fw::LumLog::Type::Error;
    fw::LumLog::LogE("console only");
    EXPECT_TRUE(console.Contains(engine::ConsoleLevel::Error, "console only"));
    EXPECT_FALSE(fs::exists(LogDir()));
}

TEST_F(LumLogTest, OnlyExceptionMessagesBecomeCrashLines) {
    fw::LumLog::GetInstance()->SetConfig(fw::LumLog::Type::Error, _dir.string());
    // This message is dropped because of its type, although errors pass the threshold. The
    // exception below becomes "Crash:", the message, a line break and the trace.
    fw::GLog::Application_LogMessageReceived("plain", "trace", fw::GLog::EngineLogType::Error);
    fw::GLog::Application_LogMessageReceived("bad_alloc", "at Board::Fill",
                                             fw::GLog::EngineLogType::Exception);
    EXPECT_EQ(ReadText(TodayFile()), "[09:05:03]E:Crash:bad_alloc\nat Board::Fill\n");
}

TEST_F(LumLogTest, GameThresholdIsNoneUnlessTheFlagLowersIt) {
    // Initialize takes no arguments: it finds the log directory through the cache path and the
    // threshold through the command line, so both are set first.
    engine::Paths::SetCacheDir(_dir.string());
    engine::CommandLine::Set(std::vector<std::string>{});
    fw::GLog::Initialize();
    EXPECT_EQ(fw::GLog::LogLevel, fw::LumLog::Type::None);
    fw::LumLog::LogE("silent");
    EXPECT_FALSE(fs::exists(LogDir()));

    engine::CommandLine::Set(std::vector<std::string>{"--log-level", "warning"});
    // A second Initialize applies the new command line, replacing the None of the first.
    fw::GLog::Initialize();
    EXPECT_EQ(fw::LumLog::LogLevel, fw::LumLog::Type::Warning);
    fw::LumLog::LogW("seen");
    EXPECT_EQ(ReadText(TodayFile()), "[09:05:03]W:seen\n");

    // The command line and the cache path are process-wide and the fixture does not restore them.
    // Left alone, later tests would see a directory that teardown has deleted.
    engine::CommandLine::Set(std::vector<std::string>{});
    engine::Paths::SetCacheDir("");
}

TEST(GLogTest, LogLevelFlagValues) {
    using T = fw::LumLog::Type;
    // Letter case does not matter. Empty or unknown text gives no value at all, which a caller can
    // tell apart from an explicit "none".
    const std::pair<const char*, std::optional<T>> cases[] = {
        {"debug", T::Debug}, {"Warning", T::Warning}, {"ERROR", T::Error},
        {"none", T::None},   {"", std::nullopt},      {"verbose", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(fw::GLog::ParseLogLevel(text), expected) << text;
}

}  // namespace
