#include "engine/render/texture.h"

#include <cairo.h>

#include <cstring>

#include "engine/render/render_log.h"

namespace engine {

Texture::Texture(int width, int height)
    : Width(width > 0 ? width : 0),
      Height(height > 0 ? height : 0),
      Pixels(static_cast<size_t>(Width) * Height, 0u) {}

std::shared_ptr<Sprite> Sprite::FromTexture(std::string name, std::shared_ptr<const Texture> tex,
                                            float pixelsPerUnit) {
    auto s = std::make_shared<Sprite>();
    s->Name = std::move(name);
    if (tex) {
        s->W = static_cast<float>(tex->Width);
        s->H = static_cast<float>(tex->Height);
    }
    s->Tex = std::move(tex);
    s->PixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 100.0f;
    return s;
}

bool SavePng(const Texture& tex, const std::string& path) {
    if (tex.Empty()) {
        RenderLogError("SavePng: empty image for " + path);
        return false;
    }
    cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, tex.Width, tex.Height);
    if (cairo_surface_status(surf) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surf);
        RenderLogError("SavePng: cannot allocate " + path);
        return false;
    }
    cairo_surface_flush(surf);
    unsigned char* data = cairo_image_surface_get_data(surf);
    int stride = cairo_image_surface_get_stride(surf);
    for (int y = 0; y < tex.Height; ++y) {
        std::memcpy(data + static_cast<size_t>(y) * stride, &tex.Pixels[static_cast<size_t>(y) * tex.Width],
                    static_cast<size_t>(tex.Width) * 4);
    }
    cairo_surface_mark_dirty(surf);
    cairo_status_t st = cairo_surface_write_to_png(surf, path.c_str());
    cairo_surface_destroy(surf);
    if (st != CAIRO_STATUS_SUCCESS) {
        RenderLogError("SavePng: cannot write " + path + ": " + cairo_status_to_string(st));
        return false;
    }
    return true;
}

Texture LoadPng(const std::string& path) {
    cairo_surface_t* surf = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(surf) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surf);
        return {};
    }
    cairo_surface_t* argb = surf;
    if (cairo_image_surface_get_format(surf) != CAIRO_FORMAT_ARGB32) {
        // Opaque PNGs load as RGB24; redraw them so every texel carries its alpha.
        argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(surf),
                                          cairo_image_surface_get_height(surf));
        cairo_t* cr = cairo_create(argb);
        cairo_set_source_surface(cr, surf, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(surf);
    }
    cairo_surface_flush(argb);
    Texture tex(cairo_image_surface_get_width(argb), cairo_image_surface_get_height(argb));
    const unsigned char* data = cairo_image_surface_get_data(argb);
    int stride = cairo_image_surface_get_stride(argb);
    for (int y = 0; y < tex.Height; ++y) {
        std::memcpy(&tex.Pixels[static_cast<size_t>(y) * tex.Width], data + static_cast<size_t>(y) * stride,
                    static_cast<size_t>(tex.Width) * 4);
    }
    cairo_surface_destroy(argb);
    return tex;
}

}  // namespace engine
