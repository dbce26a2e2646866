#include "packaging/icon/icon_maker.h"

#include <cairo.h>

#include <algorithm>
#include <memory>

#include "engine/render/cairo_pixels.h"
#include "engine/render/sprite_library.h"

namespace packaging {

namespace {

using SurfacePtr = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

SurfacePtr NewSurface(int width, int height) {
    return SurfacePtr(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), &cairo_surface_destroy);
}

}  // namespace

engine::Texture IconMaker::Make(const std::string& spriteKey, int size, std::string& error) {
    const engine::SpritePtr sprite = engine::SpriteLibrary::Instance().Find(spriteKey);
    if (!sprite || !sprite->Tex || sprite->Tex->Empty() || sprite->W <= 0 || sprite->H <= 0) {
        error = "no sprite " + spriteKey + " in " + engine::SpriteLibrary::Instance().ArtDir();
        return {};
    }
    if (size <= 0) {
        error = "an icon needs a size above 0";
        return {};
    }
    const engine::Texture& tex = *sprite->Tex;
    SurfacePtr source = NewSurface(tex.Width, tex.Height);
    SurfacePtr icon = NewSurface(size, size);
    if (cairo_surface_status(source.get()) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_status(icon.get()) != CAIRO_STATUS_SUCCESS) {
        error = "no memory for a " + std::to_string(size) + " px icon";
        return {};
    }
    engine::CopyTextureToSurface(tex, source.get());

    // The sprite's region, scaled to fill the square's longer side and centred.
    const double scale = size / std::max<double>(sprite->W, sprite->H);
    cairo_t* cr = cairo_create(icon.get());
    cairo_translate(cr, (size - sprite->W * scale) / 2, (size - sprite->H * scale) / 2);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, source.get(), -sprite->X, -sprite->Y);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BEST);
    cairo_rectangle(cr, 0, 0, sprite->W, sprite->H);
    cairo_fill(cr);
    cairo_destroy(cr);

    engine::Texture out(size, size);
    engine::CopySurfaceToTexture(icon.get(), out);
    return out;
}

}  // namespace packaging
