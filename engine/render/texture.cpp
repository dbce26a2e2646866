/*
 * Moves pixels between textures, Cairo image surfaces and PNG files, and wraps a whole texture as
 * a sprite. SavePng and LoadPng each go through a temporary surface and one of the two copy
 * functions. Those copy rows as raw 32-bit words without converting them, so the surface must use
 * the same premultiplied ARGB layout as the texture.
 */
#include "engine/render/texture.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>

#include "engine/render/cairo_pixels.h"
#include "engine/render/render_log.h"

namespace engine {

// Negative sizes become 0. Width and Height are declared before Pixels, so the buffer is sized
// from the clamped values; it starts fully transparent.
Texture::Texture(int width, int height)
    : Width(width > 0 ? width : 0),
      Height(height > 0 ? height : 0),
      Pixels(static_cast<size_t>(Width) * Height, 0u) {}

std::shared_ptr<Sprite> Sprite::FromTexture(std::string name, std::shared_ptr<const Texture> tex,
                                            float pixelsPerUnit) {
    auto s = std::make_shared<Sprite>();
    s->Name = std::move(name);
    // The size has to be read before the pointer is moved from below. A null texture leaves a
    // region of 0 by 0.
    if (tex) {
        s->W = static_cast<float>(tex->Width);
        s->H = static_cast<float>(tex->Height);
    }
    s->Tex = std::move(tex);
    // Zero or a negative scale becomes 100, so the world size is not divided by zero: 200 texels
    // then span 2 units.
    s->PixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 100.0f;
    return s;
}

void CopySurfaceToTexture(cairo_surface_t* surface, Texture& into) {
    // Drawing that Cairo still holds back must reach the memory before it is read directly.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    if (!data) return;
    // Cairo may pad its rows, so the source advances by stride and the target by its own width.
    // Only the shared top-left area is copied: a 10x4 texture and an 8x6 surface exchange 8x4
    // texels.
    int stride = cairo_image_surface_get_stride(surface);
    int w = std::min(into.Width, cairo_image_surface_get_width(surface));
    int h = std::min(into.Height, cairo_image_surface_get_height(surface));
    for (int y = 0; y < h; ++y)
        std::memcpy(&into.Pixels[static_cast<size_t>(y) * into.Width], data + static_cast<size_t>(y) * stride,
                    static_cast<size_t>(w) * 4);
}

void CopyTextureToSurface(const Texture& from, cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    if (!data) return;
    int stride = cairo_image_surface_get_stride(surface);
    int w = std::min(from.Width, cairo_image_surface_get_width(surface));
    int h = std::min(from.Height, cairo_image_surface_get_height(surface));
    for (int y = 0; y < h; ++y)
        std::memcpy(data + static_cast<size_t>(y) * stride, &from.Pixels[static_cast<size_t>(y) * from.Width],
                    static_cast<size_t>(w) * 4);
    // Cairo has to be told that its memory was written directly, or it may go on using what it
    // cached earlier.
    cairo_surface_mark_dirty(surface);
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
    CopyTextureToSurface(tex, surf);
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
        // The loaded surface is released here because argb now names a new one. Without the redraw
        // both names mean the same surface, which is released once at the end.
        cairo_surface_destroy(surf);
    }
    Texture tex(cairo_image_surface_get_width(argb), cairo_image_surface_get_height(argb));
    CopySurfaceToTexture(argb, tex);
    cairo_surface_destroy(argb);
    return tex;
}

}  // namespace engine
