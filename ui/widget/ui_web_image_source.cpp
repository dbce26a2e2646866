/*
 * Supplies web images through one replaceable source. The default source forwards a load to the
 * downloaded-image cache and turns the resulting picture into a sprite before calling back.
 */
#include "ui/widget/ui_web_image_source.h"

#include "http/net_asset_mgr.h"
#include "http/net_sprite.h"

namespace ui {

namespace {

class NetAssetSource : public UIWebImageSource {
public:
    uint32_t Load(const std::string& url, float validDays, int width, int height, bool isCache,
                  Callback callback) override {
        http::NetAssetMgr* cache = http::NetAssetMgr::GetInstance();
        if (cache == nullptr) {
            // Answers before returning, which is why the id is 0 and there is nothing to cancel.
            callback(true, nullptr, "no image cache");
            return 0;
        }
        // The address and callback are captured by value because the answer may come after this
        // call has returned.
        return cache->LoadNetImage(
            url, validDays, width, height, isCache,
            [url, callback](bool isError, http::NetImagePtr image, const std::string& error) {
                if (isError || !image) {
                    callback(true, nullptr, error);
                    return;
                }
                callback(false, http::NetSprite::FromImage(*image, url), error);
            });
    }
    void Cancel(uint32_t id) override {
        // Checking IsValidate first keeps a late cancel from asking for the cache when it is not
        // valid.
        if (id != 0 && http::NetAssetMgr::IsValidate()) http::NetAssetMgr::GetInstance()->CancelNetImage(id);
    }
};

std::shared_ptr<UIWebImageSource>& Slot() {
    static std::shared_ptr<UIWebImageSource> source = std::make_shared<NetAssetSource>();
    return source;
}

}  // namespace

UIWebImageSource& UIWebImageSource::Current() { return *Slot(); }

void UIWebImageSource::SetCurrent(std::shared_ptr<UIWebImageSource> source) {
    // The slot is never left empty, so Current can dereference it unchecked.
    Slot() = source ? std::move(source) : std::make_shared<NetAssetSource>();
}

}  // namespace ui
