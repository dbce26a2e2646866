#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "protocol/api_path.h"
#include "protocol/login_proto.h"
#include "protocol/net_code.h"
#include "protocol/net_header.h"
#include "protocol/net_sign.h"
#include "protocol/rank_proto.h"
#include "server/admin_server.h"
#include "server/avatar_files.h"
#include "server/game_server.h"
#include "server/game_tables.h"
#include "server/player_state.h"
#include "server/player_state_memo.h"
#include "server/rank_answer_text.h"
#include "server/rate_limiter.h"
#include "server/request_fields.h"
#include "server/server_log.h"
#include "server/server_metrics.h"
#include "server/sqlite_storage.h"
#include "server/token_cache.h"
#include "server/utc_calendar.h"
#include "tests/engine/core/process_dir.h"

namespace server {
namespace {

// The week key is the ISO year times 100 plus the ISO week, and that year can differ from the
// calendar year: 2024-12-30 gives 2025 * 100 + 1 = 202501. The cases therefore sit on both sides
// of year ends.
TEST(UtcCalendarTest, IsoWeeksAndDateTexts) {
    struct Case {
        int64_t unix;
        int64_t week;
        const char* text;
    } cases[] = {
        {1609632000, 202053, "2021-01-03 00:00:00"},  // a Sunday still in the last week of 2020
        {1609718400, 202101, "2021-01-04 00:00:00"},  // the Monday that starts 2021-W01
        {1735516800, 202501, "2024-12-30 00:00:00"},  // late December already in 2025-W01
        {1798761599, 202653, "2026-12-31 23:59:59"},  // 2026 has 53 weeks
        {0, 197001, "1970-01-01 00:00:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UtcCalendar::IsoWeekKey(c.unix), c.week) << c.text;
        EXPECT_EQ(UtcCalendar::DateTimeText(c.unix), c.text);
    }
    // Days are counted from the epoch in whole 86400-second steps, so the last second of day 0 and
    // the first of day 1 must fall apart.
    EXPECT_EQ(UtcCalendar::DayNumber(86399), 0);
    EXPECT_EQ(UtcCalendar::DayNumber(86400), 1);
}

TEST(PlayerStateTest, StoredRowsKeepTheirShortKeys) {
    // Rows written before the members got readable names must still read, and new rows look the same.
    const std::string stored =
        R"({"last_stage_id":2,"bag":[{"p":1,"n":40}],"colors":[{"c":3,"lv":2,"exp":70}],)"
        R"("stages":[{"s":10001,"st":3}],"sign_in":{"cycle":0,"last_day":-1},)"
        R"("daily":{"day":-1,"counters":[],"claimed_tasks":[]},"totals":[],)"
        R"("achievements":[{"a":5,"lv":1}],"revives":0})";
    PlayerState state;
    ASSERT_TRUE(engine::json::FromJson(stored, state));
    ASSERT_EQ(state.bag.size(), 1u);
    EXPECT_EQ(state.bag[0].prop_id, 1);
    EXPECT_EQ(state.bag[0].count, 40);
    EXPECT_EQ(state.colors.at(0).color, 3);
    EXPECT_EQ(state.stages.at(0).stage_id, 10001);
    EXPECT_EQ(state.stages.at(0).stars, 3);
    EXPECT_EQ(state.achievements.at(0).achievement_id, 5);
    // A row from before redeem codes and held discolors reads with none of either and is written
    // back with them.
    EXPECT_TRUE(state.cd_keys.empty());
    EXPECT_EQ(state.discolors, 0);
    EXPECT_EQ(engine::json::ToJson(state),
              stored.substr(0, stored.size() - 1) + R"(,"cd_keys":[],"discolors":0})");
}

// A load takes the kept parse only for the very text it came from, which is safe only while
// every document reads back as exactly what it was written from.
TEST(PlayerStateTest, TheMemoAnswersOnlyForTheTextAStateIsWrittenAs) {
    PlayerState state;
    state.last_stage_id = 10003;
    state.bag = {{1, 1234567890123}, {13, 2}};
    state.colors = {{1, 4, 900}, {2, 1, 0}};
    state.stages = {{10001, 3}, {10002, 1}};
    state.sign_in = {3, 20100};
    state.daily = {20101, {1, 2, 3}, {7}};
    state.totals = {9, 8, 7};
    state.achievements = {{5, 2}};
    state.revives = 1;
    state.cd_keys = {"0cc175b9c0f1b6a831c399e269772661"};
    const std::string text = engine::json::ToJson(state);
    PlayerState read;
    ASSERT_TRUE(engine::json::FromJson(text, read));
    EXPECT_EQ(engine::json::ToJson(read), text);

    PlayerStateMemo memo(2);
    memo.Keep(1, text, state);
    PlayerState found;
    ASSERT_TRUE(memo.Find(1, text, found));
    EXPECT_EQ(engine::json::ToJson(found), text);
    // Another text of the player (a change rolled back, another server's write), another player.
    EXPECT_FALSE(memo.Find(1, text + " ", found));
    EXPECT_FALSE(memo.Find(2, text, found));
    // Bounded: a third player makes room.
    memo.Keep(2, text, state);
    memo.Keep(3, text, state);
    int kept = 0;
    for (int64_t p : {1, 2, 3}) kept += memo.Find(p, text, found) ? 1 : 0;
    EXPECT_EQ(kept, 2);
}

// The kept top lines stand in for writing them only while they are the lines of the view.
TEST(RankAnswerTextTest, TheAnswerIsWhatTheRecordWritesAsAndFollowsEveryChange) {
    auto expected = [](const RankIndex::View& v) {
        protocol::RankData d;
        d.player_rank = static_cast<int>(v.OwnRank);
        d.player_score = static_cast<int>(v.OwnScore);
        int rank = 0;
        for (const auto& l : v.Top)
            d.rank_arr.push_back({l.Name, l.Avatar, static_cast<int>(l.Score), ++rank});
        protocol::RankRsp rsp;
        rsp.code = 0;
        rsp.message = "ok";
        rsp.data = d;
        return engine::json::ToJson(rsp);
    };
    RankIndex::View view;
    view.Top = {{"Ann \"A\" \u00e9", "avatar/1.png", 900}, {"Bo", "", 800}};
    view.OwnRank = 2;
    view.OwnScore = 800;
    RankAnswerText texts;
    EXPECT_EQ(texts.Write(Board::Total, 0, view), expected(view));
    view.OwnRank = 0;  // another reader, the same lines
    view.OwnScore = 0;
    EXPECT_EQ(texts.Write(Board::Total, 0, view), expected(view));
    view.Top[1].Score = 950;  // a score moved
    EXPECT_EQ(texts.Write(Board::Total, 0, view), expected(view));
    view.Top[0].Name = "Ann";  // a name changed
    EXPECT_EQ(texts.Write(Board::Total, 0, view), expected(view));
    const RankIndex::View empty;  // a new day starts with no lines
    EXPECT_EQ(texts.Write(Board::Daily, 20101, view), expected(view));
    EXPECT_EQ(texts.Write(Board::Daily, 20102, empty), expected(empty));
    // A reader that knew the kept version read no lines: the kept ones stand in while they are
    // still that version's, and otherwise it is sent to read them.
    view.Version = 7;
    EXPECT_EQ(texts.Write(Board::Total, 0, view), expected(view));
    EXPECT_EQ(texts.KnownVersion(Board::Total, 0), 7u);
    EXPECT_EQ(texts.KnownVersion(Board::Total, 1), 0u) << "another period";
    RankIndex::View known = view;
    known.Top.clear();
    known.TopRead = false;
    known.OwnRank = 1;
    known.OwnScore = 950;
    view.OwnRank = 1;
    view.OwnScore = 950;
    EXPECT_EQ(texts.Write(Board::Total, 0, known), expected(view));
    known.Version = 8;
    EXPECT_EQ(texts.Write(Board::Total, 0, known), "");
}

TEST(RateLimiterTest, BurstThenSteadyRatePerClient) {
    // Two tokens a second with room for three: the three calls at 100.0 empty the bucket and the
    // fourth is refused. By 100.5 it has regained 0.5 * 2 = 1 token, enough for a single call.
    RateLimiter limiter(2.0, 3.0);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(limiter.Allow("a", 100.0));
    EXPECT_FALSE(limiter.Allow("a", 100.0));
    EXPECT_TRUE(limiter.Allow("b", 100.0));  // another client has its own bucket
    EXPECT_TRUE(limiter.Allow("a", 100.5));  // one token back after half a second
    EXPECT_FALSE(limiter.Allow("a", 100.5));
    limiter.GiveBack("a");  // a request counted here that was another client's after all
    EXPECT_TRUE(limiter.Allow("a", 100.5));
    EXPECT_FALSE(limiter.Allow("a", 100.5));
    // A rate of zero turns limiting off altogether; otherwise the burst of 1 would refuse the
    // second of these calls, as they share one time.
    RateLimiter off(0.0, 1.0);
    for (int i = 0; i < 100; ++i) EXPECT_TRUE(off.Allow("a", 1.0));
}

TEST(RateLimiterTest, AFloodOfNewClientsIsRefusedRatherThanRemembered) {
    RateLimiter limiter(1.0, 2.0, 32);  // two places in each of the sixteen shards
    int allowed = 0;
    for (int i = 0; i < 1000; ++i) allowed += limiter.Allow("c" + std::to_string(i), 10.0);
    // An upper bound, not an exact count: the places are fixed per shard, so a full shard refuses
    // a new client even while another still has room.
    EXPECT_LE(allowed, 32);
    EXPECT_GT(allowed, 0);
    // c0 came first, so it found a free place, and it has spent one of its two tokens; this call
    // at the same time takes the second.
    EXPECT_TRUE(limiter.Allow("c0", 10.0));  // a client already held keeps its bucket
    // Once the held clients have filled up again they are forgotten and new ones are taken.
    allowed = 0;
    // Ten seconds at one token a second is more than the two any held bucket can lack, so all of
    // them are full again by 20.0.
    for (int i = 1000; i < 1100; ++i) allowed += limiter.Allow("c" + std::to_string(i), 20.0);
    EXPECT_GT(allowed, 0);
}

TEST(AdminServerTest, OnlyLoopbackAndPrivateAddressesReachTheAdminEndpoints) {
    const std::pair<const char*, bool> cases[] = {
        {"127.0.0.1", true},       {"10.1.2.3", true},        {"172.16.0.1", true},
        {"172.31.255.255", true},  {"192.168.1.10", true},    {"::1", true},
        {"fd00::1", true},         {"::ffff:10.0.0.1", true}, {"172.32.0.1", false},
        {"8.8.8.8", false},        {"192.169.0.1", false},    {"2001:db8::1", false},
        {"::ffff:8.8.8.8", false}, {"not an address", false},
    };
    for (const auto& [address, allowed] : cases)
        EXPECT_EQ(AdminServer::IsPrivateAddress(address), allowed) << address;
}

// A database that answers every read and fails every write (a full disk, a read-only file).
class ReadOnlyStorage : public Storage {
public:
    explicit ReadOnlyStorage(Storage& real) : _real(real) {}
    std::unique_ptr<StorageTx> Begin(bool write) override { return write ? nullptr : _real.Begin(false); }
    std::string Kind() const override { return "read-only"; }

private:
    Storage& _real;
};

TEST(AdminServerTest, ReadinessNeedsADatabaseThatCanBeWritten) {
    const std::filesystem::path dir = testutil::ProcessDir("readiness");
    std::filesystem::remove_all(dir);
    std::string error;
    auto real = Storage::Open((dir / "s.sqlite").string(), 1, error);
    ASSERT_TRUE(real) << error;
    ReadOnlyStorage readOnly(*real);
    ServerMetrics metrics;
    for (Storage* storage : {static_cast<Storage*>(real.get()), static_cast<Storage*>(&readOnly)}) {
        AdminServer admin(*storage, metrics, [] { return 0; });
        ASSERT_TRUE(admin.Bind("127.0.0.1", 0, error)) << error;
        std::thread run([&] { admin.Run(); });
        httplib::Client cli("127.0.0.1", admin.Port());
        auto res = cli.Get("/readyz");
        admin.Stop();
        run.join();
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, storage == real.get() ? 200 : 503) << storage->Kind() << ": " << res->body;
    }
    real.reset();
    std::filesystem::remove_all(dir);
}

TEST(AvatarFilesTest, OnlyRegularFilesOfTheFolderAreServedLowestNumbersFirst) {
    namespace fs = std::filesystem;
    const fs::path dir = testutil::ProcessDir("avatars");
    fs::remove_all(dir);
    const fs::path folder = dir / "content" / "Avatar";
    fs::create_directories(folder / "5.png");  // a folder of a picture's name
    auto write = [](const fs::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    };
    // More pictures than are served, so which ones are taken shows.
    for (int n = 6; n < 6 + AvatarFiles::kMaxFiles + 10; ++n)
        write(folder / (std::to_string(n) + ".png"), "p");
    write(folder / "1.png", "one");
    write(folder / "02.png", "two");
    write(folder / "notes.txt", "x");
    write(dir / "secret.png", "outside");
    fs::create_symlink(dir / "secret.png", folder / "3.png");
    fs::create_symlink(folder / "1.png", folder / "4.png");

    const auto files = AvatarFiles::Load((dir / "content").string());
    ASSERT_EQ(files.size(), static_cast<size_t>(AvatarFiles::kMaxFiles));
    EXPECT_EQ(files[0], std::make_pair(std::string("/avatar/1.png"), std::string("one")));
    EXPECT_EQ(files[1], std::make_pair(std::string("/avatar/02.png"), std::string("two")));
    // 3 and 4 are links, 5 is a folder: the next are the lowest numbers from 6 on.
    EXPECT_EQ(files[2].first, "/avatar/6.png");
    EXPECT_EQ(files.back().first, "/avatar/" + std::to_string(6 + AvatarFiles::kMaxFiles - 3) + ".png");
    for (const auto& [path, bytes] : files) EXPECT_NE(bytes, "outside") << path;
    fs::remove_all(dir);
}

TEST(GameTablesTest, ItemTextsMustBePropAndCount) {
    ItemList items;
    ASSERT_TRUE(GameTables::ParseItems({"1#100", "10001#3"}, items));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].prop_id, 10001);
    EXPECT_EQ(items[1].prop_num, 3);
    // Refused in turn: no separator, no prop, no count, a count that is not a number, prop 0, a
    // negative count and a third part.
    for (const char* bad : {"1", "#3", "1#", "1#x", "0#5", "1#-2", "1#2#3"}) {
        EXPECT_FALSE(GameTables::ParseItems({bad}, items)) << bad;
    }
}

