/*
 * Serves images from disk when they are young enough and otherwise starts a NetImageLoader
 * routine, which hands the fetched bytes back to AddCachedNetImage. The index says which images
 * are stored and since when, while the bytes lie in one file per key. Changes to the index set
 * _isNeedSaveInfoSet, and the timer writes it out later. The index is kept sorted by time so that
 * a full cache can give up its earliest entry.
 */
#include "http/net_asset_mgr.h"

#include <algorithm>
#include <cctype>

#include "engine/core/file_io.h"
#include "engine/core/md5.h"
#include "engine/core/paths.h"
#include "framework/base/lum_log.h"
#include "framework/schedule/cor_mgr.h"
#include "framework/schedule/ext_i_schedule_handler.h"
#include "http/net_image_loader.h"

namespace http {

namespace {

constexpr double kSecondsPerDay = 86400.0;

}  // namespace

std::string NetAssetMgr::S_CachedNetAssetDirectory() {
    return engine::Paths::Join(engine::Paths::CacheDir(), "NetAssetCache");
}

std::string NetAssetMgr::S_CachedNetAssetInfoSetFileFullPath() {
    return engine::Paths::Join(S_CachedNetAssetDirectory(), "NetAssetCacheSet.bytes");
}

std::string NetAssetMgr::KeyOf(std::string_view url) {
    // Addresses that differ only in letter case share one key, and so one entry and one file.
    std::string lower(url);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::string key = engine::Md5Hex(lower);
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return key;
}

std::string NetAssetMgr::FilePath(const std::string& key) {
    return engine::Paths::Join(S_CachedNetAssetDirectory(), key + ".bytes");
}

bool NetAssetMgr::Initialize() {
    _cachedNetAssetInfoSet.Clear();
    _currentId = 1;
    engine::EnsureDir(S_CachedNetAssetDirectory());
    // Without an index file the cache simply starts empty.
    if (auto bytes = engine::ReadFileBytes(S_CachedNetAssetInfoSetFileFullPath())) {
        const fw::MemoryOperator::Bytes data(bytes->begin(), bytes->end());
        int offset = 0;
        _cachedNetAssetInfoSet.Read(data, offset);
    }
    _timer = fw::ExtIScheduleHandler::AddTimer(this, kSaveIntervalMs, true);
    return true;
}

void NetAssetMgr::Uninitialize() {
    for (auto& session : _prepareSessions) {
        if (session) session->StopSession();
    }
    _prepareSessions.Clear();
    if (fw::CorMgr::IsValidate()) fw::CorMgr::GetInstance()->StopAllSessionWithTag(kRoutineTag);
    fw::ExtIScheduleHandler::RemoveTimer(this);
    _timer = 0;
    // After the routines have stopped, so none can add an image behind the save, and before Clear,
    // which would otherwise leave an empty index on disk.
    SaveInfoSet();
    _cachedNetAssetInfoSet.Clear();
}

void NetAssetMgr::OnScheduleHandle(fw::ScheduleType type, std::uint32_t id) {
    if (type != fw::ScheduleType::Timer || id != _timer) return;
    if (_isNeedSaveInfoSet) {
        _isNeedSaveInfoSet = false;
        SaveInfoSet();
    }
    if (_prepareSessions.Count() > 0) CleanSession();
}

void NetAssetMgr::CleanSession() {
    for (int i = _prepareSessions.Count() - 1; i >= 0; --i) {
        if (!_prepareSessions[i] || _prepareSessions[i]->IsOver) _prepareSessions.RemoveAt(i);
    }
    // Also reached when the last group of downloads has just been dropped, without waiting for the
    // changed flag.
    if (_prepareSessions.Count() == 0) SaveInfoSet();
}

bool NetAssetMgr::SaveInfoSet() {
    // A full index of images with 32-digit keys needs 8 + 10,000 * 48 = 480,008 bytes, which fits.
    // A larger kMaxCachedCnt or a longer entry has to be checked against kBufferBytes. Only the
    // first offset bytes reach the file.
    fw::MemoryOperator::Bytes buffer(static_cast<size_t>(kBufferBytes));
    int offset = 0;
    _cachedNetAssetInfoSet.Write(buffer, offset);
    const std::string_view bytes(reinterpret_cast<const char*>(buffer.data()), static_cast<size_t>(offset));
    // Written beside and renamed over the old index, so a crash keeps one or the other.
    return engine::WriteFileAtomic(S_CachedNetAssetInfoSetFileFullPath(), bytes);
}

NetImagePtr NetAssetMgr::GetCachedNetImage(const std::string& url, float validDays, int width, int height) {
    (void)width;
    (void)height;
    const std::string key = KeyOf(url);
    const NetAssetInfo* info = _cachedNetAssetInfoSet.GetCachedNetAssetInfo(key);
    if (info == nullptr) return nullptr;
    const double ageSeconds = static_cast<double>(engine::Time::NowTicks() - info->LastModifyTime.Ticks) /
                              static_cast<double>(engine::LocalDateTime::kTicksPerSecond);
    // The limit itself counts as too old: with validDays 0.5 an image is served until 43,200
    // seconds have passed. With 0 even one stored this instant is a miss.
    if (ageSeconds >= static_cast<double>(validDays) * kSecondsPerDay) return nullptr;
    auto bytes = engine::ReadFileBytes(FilePath(key));
    // An entry whose file is gone or empty is a miss. The entry stays, and a new download of the
    // address refreshes it.
    if (!bytes || bytes->empty()) return nullptr;
    std::string error;
    auto image = engine::ImageDecoder::Decode(*bytes, &error);
    if (!image) {
        fw::LumLog::LogE("NetAssetMgr cached image unreadable: " + error);
        return nullptr;
    }
    return std::make_shared<const engine::DecodedImage>(std::move(*image));
}

void NetAssetMgr::AddCachedNetImage(const std::string& url, int width, int height, std::string_view data) {
    const std::string key = KeyOf(url);
    const engine::LocalDateTime now = engine::Time::Now();
    // A known address adds no entry, so nothing has to be evicted for it.
    if (NetAssetInfo* info = _cachedNetAssetInfoSet.GetCachedNetAssetInfo(key)) {
        info->LastModifyTime = now;
    } else {
        // At 10,000 entries the test 10,000 > 9,999 holds and one is removed, so the new entry
        // brings the count back to 10,000. The image file goes with its entry, as nothing would
        // lead to it afterwards.
        if (_cachedNetAssetInfoSet.GetCachedNetAssetCnt() > kMaxCachedCnt - 1) {
            const std::string oldest = _cachedNetAssetInfoSet.RemoveEarliestNetAssetInfo();
            if (!oldest.empty()) engine::RemoveFile(FilePath(oldest));
        }
        NetAssetInfo added;
        added.Key = key;
        added.AssetType = NetAssetType::Image;
        added.ImageWidth = width;
        added.ImageHeight = height;
        added.LastModifyTime = now;
        _cachedNetAssetInfoSet.AddNetAssetInfo(key, added);
    }
    // Moves a refreshed entry behind the older ones, so that index 0 is again the one to evict
    // next.
    _cachedNetAssetInfoSet.SortNetAssetInfo();
    if (!engine::WriteFileAtomic(FilePath(key), data)) fw::LumLog::LogE("NetAssetMgr cannot store " + url);
    // Only marked here, so a burst of downloads costs one index write at the next timer tick
    // instead of one per image.
    _isNeedSaveInfoSet = true;
}

std::uint32_t NetAssetMgr::LoadNetImage(const std::string& url, float validDays, int width, int height,
                                        bool isCache, NetImageCallback callback) {
    // Without isCache the stored copy is not consulted, and the download is not stored either.
    if (isCache) {
        if (NetImagePtr hit = GetCachedNetImage(url, validDays, width, height)) {
            if (callback) callback(false, std::move(hit), "");
            return 0;
        }
    }
    if (!fw::CorMgr::IsValidate()) {
        if (callback) callback(true, nullptr, "no routine manager");
        return 0;
    }
    std::uint32_t id = 0;
    // The callback is moved into the routine, which from here on is the one to call it. The id
    // filled in here is what CancelNetImage takes.
    fw::CorMgr::GetInstance()->StartGlobalSession(NetImageLoader::Download(url, isCache, std::move(callback)),
                                                  kRoutineTag, {}, id);
    return id;
}

void NetAssetMgr::CancelNetImage(std::uint32_t id) {
    // An id of 0 comes from a load that was answered at once, so there is nothing to stop.
    if (id != 0 && fw::CorMgr::IsValidate()) fw::CorMgr::GetInstance()->StopSession(id);
}

}  // namespace http
