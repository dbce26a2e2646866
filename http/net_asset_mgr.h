#pragma once
// The on-disk cache of downloaded images (player avatars): each image's bytes unchanged in
// "NetAssetCache" under the hash of its address, with an index of when each was stored.
// The index is saved at most every two minutes after a change, and at shutdown; it holds
// at most 10 000 entries, the oldest going first.
//
// The web-image widget loads through LoadNetImage:
//
//   _load = NetAssetMgr::GetInstance()->LoadNetImage(url, validDays, 0, 0, true,
//       [this](bool isError, std::shared_ptr<const engine::DecodedImage> image, const std::string& error) {
//           ...  // main thread, inside the frame; NetSprite::FromImage(*image, url) makes a sprite
//       });
//   ...
//   NetAssetMgr::GetInstance()->CancelNetImage(_load);  // before the widget goes

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/net/image_decoder.h"
#include "framework/base/lum_array_list.h"
#include "framework/base/singleton.h"
#include "framework/schedule/i_schedule_handler.h"
#include "http/net_asset_info_set.h"
#include "http/net_asset_session.h"

namespace http {

using NetImagePtr = std::shared_ptr<const engine::DecodedImage>;
// (isError, image or nullptr, what went wrong)
using NetImageCallback = std::function<void(bool, NetImagePtr, const std::string&)>;

class NetAssetMgr : public fw::Singleton<NetAssetMgr>, public fw::IScheduleHandler {
public:
    static constexpr int kSaveIntervalMs = 120000;
    static constexpr int kMaxCachedCnt = 10000;
    static constexpr int kBufferBytes = 1000000;
    static constexpr const char* kRoutineTag = "NetAssetMgr";
    // The limit of one image download in seconds.
    inline static int S_DownloadTimeout = 10;

    // The cache directory joined with "NetAssetCache".
    static std::string S_CachedNetAssetDirectory();
    // That directory joined with "NetAssetCacheSet.bytes".
    static std::string S_CachedNetAssetInfoSetFileFullPath();
    // MD5 of the lower-cased address as 32 upper-case hexadecimal digits.
    static std::string KeyOf(std::string_view url);

    bool Initialize() override;
    void Uninitialize() override;
    void OnScheduleHandle(fw::ScheduleType type, std::uint32_t id) override;

    // The stored picture when it is younger than validDays; none otherwise. width and height
    // are the size the caller expects (0: the stored one); the decoded picture sets the size.
    NetImagePtr GetCachedNetImage(const std::string& url, float validDays, int width, int height);
    // Stores the downloaded bytes unchanged (refreshing the time of an address already known).
    void AddCachedNetImage(const std::string& url, int width, int height, std::string_view data);
    void CleanSession();

    // The cached picture at once when there is a young enough one (the callback runs before
    // this returns, result 0); else a download (result its id, callback on a later frame),
    // stored in the cache when isCache. A download that fails or is not a picture calls back
    // with isError. Needs HttpMgr for downloads.
    std::uint32_t LoadNetImage(const std::string& url, float validDays, int width, int height, bool isCache,
                               NetImageCallback callback);
    // Stops a download: its callback never runs.
    void CancelNetImage(std::uint32_t id);

    // Writes the index now; false when the file cannot be written.
    bool SaveInfoSet();
    const NetAssetInfoSet& InfoSet() const { return _cachedNetAssetInfoSet; }
    bool NeedsSave() const { return _isNeedSaveInfoSet; }

private:
    static std::string FilePath(const std::string& key);

    NetAssetInfoSet _cachedNetAssetInfoSet;
    std::uint32_t _currentId = 1;
    fw::LumArrayList<std::unique_ptr<NetAssetSession>> _prepareSessions{2};
    bool _isNeedSaveInfoSet = false;
    std::uint32_t _timer = 0;
};

}  // namespace http