// A database that cannot start a transaction.
class UnreachableStorage : public Storage {
public:
    // The null transaction is the failure itself: the request gets as far as storage and finds
    // nothing to work with.
    std::unique_ptr<StorageTx> Begin(bool) override { return nullptr; }
    std::string Kind() const override { return "unreachable"; }
};

TEST(GameServerTest, StorageFailureIsAnHttpErrorTheClientRetries) {
    const char* src = std::getenv("MT_SOURCE_DIR");
    GameTables tables;
    std::string error;
    ASSERT_TRUE(tables.Load(std::string(src ? src : ".") + "/tests/server/fixture", error)) << error;
    UnreachableStorage storage;
    ServerSettings settings;
    // Port 0 lets the system pick a free one, so the client must ask game.Port() after Bind.
    settings.Port = 0;
    settings.Threads = 2;
    settings.SigningKey = std::string(protocol::NetSign::S_DefaultSigningKey);
    GameServer game(settings, tables, storage);
    ASSERT_TRUE(game.Bind(error)) << error;
    std::thread run([&] { game.Run(); });

    // One timestamp goes into both the body and the token, and the token uses the server's own
    // key, so the login is not turned away for its signature before it reaches storage.
    const int64_t ts = std::time(nullptr);
    const std::string body = protocol::NetSign::BuildBody(
        R"({"account_id":"a","device_id":"d","account_type":0,"avatar":"","name":"n","player_type":0,"os":0,"zone":""})",
        ts, "com.monstertiles.test");
    httplib::Client cli("127.0.0.1", game.Port());
    auto res = cli.Post(protocol::ApiPath::Login.data(),
                        {{std::string(protocol::NetHeader::XToken),
                          protocol::NetSign::CreateToken(body, ts, settings.SigningKey)}},
                        body, protocol::NetHeader::JsonContentType.data());
    // Stopped and joined before the assertions: a failed ASSERT returns from the test, and
    // destroying a thread that is still joinable ends the whole process.
    game.Stop();
    run.join();
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 503);
    // rfind from position 0 is a prefix test. The comma closes the number, so a longer code that
    // starts with the same digits does not match.
    EXPECT_EQ(res->body.rfind(R"({"code":)" + std::to_string(protocol::NetCode::ServerError) + ",", 0), 0u)
        << res->body;
}

