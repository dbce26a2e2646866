#pragma once
// The prefab kinds of the sound layer ("AudioSource"); registered once at start.

namespace engine {

void RegisterAudioPrefabComponents();

}  // namespace engine
