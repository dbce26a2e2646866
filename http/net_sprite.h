#pragma once
// Web images as sprites, in builds that draw: the whole picture, pivot at its centre.

#include <string>

#include "engine/net/image_decoder.h"
#include "engine/render/texture.h"

namespace http {

class NetSprite {
public:
    static engine::SpritePtr FromImage(const engine::DecodedImage& image, const std::string& name);
};

}  // namespace http