// A new database file in a folder of its own, emptied first.
std::unique_ptr<SqliteStorage> OpenEmptySqlite(const std::filesystem::path& dir, std::string& error) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return SqliteStorage::Open((dir / "game.db").string(), error);
}

TEST(SqliteStorageTest, TheWritersQueueAndGroupSizesMoveUnderABurst) {
    const std::filesystem::path dir = testutil::ProcessDir("writer_stats");
    std::string error;
    auto storage = OpenEmptySqlite(dir, error);
    ASSERT_TRUE(storage) << error;
    ASSERT_NE(storage->Writer(), nullptr);
    const WriterStats& stats = *storage->Writer();
    const ServerMetrics metrics;
    auto has = [](const std::string& text, const std::string& line) {
        return text.find("\n" + line + "\n") != std::string::npos;
    };

    // The first write holds the writer until the burst has queued up behind it.
    std::promise<void> started, release;
    std::shared_future<void> released = release.get_future().share();
    std::thread first([&] {
        storage->Run(true, [&](StorageTx&) {
            started.set_value();
            released.wait();
            return true;
        });
    });
    started.get_future().wait();
    constexpr size_t kBurst = 5;
    std::atomic<size_t> answered{0};
    std::vector<std::thread> burst;
    for (size_t i = 0; i < kBurst; ++i) {
        burst.emplace_back([&] {
            if (storage->Run(true, [](StorageTx&) { return true; })) ++answered;
        });
    }
    // The deadline only keeps a broken gauge from hanging the suite.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (stats.Waiting() < kBurst && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    const std::string during = metrics.Render(0, &stats);
    release.set_value();
    first.join();
    for (std::thread& t : burst) t.join();

    EXPECT_TRUE(has(during, "monstertiles_sqlite_writer_queue_depth 5")) << during;
    EXPECT_EQ(answered, kBurst);
    // One commit carried the first write alone, the next the whole burst.
    const std::string after = metrics.Render(0, &stats);
    EXPECT_TRUE(has(after, "monstertiles_sqlite_writer_queue_depth 0")) << after;
    EXPECT_TRUE(has(after, "monstertiles_sqlite_writer_group_size_count 2")) << after;
    EXPECT_TRUE(has(after, "monstertiles_sqlite_writer_group_size_sum 6")) << after;
    EXPECT_TRUE(has(after, "monstertiles_sqlite_writer_group_size_bucket{le=\"4\"} 1")) << after;
    EXPECT_TRUE(has(after, "monstertiles_sqlite_writer_group_size_bucket{le=\"8\"} 2")) << after;
    storage.reset();
    std::filesystem::remove_all(dir);
}

