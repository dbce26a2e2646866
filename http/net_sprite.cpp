/*
 * Copies a decoded image's size, pixels and opacity flag into a new texture and wraps that in a
 * sprite of the given name.
 */
#include "http/net_sprite.h"

#include <memory>

namespace http {

engine::SpritePtr NetSprite::FromImage(const engine::DecodedImage& image, const std::string& name) {
    auto tex = std::make_shared<engine::Texture>();
    tex->Width = image.Width;
    tex->Height = image.Height;
    tex->Pixels = image.Pixels;  // the same texel layout
    tex->Opaque = image.Opaque;
    return engine::Sprite::FromTexture(name, std::move(tex));
}

}  // namespace http
