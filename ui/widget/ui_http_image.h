#pragma once
// An image shown from a web address (through the downloaded-image cache) or from a local
// sprite address, with a cover shown while it loads.

#include <cstdint>
#include <memory>
#include <string>

#include "asset/asset_data.h"
#include "engine/render/texture.h"
#include "engine/scene/object.h"
#include "ui/wnd/ui_component.h"

namespace asset {
class SpriteAsset;
}
namespace engine {
class Image;
class GameObject;
}  // namespace engine

namespace ui {

enum class UIHttpImageState : int { Unload = 0, Loading = 1, Loaded = 2 };

class UIHttpImage : public UIComponent, public asset::IAssetLoadCallback {
public:
    std::string ImageUrl;
    bool IsAsyncAssetLoad = false;
    bool IsCacheTexture = true;
    float CachedTextureValidDays = 2;
    engine::Ref<engine::GameObject> LoadingCover;
    int CachedNetAssetWidth = 0;
    int CachedNetAssetHeight = 0;
    bool IsSetNativeSize = false;

    void SetImageUrl(const std::string& url);
    void ReleaseImage();
    UIHttpImageState State() const { return _httpImageState; }
    // Web addresses start with "http://" or "https://", in any letter case.
    static bool IsWebAddress(const std::string& url);

    void OnLoadAssetCompleted(const std::string& assetName, int result, fw::ResObj* resource) override;
    void Awake() override;
    void OnClose() override;
    void OnDestroy() override { ReleaseImage(); }

private:
    void Done(engine::SpritePtr sprite);
    void ShowCover(bool shown);

    engine::Ref<engine::Image> _image;
    engine::SpritePtr _imageDefaultSprite;
    UIHttpImageState _httpImageState = UIHttpImageState::Unload;
    std::shared_ptr<asset::SpriteAsset> _resAsset;
    std::string _resAsyncPath;
    uint32_t _download = 0;
    // Bumped by every new address, so a late answer for an older one is dropped.
    uint32_t _generation = 0;
};

}  // namespace ui