TEST(SqliteStorageTest, AReaderOnTheLogPutsItsRestartOffWithoutStoppingTheWrites) {
    const std::filesystem::path dir = testutil::ProcessDir("wal_reader");
    std::string error;
    auto storage = OpenEmptySqlite(dir, error);
    ASSERT_TRUE(storage) << error;
    const ServerMetrics metrics;
    auto value = [&](const std::string& name) {
        const std::string text = metrics.Render(0, storage->Writer());
        const size_t at = text.find("\n" + name + " ");
        return at == std::string::npos ? -1.0 : std::atof(text.c_str() + at + name.size() + 2);
    };
    const std::string restarts = "monstertiles_sqlite_wal_checkpoints_total";
    const std::string putOff = "monstertiles_sqlite_wal_checkpoints_busy_total";

    PlayerRow row;
    row.AccountId = "reader";
    row.State = "{}";
    ASSERT_TRUE(storage->Run(true, [&](StorageTx& tx) {
        row.PlayerId = tx.InsertPlayer(row).value_or(0);
        return row.PlayerId != 0;
    }));
    // Every write puts a large document through the log; the count only keeps a broken
    // restart from filling the disk.
    constexpr int kMaxWrites = 400;
    int writes = 0;
    auto write = [&] {
        row.State = std::string(256 * 1024, static_cast<char>('a' + writes++ % 26));
        return storage->Run(true, [&](StorageTx& tx) { return tx.SavePlayer(row); });
    };

    // A reader that began before the writes keeps the log's old frames in use: the log passes
    // its restart size, its restart is put off, and the writes go on.
    auto reader = storage->Begin(false);
    ASSERT_TRUE(reader && reader->LoadPlayer(row.PlayerId));
    while (value(putOff) < 1 && writes < kMaxWrites) ASSERT_TRUE(write());
    EXPECT_GE(value(putOff), 1);
    EXPECT_EQ(value(restarts), 0);

    // Once it has ended the log starts over.
    reader.reset();
    while (value(restarts) < 1 && writes < 2 * kMaxWrites) ASSERT_TRUE(write());
    EXPECT_GE(value(restarts), 1);
    storage.reset();
    std::filesystem::remove_all(dir);
}

