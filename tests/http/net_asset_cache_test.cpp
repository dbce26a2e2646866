/*
 * Tests the image cache kept on disk: first the index that lists its entries, then the manager
 * that stores, serves and drops them. The index tests write a set into a byte buffer and read it
 * back, whole or with bytes altered. The manager tests work in a scratch cache directory and,
 * where time or the network matters, step a frame pump that carries the clock, the save timer and
 * the downloads. The manager is a singleton that reads its index when created and saves it when
 * destroyed, so destroying and recreating it shows what reached the disk.
 */
#include <gtest/gtest.h>

#include <optional>

#include "engine/core/file_io.h"
#include "frame_pump.h"
#include "framework/base/lum_log.h"
#include "http/net_asset_info_set.h"
#include "http/net_asset_mgr.h"
#include "image_bytes.h"
#include "loopback_http_server.h"
#include "scratch_dir.h"

namespace {

using fw::MemoryOperator;
using http::NetAssetInfo;
using http::NetAssetInfoSet;
using http::NetAssetMgr;
using http::NetAssetType;

// Builds an entry whose age is set directly in ticks, so a test fixes the age order without a
// clock. Width and height stay 0 for entries that are not images.
NetAssetInfo Info(const std::string& key, int64_t ticks, NetAssetType type, int w = 0, int h = 0) {
    NetAssetInfo info;
    info.Key = key;
    info.LastModifyTime = engine::LocalDateTime::FromTicks(ticks);
    info.AssetType = type;
    info.ImageWidth = w;
    info.ImageHeight = h;
    return info;
}

// Write advances the offset past what it wrote, and the buffer is then cut there, so the size of
// the result is the end of the record. The first `at` bytes are left in front as padding. 64 KiB
// is ample for the two or three entries written through here.
MemoryOperator::Bytes Serialise(const NetAssetInfoSet& set, int at = 0) {
    MemoryOperator::Bytes data(1 << 16);
    int offset = at;
    set.Write(data, offset);
    data.resize(static_cast<size_t>(offset));
    return data;
}

TEST(NetAssetInfoSetTest, RoundTripKeepsEntriesOldestFirstInTheFileLayout) {
    const int64_t day = engine::LocalDateTime::kTicksPerDay;
    NetAssetInfoSet set;
    // Added out of age order (800000, 700000, 900000 days), so the order found in the file can
    // come only from the sort.
    set.AddNetAssetInfo("BBBB", Info("BBBB", 800000 * day, NetAssetType::Image, 64, 32));
    set.AddNetAssetInfo("A", Info("A", 700000 * day, NetAssetType::NotImage));
    set.AddNetAssetInfo("CC", Info("CC", 900000 * day, NetAssetType::Image, 1, 2));
    set.AddNetAssetInfo("A", Info("A", 1, NetAssetType::Image));  // present: ignored
    set.SortNetAssetInfo();
    const MemoryOperator::Bytes data = Serialise(set, 3);
    // length 4, magic 2, count 2; entries: key 2+k, type 2, w/h 4 for images, time 8.
    const int expected = 8 + (2 + 1 + 2 + 8) + (2 + 4 + 2 + 4 + 8) + (2 + 2 + 2 + 4 + 8);
    // The sum is 8 + 13 + 20 + 18 = 59, so the buffer ends at 62. Starting at 3 instead of 0 shows
    // that positions follow the caller's offset.
    ASSERT_EQ(static_cast<size_t>(3 + expected), data.size());
    int at = 3;
    // The stored length covers the whole record, its own four bytes included.
    EXPECT_EQ(expected, MemoryOperator::ReadInt(data, at));
    EXPECT_EQ(10000, MemoryOperator::ReadShort(data, at));
    EXPECT_EQ(3, MemoryOperator::ReadShort(data, at));
    EXPECT_EQ("A", MemoryOperator::ReadString(data, at));

    NetAssetInfoSet back;
    int offset = 3;
    // Read must leave the offset just behind the record, at 62, so that a caller could go on
    // reading from there.
    back.Read(data, offset);
    EXPECT_EQ(static_cast<int>(data.size()), offset);
    // Fatal on a mismatch, because the next lines index the entries 0 to 2.
    ASSERT_EQ(3, back.GetCachedNetAssetCnt());
    const std::vector<std::string> order = {back.Infos().Get(0)->Key, back.Infos().Get(1)->Key,
                                            back.Infos().Get(2)->Key};
    EXPECT_EQ((std::vector<std::string>{"A", "BBBB", "CC"}), order);
    const NetAssetInfo* b = back.GetCachedNetAssetInfo("BBBB");
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(NetAssetType::Image, b->AssetType);
    EXPECT_EQ(64, b->ImageWidth);
    EXPECT_EQ(32, b->ImageHeight);
    EXPECT_EQ(800000 * day, b->LastModifyTime.Ticks);
    EXPECT_EQ(NetAssetType::NotImage, back.GetCachedNetAssetInfo("A")->AssetType);
    // Removal hands back the key, from which a caller can find the file that belongs to the
    // dropped entry.
    EXPECT_EQ("A", back.RemoveEarliestNetAssetInfo());
    EXPECT_EQ(nullptr, back.GetCachedNetAssetInfo("A"));
}

TEST(NetAssetInfoSetTest, DamagedOrForeignRecordsReadAsAnEmptyIndex) {
    fw::LumLog::LogLevel = fw::LumLog::Type::None;
    NetAssetInfoSet set;
    set.AddNetAssetInfo("KEY1", Info("KEY1", 5, NetAssetType::Image, 8, 8));
    set.AddNetAssetInfo("KEY2", Info("KEY2", 6, NetAssetType::Image, 8, 8));
    const MemoryOperator::Bytes good = Serialise(set);
    // Patches a fresh copy of the good record from position `at`, low byte first. Two image
    // entries with four-letter keys make that record 8 + 2 * 20 = 48 bytes long, with the length
    // at 0, the magic at 4 and the count at 6.
    auto with = [&](int at, std::initializer_list<uint8_t> bytes) {
        MemoryOperator::Bytes d = good;
        for (uint8_t b : bytes) d[static_cast<size_t>(at++)] = b;
        return d;
    };
    // The record claims fewer bytes than its entries take.
    MemoryOperator::Bytes shortLength = with(0, {static_cast<uint8_t>(good.size() - 10), 0, 0, 0});
    // The length still says 48 while only 44 bytes are left, so the time of the second entry is
    // incomplete.
    MemoryOperator::Bytes cut(good.begin(), good.end() - 4);
    const std::pair<const char*, MemoryOperator::Bytes> cases[] = {
        {"empty", {}},
        {"five bytes", {1, 2, 3, 4, 5}},
        {"length 5", with(0, {5, 0, 0, 0})},
        {"length beyond the data", with(0, {0xFF, 0xFF, 0, 0})},
        {"foreign magic", with(4, {0x11, 0x27 + 1})},
        {"entries past the length", shortLength},
        {"cut short", cut},
        {"count larger than the entries", with(6, {9, 0})},
    };
    // The target starts with an entry of its own. A count of 0 afterwards shows that a refused
    // record also clears what was there, and that entries read before the damage was met are not
    // kept.
    for (const auto& [name, data] : cases) {
        NetAssetInfoSet back;
        back.AddNetAssetInfo("OLD", Info("OLD", 1, NetAssetType::Image));
        int offset = 0;
        back.Read(data, offset);
        EXPECT_EQ(0, back.GetCachedNetAssetCnt()) << name;
    }
}

class NetAssetMgrTest : public ::testing::Test {
protected:
    void SetUp() override { fw::LumLog::LogLevel = fw::LumLog::Type::None; }
    void TearDown() override { NetAssetMgr::DestroyInstance(); }
    // The file name is the key of the address plus an extension, so tests can reach a stored image
    // without asking the manager.
    static std::string CachedFile(const std::string& url) {
        return engine::Paths::Join(NetAssetMgr::S_CachedNetAssetDirectory(),
                                   NetAssetMgr::KeyOf(url) + ".bytes");
    }

