#pragma once
// Texel copies between textures and Cairo ARGB32 image surfaces. Both hold premultiplied
// 0xAARRGGBB words, so a copy is row by row, only the surface's stride differs.

#include <cairo.h>

#include "engine/render/texture.h"

namespace engine {

// Fills `into` from the top-left of `surface` (flushing it first), as far as both reach; a
// surface without pixels (one that failed to allocate) leaves `into` as it was.
void CopySurfaceToTexture(cairo_surface_t* surface, Texture& into);
// Writes `from` into the top-left of `surface` and marks it changed, as far as both reach.
void CopyTextureToSurface(const Texture& from, cairo_surface_t* surface);

}  // namespace engine