TEST(RequestFieldsTest, ARefusalNamesTheFieldButNeverItsValue) {
    protocol::LoginReq req;
    const auto body =
        engine::json::Json::parse(R"({"account_id":"someone's-own-text","account_type":"x1y2z3"})");
    const RuleAnswer a = ReadRequest(body, req);
    EXPECT_EQ(a.Code, protocol::NetCode::BadRequest);
    // The reason may reach a log or the client, so it names the field and the expected type; the
    // text that was sent must not appear.
    EXPECT_EQ(a.Why, "malformed request: field 'account_type' is not a number");
    EXPECT_EQ(a.Body.find("x1y2z3"), std::string::npos);
}

TEST(ServerLogTest, IdenticalLinesAreFoldedWithACount) {
    // Static so that the lambda below can read it without a capture.
    static double clock;
    clock = 0;  // a repeated run starts anew
    ServerLog::SetClockForTests([] { return clock; });
    // The lines without their time of day.
    auto lines = [](const std::string& text) {
        // Relies on each log line ending in a newline, which is where the next search starts.
        std::vector<std::string> out;
        size_t at = 0;
        while (at < text.size()) {
            const size_t end = text.find('\n', at);
            out.push_back(text.substr(at + 10, end - at - 10));  // after "[HH:MM:SS]"
            at = end + 1;
        }
        return out;
    };
    testing::internal::CaptureStderr();
    // The first of the five is written at once and the other four are only counted, which gives
    // the "4 more" later.
    for (int i = 0; i < 5; ++i) ServerLog::Error("storage failure");
    clock = 1;
    ServerLog::Warning("storage failure");  // another level is another line
    ServerLog::Error("disk full");
    clock = ServerLog::S_FoldSeconds + 0.5;
    ServerLog::Error("storage failure");  // its window has passed: the count, then the line anew
    ServerLog::Error("storage failure");
    // Brings out the count still held for the last repeat, the "1 more" line. The warning and
    // "disk full" had no repeats, so they add nothing here.
    ServerLog::Flush();
    const auto got = lines(testing::internal::GetCapturedStderr());
    // Removes the test clock before the comparison, so later tests do not run on it.
    ServerLog::SetClockForTests(nullptr);
    EXPECT_EQ(got, (std::vector<std::string>{"E:storage failure", "W:storage failure", "E:disk full",
                                             "E:storage failure (4 more in 10 s)", "E:storage failure",
                                             "E:storage failure (1 more in 10 s)"}));
}

// A request path with a Unicode line break in it stays on its line, in both log formats.
TEST(ServerLogTest, UnicodeLineBreaksFromRequestsAreEscaped) {
    const std::string path =
        "/monster/x\xe2\x80\xa8"
        "E:forged\xe2\x80\xa9\xc2\x85"
        "y";
    for (const auto format : {ServerLog::Format::Text, ServerLog::Format::Json}) {
        ServerLog::SetFormat(format);
        testing::internal::CaptureStderr();
        ServerLog::Warning("refused " + path + " from 127.0.0.1");
        ServerLog::Info("request", engine::json::Json{{"path", path}});
        ServerLog::Flush();
        const std::string out = testing::internal::GetCapturedStderr();
        ServerLog::SetFormat(ServerLog::Format::Text);
        for (const char* raw : {"\xe2\x80\xa8", "\xe2\x80\xa9", "\xc2\x85"})
            EXPECT_EQ(out.find(raw), std::string::npos) << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out;
        if (format == ServerLog::Format::Text) {
            EXPECT_NE(out.find("/monster/x\\u2028E:forged\\u2029\\u0085y"), std::string::npos) << out;
        } else {
            // Escaped the JSON way: the value reads back as it came.
            const auto request = engine::json::Parse(out.substr(out.find('\n') + 1));
            ASSERT_TRUE(request) << out;
            EXPECT_EQ((*request)["path"], path);
        }
    }
}

// Request lines written from many threads at once each come out whole, with every field.
TEST(ServerLogTest, RequestLinesFromManyThreadsStayWhole) {
    constexpr int kThreads = 8, kLines = 200;
    ServerLog::SetFormat(ServerLog::Format::Json);
    testing::internal::CaptureStderr();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int n = 0; n < kLines; ++n) {
                ServerLog::Info("request",
                                engine::json::Json{{"id", std::to_string(t) + "-" + std::to_string(n)},
                                                   {"path", std::string(100, 'p')},
                                                   {"status", 200}});
            }
        });
    }
    for (auto& thread : threads) thread.join();
    const std::string out = testing::internal::GetCapturedStderr();
    ServerLog::SetFormat(ServerLog::Format::Text);
    std::istringstream in(out);
    std::set<std::string> ids;
    for (std::string line; std::getline(in, line);) {
        const auto entry = engine::json::Parse(line);
        ASSERT_TRUE(entry && entry->is_object()) << line;
        EXPECT_EQ((*entry)["msg"], "request");
        EXPECT_EQ((*entry)["path"], std::string(100, 'p'));
        EXPECT_EQ((*entry)["status"], 200);
        ids.insert((*entry)["id"].get<std::string>());
    }
    EXPECT_EQ(ids.size(), static_cast<size_t>(kThreads * kLines));
}