    // As a member it is made before SetUp and destroyed after TearDown, so the index saved by
    // DestroyInstance still lands in the scratch directory.
    nettest::ScratchDir dir;
};

TEST_F(NetAssetMgrTest, ImagesAreServedWhileYoungerThanTheCallersLimit) {
    nettest::FramePump pump;
    pump.Clock().SetNow(engine::LocalDateTime::Make(2026, 3, 1, 12));
    NetAssetMgr* mgr = NetAssetMgr::GetInstance();
    const std::string url = "https://Example.invalid/Avatar/3.png";
    EXPECT_EQ("9DD4E461268C8034F5C8564E155C67A6", NetAssetMgr::KeyOf("x")) << "upper-case MD5";
    // Addresses that differ only in letter case share one key and therefore one cached file.
    EXPECT_EQ(NetAssetMgr::KeyOf(url), NetAssetMgr::KeyOf("https://example.invalid/avatar/3.png"));
    EXPECT_EQ(nullptr, mgr->GetCachedNetImage(url, 2, 0, 0));
    mgr->AddCachedNetImage(url, 6, 5, nettest::MakePng(6, 5));
    EXPECT_EQ(nettest::MakePng(6, 5), engine::ReadFileBytes(CachedFile(url)).value_or(""));
    pump.Clock().SetNow(engine::LocalDateTime::Make(2026, 3, 4, 12));  // three days later
    // Three days old against a limit of two: refused but not deleted, since the next call with a
    // limit of seven still gets the image.
    EXPECT_EQ(nullptr, mgr->GetCachedNetImage(url, 2, 0, 0));
    auto image = mgr->GetCachedNetImage(url, 7, 0, 0);
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(6, image->Width);
    EXPECT_EQ(5, image->Height);

    // Stored again: the time is refreshed and the file replaced, the count unchanged.
    mgr->AddCachedNetImage(url, 4, 4, nettest::MakePng(4, 4));
    EXPECT_EQ(1, mgr->InfoSet().GetCachedNetAssetCnt());
    // A limit of one day passes only because storing again moved the time to 4 March; the first
    // time, 1 March, would be too old.
    ASSERT_NE(nullptr, mgr->GetCachedNetImage(url, 1, 0, 0));
    EXPECT_EQ(4, mgr->GetCachedNetImage(url, 1, 0, 0)->Width);

    // Missing or damaged bytes are not served.
    ASSERT_TRUE(engine::WriteFileAtomic(CachedFile(url), "garbage"));
    // The index entry is still fresh here, so the refusal comes from the bytes on disk.
    EXPECT_EQ(nullptr, mgr->GetCachedNetImage(url, 1, 0, 0));
    engine::RemoveFile(CachedFile(url));
    EXPECT_EQ(nullptr, mgr->GetCachedNetImage(url, 1, 0, 0));
}

TEST_F(NetAssetMgrTest, TheIndexIsSavedByTheTwoMinuteTimerAndAtShutdown) {
    // Each frame counts half a second, so 200 frames make 100 s and 40 more bring the total to 120
    // s.
    nettest::FramePump pump(0.5f);
    NetAssetMgr* mgr = NetAssetMgr::GetInstance();
    const std::string index = NetAssetMgr::S_CachedNetAssetInfoSetFileFullPath();
    mgr->AddCachedNetImage("http://a.invalid/1.png", 2, 2, nettest::MakePng(2, 2));
    EXPECT_TRUE(mgr->NeedsSave());
    pump.Frames(200);  // 100 s
    EXPECT_FALSE(engine::FileExists(index));
    pump.Frames(40);  // past 120 s
    EXPECT_TRUE(engine::FileExists(index));
    // Saving clears the mark that AddCachedNetImage set.
    EXPECT_FALSE(mgr->NeedsSave());
    // Added after the timer's save and with no further frames, so only the save at shutdown can
    // bring this entry to the disk.
    mgr->AddCachedNetImage("http://a.invalid/2.png", 2, 2, nettest::MakePng(2, 2));
    NetAssetMgr::DestroyInstance();

    mgr = NetAssetMgr::GetInstance();
    EXPECT_EQ(2, mgr->InfoSet().GetCachedNetAssetCnt());
    EXPECT_NE(nullptr, mgr->GetCachedNetImage("http://a.invalid/2.png", 1, 0, 0));
    NetAssetMgr::DestroyInstance();

    // A damaged index starts empty; the image files it named stay.
    ASSERT_TRUE(engine::WriteFileAtomic(index, "\x20\x00\x00\x00\x01\x02 not an index at all"));
    mgr = NetAssetMgr::GetInstance();
    EXPECT_EQ(0, mgr->InfoSet().GetCachedNetAssetCnt());
    EXPECT_TRUE(engine::FileExists(CachedFile("http://a.invalid/2.png")));
}

TEST_F(NetAssetMgrTest, TheTenThousandAndFirstImageDropsTheOldestAndItsFile) {
    NetAssetInfoSet full;
    // Rising ticks make entry 0 the oldest and so the one expected to go.
    for (int i = 0; i < NetAssetMgr::kMaxCachedCnt; ++i) {
        const std::string key = NetAssetMgr::KeyOf("http://a.invalid/" + std::to_string(i));
        full.AddNetAssetInfo(key, Info(key, 1000 + i, NetAssetType::Image, 2, 2));
    }
    MemoryOperator::Bytes data(NetAssetMgr::kBufferBytes);
    int offset = 0;
    full.Write(data, offset);
    // Has to be in place before the first GetInstance of this test, because the manager reads the
    // index when it is created.
    ASSERT_TRUE(
        engine::WriteFileAtomic(NetAssetMgr::S_CachedNetAssetInfoSetFileFullPath(),
                                std::string_view(reinterpret_cast<const char*>(data.data()), offset)));
    const std::string oldest = CachedFile("http://a.invalid/0");
    // Only the entry that will be dropped gets a file, which is enough to see that dropping an
    // entry deletes its file too.
    ASSERT_TRUE(engine::WriteFileAtomic(oldest, "old bytes"));

    NetAssetMgr* mgr = NetAssetMgr::GetInstance();
    ASSERT_EQ(NetAssetMgr::kMaxCachedCnt, mgr->InfoSet().GetCachedNetAssetCnt());
    mgr->AddCachedNetImage("http://a.invalid/new", 2, 2, nettest::MakePng(2, 2));
    EXPECT_EQ(NetAssetMgr::kMaxCachedCnt, mgr->InfoSet().GetCachedNetAssetCnt());
    EXPECT_FALSE(engine::FileExists(oldest));
    // InfoSet() gives a const reference; the cast is there to call the lookup on it.
    EXPECT_EQ(nullptr, const_cast<NetAssetInfoSet&>(mgr->InfoSet())
                           .GetCachedNetAssetInfo(NetAssetMgr::KeyOf("http://a.invalid/0")));
    // The newest entry sits at the end of the list, which keeps the oldest at the front.
    EXPECT_EQ(NetAssetMgr::KeyOf("http://a.invalid/new"),
              mgr->InfoSet().Infos().Get(NetAssetMgr::kMaxCachedCnt - 1)->Key);
}

TEST_F(NetAssetMgrTest, LoadNetImageDownloadsOnceThenServesFromTheCache) {
    nettest::FramePump pump;
    nettest::LoopbackHttpServer server;
    server.Route("/a.png", 200, nettest::MakePng(3, 2), "image/png");
    server.Route("/page", 200, "<html>not a picture</html>", "text/html");
    NetAssetMgr* mgr = NetAssetMgr::GetInstance();
    struct Got {
        bool IsError = true;
        http::NetImagePtr Image;
    };
    // Empty means the callback has not run yet, which a plain Got could not tell apart from an
    // error answer.
    std::optional<Got> first;
    const std::uint32_t id = mgr->LoadNetImage(server.Url("/a.png"), 2, 0, 0, true,
                                               [&](bool e, http::NetImagePtr img, const std::string&) {
                                                   first = Got{e, img};
                                               });
    EXPECT_NE(0u, id);
    EXPECT_FALSE(first.has_value()) << "a download answers on a later frame";
    pump.PumpUntil([&] { return first.has_value(); });
    ASSERT_FALSE(first->IsError);
    EXPECT_EQ(3, first->Image->Width);

    std::optional<Got> second;
    // The callback runs inside the call, and the id is 0 because no download was started that
    // could be cancelled.
    EXPECT_EQ(0u, mgr->LoadNetImage(server.Url("/a.png"), 2, 0, 0, true,
                                    [&](bool e, http::NetImagePtr img, const std::string&) {
                                        second = Got{e, img};
                                    }));
    ASSERT_TRUE(second.has_value()) << "a cache hit answers at once";
    EXPECT_EQ(2, second->Image->Height);
    EXPECT_EQ(1, server.Hits("/a.png"));

    // One address answers 200 with a body that is no picture, the other with a failing status.
    // Both must end in an error with a null image and leave nothing in the cache to serve.
    for (const std::string path : {"/page", "/status/404"}) {
        std::optional<Got> bad;
        mgr->LoadNetImage(server.Url(path), 2, 0, 0, true,
                          [&](bool e, http::NetImagePtr img, const std::string&) {
                              bad = Got{e, img};
                          });
        pump.PumpUntil([&] { return bad.has_value(); });
        EXPECT_TRUE(bad->IsError) << path;
        EXPECT_EQ(nullptr, bad->Image);
        EXPECT_EQ(nullptr, mgr->GetCachedNetImage(server.Url(path), 2, 0, 0));
    }

    bool called = false;
    const std::uint32_t cancelled =
        mgr->LoadNetImage(server.Url("/delay/50"), 2, 0, 0, false,
                          [&](bool, http::NetImagePtr, const std::string&) { called = true; });
    mgr->CancelNetImage(cancelled);
    pump.Frames(5);
    // Waits until the client has no request left. Checking earlier could pass merely because the
    // answer had not arrived yet.
    pump.PumpUntil([&] { return http::HttpMgr::GetInstance()->Client().Count() == 0; });
    EXPECT_FALSE(called);
}

}  // namespace
