/*
 * Keeps enabled masks in a shared list, which the scene renderer reads through All for each
 * camera.
 */
#include "engine/render/sprite_mask.h"

#include "engine/render/enabled_list.h"

namespace engine {

void SpriteMask::OnEnable() { EnabledList<SpriteMask>::Add(this); }

void SpriteMask::OnDisable() { EnabledList<SpriteMask>::Remove(this); }

const std::vector<SpriteMask*>& SpriteMask::All() { return EnabledList<SpriteMask>::All(); }

}  // namespace engine