// Requests counted by more threads than the metrics have shards add up to the same text as one
// thread counting them all.
TEST(ServerMetricsTest, CountsFromManyThreadsAddUpExactly) {
    constexpr int kThreads = 20, kEach = 500;
    // Times that are powers of two add up exactly in any order.
    auto count = [](ServerMetrics& m, int n) {
        m.Request("/known", n % 3 == 0 ? 429 : 200, n % 2 == 0 ? 0x1p-11 : 0x1p-2);
        m.Request("/made-up-" + std::to_string(n), 404, 0x1p-10);
        m.Transaction(0x1p-7);
    };
    ServerMetrics threaded, serial;
    for (ServerMetrics* m : {&threaded, &serial}) {
        m->KnowPath("/known");
        m->KnowPath("/never");
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int n = 0; n < kEach; ++n) count(threaded, n);
        });
    }
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) {
        for (int n = 0; n < kEach; ++n) count(serial, n);
    }
    const std::string text = threaded.Render(0);
    EXPECT_EQ(text, serial.Render(0));
    const int total = kThreads * kEach;
    const int refused = kThreads * ((kEach + 2) / 3);
    for (const std::string& line :
         {"monstertiles_requests_total{path=\"/known\",status=\"200\"} " + std::to_string(total - refused),
          "monstertiles_requests_total{path=\"/known\",status=\"429\"} " + std::to_string(refused),
          "monstertiles_requests_total{path=\"other\",status=\"404\"} " + std::to_string(total),
          "monstertiles_request_seconds_bucket{path=\"/known\",le=\"0.0005\"} " + std::to_string(total / 2),
          "monstertiles_request_seconds_count{path=\"/known\"} " + std::to_string(total),
          "monstertiles_request_seconds_count{path=\"other\"} " + std::to_string(total),
          "monstertiles_transaction_seconds_count " + std::to_string(total)}) {
        EXPECT_NE(text.find("\n" + line + "\n"), std::string::npos) << line << "\n" << text;
    }
    // A known path without requests has no series.
    EXPECT_EQ(text.find("/never"), std::string::npos) << text;
}

