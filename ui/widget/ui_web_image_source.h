#pragma once
// Where web images come from: the downloaded-image cache and its downloads by default, a
// stand-in in tests. A load answers at once for a young enough cached picture, later for a
// download; a cancelled load never answers.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/render/texture.h"

namespace ui {

class UIWebImageSource {
public:
    // (isError, the picture as a sprite or nullptr, what went wrong)
    using Callback = std::function<void(bool, engine::SpritePtr, const std::string&)>;

    virtual ~UIWebImageSource() = default;
    // 0 when it answered before returning; else an id for Cancel.
    virtual uint32_t Load(const std::string& url, float validDays, int width, int height, bool isCache,
                          Callback callback) = 0;
    virtual void Cancel(uint32_t id) = 0;

    // The source web images use; the downloaded-image cache unless replaced.
    static UIWebImageSource& Current();
    // nullptr restores the default.
    static void SetCurrent(std::shared_ptr<UIWebImageSource> source);
};

}  // namespace ui
