/*
 * Registers AudioSource under its prefab name with three settable fields; Clip and Mixer are not
 * among the fields registered here.
 */
#include "engine/audio/audio_components.h"

#include "engine/audio/audio_source.h"
#include "engine/prefab/component_registry.h"

namespace engine {

void RegisterAudioPrefabComponents() {
    auto& reg = prefab::ComponentRegistry::Instance();
    reg.Register<AudioSource>("AudioSource")
        .Field("Volume", &AudioSource::Volume)
        .Field("Loop", &AudioSource::Loop)
        .Field("OutputGroup", &AudioSource::OutputGroup);
}

}  // namespace engine
