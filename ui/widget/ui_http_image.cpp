/*
 * Shows a picture from a web or asset address, with the sprite found in Awake as the default.
 * SetImageUrl drops the old picture and load, then takes one of three routes: web download,
 * background asset load or direct asset load. Each route finishes in Done, which hides the cover
 * and shows the sprite. _generation and _resAsyncPath identify the current load, so late results
 * of an abandoned one are ignored.
 */
#include "ui/widget/ui_http_image.h"

#include <cctype>

#include "asset/asset_mgr.h"
#include "engine/render/image.h"
#include "engine/scene/game_object.h"
#include "framework/base/lum_log.h"
#include "ui/widget/ui_web_image_source.h"

namespace ui {

namespace {
bool StartsWithIgnoreCase(const std::string& s, const char* prefix) {
    for (size_t i = 0; prefix[i] != '\0'; ++i) {
        // The size test makes a string shorter than the prefix fail: "http" stops at index 4. The
        // casts are needed because tolower is undefined for negative char values.
        if (i >= s.size() || std::tolower(static_cast<unsigned char>(s[i])) !=
                                 std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    }
    return true;
}
}  // namespace

bool UIHttpImage::IsWebAddress(const std::string& url) {
    return StartsWithIgnoreCase(url, "http://") || StartsWithIgnoreCase(url, "https://");
}

void UIHttpImage::Awake() {
    _image = GetComponent<engine::Image>();
    if (engine::Image* img = _image.Get()) _imageDefaultSprite = img->GetSprite();
}

void UIHttpImage::ShowCover(bool shown) {
    if (engine::GameObject* cover = LoadingCover.Get()) cover->SetActive(shown);
}

void UIHttpImage::SetImageUrl(const std::string& url) {
    if (!_image) Awake();
    if (url.empty()) {
        // No address: the default picture, not whatever the last address showed.
        if (engine::Image* img = _image.Get()) img->SetSprite(_imageDefaultSprite);
        ReleaseImage();
        ImageUrl.clear();
        return;
    }
    // The default goes up before the release, so the image no longer shows a sprite that is being
    // unloaded.
    if (engine::Image* img = _image.Get()) img->SetSprite(_imageDefaultSprite);
    ReleaseImage();
    ImageUrl = url;
    _httpImageState = UIHttpImageState::Loading;
    ShowCover(true);
    // ReleaseImage has already raised the counter, and this gives the request its own number. From
    // 4, the release makes 5 and this request 6; the next address moves on to 8, so a callback
    // carrying 6 is dropped.
    const uint32_t generation = ++_generation;
    if (IsWebAddress(url)) {
        // The callback may run after this component is gone, so it holds a checked reference
        // instead of a bare this.
        engine::Ref<UIHttpImage> self(this);
        _download = UIWebImageSource::Current().Load(
            url, CachedTextureValidDays, CachedNetAssetWidth, CachedNetAssetHeight, IsCacheTexture,
            [self, generation, url](bool isError, engine::SpritePtr sprite, const std::string& error) {
                UIHttpImage* me = self.Get();
                if (me == nullptr || me->_generation != generation) return;
                me->_download = 0;
                // An error and a missing sprite are treated alike: Done gets null and the default
                // picture stays.
                if (isError || !sprite) {
                    fw::LumLog::LogE("UIHttpImage Download Image Error:" + url + " " + error);
                    sprite = nullptr;
                }
                me->Done(std::move(sprite));
            });
        return;
    }
    asset::AssetMgr* assets = asset::AssetMgr::GetInstance();
    if (assets == nullptr) return;
    if (IsAsyncAssetLoad) {
        // Stored before the request, so a completion arriving during the call is matched.
        _resAsyncPath = url;
        assets->LoadAsyn(asset::AssetTypeSprite, url, this, asset::kLifeDestroy, 1);
        return;
    }
    _resAsset = assets->LoadSpriteAsset(url, asset::kLifeCache);
    if (!_resAsset) fw::LumLog::LogE("UIHttpImage Load Local Image Error:" + url);
    Done(_resAsset ? _resAsset->SpriteObj : nullptr);
}

void UIHttpImage::OnLoadAssetCompleted(const std::string& assetName, int result, fw::ResObj*) {
    // The path is cleared on completion and on release, so a repeated or outdated completion no
    // longer matches.
    if (assetName != _resAsyncPath) return;
    _resAsyncPath.clear();
    asset::AssetMgr* assets = asset::AssetMgr::GetInstance();
    if (result == 0 && assets) _resAsset = assets->LoadSpriteAsset(assetName, asset::kLifeDestroy);
    if (!_resAsset) fw::LumLog::LogE("UIHttpImage Load Local Image Error:" + assetName);
    Done(_resAsset ? _resAsset->SpriteObj : nullptr);
}

void UIHttpImage::Done(engine::SpritePtr sprite) {
    // Loaded means finished, not successful: a failed load ends here too and also hides the cover.
    _httpImageState = UIHttpImageState::Loaded;
    ShowCover(false);
    engine::Image* img = _image.Get();
    if (img == nullptr || !sprite) return;  // the default picture stays
    img->SetSprite(std::move(sprite));
    if (IsSetNativeSize) img->SetNativeSize();
}

void UIHttpImage::ReleaseImage() {
    ++_generation;
    // Zero stands for no download in progress.
    if (_download != 0) UIWebImageSource::Current().Cancel(_download);
    _download = 0;
    asset::AssetMgr* assets = asset::AssetMgr::IsValidate() ? asset::AssetMgr::GetInstance() : nullptr;
    if (!_resAsyncPath.empty() && assets) assets->CancelAsyn(this, _resAsyncPath);
    _resAsyncPath.clear();
    if (_resAsset && assets) assets->Unload(_resAsset);
    _resAsset.reset();
    // A cancelled load never reaches Done, so the state has to leave Loading here.
    if (_httpImageState == UIHttpImageState::Loading) _httpImageState = UIHttpImageState::Loaded;
}

void UIHttpImage::OnClose() {
    if (engine::Image* img = _image.Get()) img->SetSprite(_imageDefaultSprite);
    ReleaseImage();
    // Closing during a load cancels it, so the cover must be hidden here instead of in Done.
    ShowCover(false);
}

}  // namespace ui
