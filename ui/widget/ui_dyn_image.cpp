/*
 * Loads a sprite by address, shows it and gives it back. SetImageAddr drops the previous sprite or
 * request before Load starts the next, and the direct and background routes both end in Show or
 * Failed. ImageAddr keeps the address asked for, while _realAddr is the one being loaded; they
 * differ after a suffix retry.
 */
#include "ui/widget/ui_dyn_image.h"

#include <algorithm>

#include "asset/asset_mgr.h"
#include "engine/render/image.h"
#include "engine/scene/game_object.h"
#include "framework/base/lum_log.h"

namespace ui {

void UIDynImage::Awake() { _image = GetComponent<engine::Image>(); }

void UIDynImage::OnEnable() {
    // An address set while the object was inactive loads now.
    if (!ImageAddr.empty() && !_resAsset && !_pending) SetImageAddr(ImageAddr);
}

void UIDynImage::SetImageAddr(const std::string& url) {
    if (!GetGameObject()->ActiveInHierarchy()) {
        ImageAddr = url;
        return;
    }
    if (!_image) _image = GetComponent<engine::Image>();
    if (!_image) return;
    // Must run before _realAddr changes, because a pending request is cancelled under that
    // address.
    ReleaseImage();
    ImageAddr = url;
    _realAddr = url;
    _retried = false;
    if (url.empty()) return;
    Load(url);
}

void UIDynImage::Load(const std::string& addr) {
    asset::AssetMgr* assets = asset::AssetMgr::GetInstance();
    if (assets == nullptr) return;
    _realAddr = addr;
    if (IsAsyncLoad) {
        // Set before the request, so a completion delivered during the call is still accepted.
        _pending = true;
        assets->LoadAsyn(asset::AssetTypeSprite, addr, this, asset::kLifeDestroy, 1);
        return;
    }
    auto sprite = assets->LoadSpriteAsset(addr, asset::kLifeDestroy);
    if (sprite) {
        Show(std::move(sprite));
    } else {
        Failed(addr);
    }
}

void UIDynImage::Failed(const std::string& addr) {
    fw::LumLog::LogE("UIDynImage Load Error:" + addr);
    const std::string suffix = kPlatformSuffix;
    // The length test keeps the subtraction below from wrapping and leaves a non-empty address:
    // "icon_Ios" is retried as "icon". _retried stops a second attempt until SetImageAddr is given
    // another address.
    if (!_retried && addr.size() > kSuffixWithSeparator &&
        addr.compare(addr.size() - suffix.size(), suffix.size(), suffix) == 0) {
        _retried = true;
        Load(addr.substr(0, addr.size() - kSuffixWithSeparator));
    }
}

void UIDynImage::OnLoadAssetCompleted(const std::string& assetName, int result, fw::ResObj*) {
    if (!_pending || assetName != _realAddr) return;  // an address it no longer wants
    _pending = false;
    asset::AssetMgr* assets = asset::AssetMgr::GetInstance();
    std::shared_ptr<asset::SpriteAsset> sprite;
    // A successful result only names the asset; the sprite is fetched here, and a null one counts
    // as a failure too.
    if (result == 0 && assets) sprite = assets->LoadSpriteAsset(assetName, asset::kLifeDestroy);
    if (sprite) {
        Show(std::move(sprite));
    } else {
        Failed(assetName);
    }
}

void UIDynImage::Show(std::shared_ptr<asset::SpriteAsset> sprite) {
    _resAsset = std::move(sprite);
    if (engine::Image* img = _image.Get()) {
        img->SetSprite(_resAsset->SpriteObj);
        if (IsNativeSize) img->SetNativeSize();
    }
}

void UIDynImage::ReleaseImage() {
    // This also runs from OnDestroy, so the manager is fetched only while it is valid; without it
    // the references are just dropped.
    asset::AssetMgr* assets = asset::AssetMgr::IsValidate() ? asset::AssetMgr::GetInstance() : nullptr;
    if (_pending && assets) assets->CancelAsyn(this, _realAddr);
    _pending = false;
    if (_resAsset && assets) assets->Unload(_resAsset);
    _resAsset.reset();
}

void UIDynImage::SetImageGray(float v) {
    if (engine::Image* img = _image.Get()) img->GrayAmount = std::clamp(v, 0.0f, 1.0f);
}

}  // namespace ui