TEST(TokenCacheTest, AKeptTokenIsValidOnlyUntilItsExpiryAndItsPlayersNextCut) {
    TokenCache cache;
    cache.Remember("a1", 1, 100, cache.Generation());
    cache.Remember("a2", 1, 200, cache.Generation());
    cache.Remember("b1", 2, 100, cache.Generation());
    struct Case {
        const char* Hash;
        int64_t Now;
        std::optional<int64_t> Player;
    };
    for (const Case& c : {Case{"a1", 99, 1}, Case{"a1", 100, std::nullopt}, Case{"a2", 150, 1},
                          Case{"b1", 0, 2}, Case{"zz", 0, std::nullopt}}) {
        EXPECT_EQ(cache.Find(c.Hash, c.Now), c.Player) << c.Hash << " at " << c.Now;
    }
    // A login of player 1 cut its tokens: none of them is answered from memory, player 2's are.
    const uint64_t readBefore = cache.Generation();
    cache.Forget(1);
    EXPECT_EQ(cache.Find("a1", 0), std::nullopt);
    EXPECT_EQ(cache.Find("a2", 0), std::nullopt);
    EXPECT_EQ(cache.Find("b1", 0), 2);
    // What a request read from the database before the cut is not kept after it.
    cache.Remember("a1", 1, 100, readBefore);
    EXPECT_EQ(cache.Find("a1", 0), std::nullopt);
    cache.Remember("a3", 1, 300, cache.Generation());
    EXPECT_EQ(cache.Find("a3", 0), 1);
}

