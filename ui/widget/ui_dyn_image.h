#pragma once
// An image whose sprite is loaded by asset address, in the background or at once, and given
// back when its window closes. A failed address ending in the "Ios" platform suffix is tried
// once more without it.

#include <memory>
#include <string>

#include "asset/asset_data.h"
#include "engine/scene/object.h"
#include "ui/wnd/ui_component.h"

namespace asset {
class SpriteAsset;
}
namespace engine {
class Image;
}

namespace ui {

class UIDynImage : public UIComponent, public asset::IAssetLoadCallback {
public:
    static constexpr const char* kPlatformSuffix = "Ios";
    static constexpr size_t kSuffixWithSeparator = 4;

    std::string ImageAddr;
    bool IsAsyncLoad = true;
    bool IsNativeSize = false;
    bool IsUsePlatSuffix = false;

    void SetImageAddr(const std::string& url);
    void SetImageGray(float v);
    void ReleaseImage();
    bool IsLoaded() const { return _resAsset != nullptr; }
    bool IsLoading() const { return _pending; }

    void OnLoadAssetCompleted(const std::string& assetName, int result, fw::ResObj* resource) override;
    void Awake() override;
    void OnEnable() override;
    void OnClose() override { ReleaseImage(); }
    void OnDestroy() override { ReleaseImage(); }

private:
    void Load(const std::string& addr);
    void Failed(const std::string& addr);
    void Show(std::shared_ptr<asset::SpriteAsset> sprite);

    engine::Ref<engine::Image> _image;
    std::shared_ptr<asset::SpriteAsset> _resAsset;
    std::string _realAddr;
    bool _pending = false;
    bool _retried = false;
};

}  // namespace ui