// A login cuts its player's tokens twice: as it writes, and once committed. A read of the
// database may start anywhere around those cuts and finish anywhere after its start; a token it
// read is kept only where the cut's commit cannot have come between its start and its keeping.
TEST(TokenCacheTest, ALoginKeepsBackOnlyReadsOfItsOwnPlayersTokensThatRacedIt) {
    enum Step { BeforeLogin, AfterWriteCut, AfterCommitCut };
    struct Case {
        Step Start;
        Step Finish;
        int64_t Player;
        bool Kept;
    };
    constexpr int64_t kLoggingIn = 7;
    constexpr int64_t kOther = 8;
    const int64_t kSharingSlot = kLoggingIn + static_cast<int64_t>(TokenCache::kCutSlots);
    for (const Case& c : {
             // The cut player's own token: a read started before the login may have seen it
             // still valid, and whatever it keeps is gone with the commit's cut at the latest.
             Case{BeforeLogin, AfterWriteCut, kLoggingIn, false},
             Case{BeforeLogin, AfterCommitCut, kLoggingIn, false},
             Case{AfterWriteCut, AfterCommitCut, kLoggingIn, false},
             // A read started after the write's cut but finished before the commit may be kept
             // until the commit's cut drops it.
             Case{AfterWriteCut, AfterWriteCut, kLoggingIn, false},
             // Started after the commit, it read the committed tokens.
             Case{AfterCommitCut, AfterCommitCut, kLoggingIn, true},
             // Another player's reads are kept all through the login; one sharing the cut
             // player's slot is kept back like the cut player's own.
             Case{BeforeLogin, AfterWriteCut, kOther, true},
             Case{BeforeLogin, AfterCommitCut, kOther, true},
             Case{AfterWriteCut, AfterCommitCut, kOther, true},
             Case{BeforeLogin, AfterCommitCut, kSharingSlot, false},
         }) {
        TokenCache cache;
        std::optional<uint64_t> started;
        for (Step now : {BeforeLogin, AfterWriteCut, AfterCommitCut}) {
            if (now != BeforeLogin) cache.Forget(kLoggingIn);
            if (now == c.Start) started = cache.Generation();
            if (now == c.Finish) cache.Remember("t", c.Player, 100, *started);
        }
        EXPECT_EQ(cache.Find("t", 0).has_value(), c.Kept)
            << "player " << c.Player << " read from step " << c.Start << " to " << c.Finish;
    }
}

TEST(TokenCacheTest, PastItsSizeTheOldestTokensAreDroppedFirst) {
    TokenCache cache;
    const auto hash = [](size_t n) { return "t" + std::to_string(n); };
    for (size_t n = 0; n < TokenCache::kMaxTokens + 10; ++n)
        cache.Remember(hash(n), static_cast<int64_t>(n % 7), 100, cache.Generation());
    EXPECT_EQ(cache.Find(hash(9), 0), std::nullopt);
    EXPECT_EQ(cache.Find(hash(10), 0), 10 % 7);
    EXPECT_EQ(cache.Find(hash(TokenCache::kMaxTokens + 9), 0),
              static_cast<int64_t>((TokenCache::kMaxTokens + 9) % 7));
    // A dropped token leaves nothing behind for its player's next cut to trip over.
    cache.Forget(3);
    EXPECT_EQ(cache.Find(hash(17), 0), std::nullopt);
    EXPECT_EQ(cache.Find(hash(18), 0), 18 % 7);
}

}  // namespace
}  // namespace server
