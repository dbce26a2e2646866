/*
 * Loads clips by path and remembers failed paths until ForgetFailures, so a bad file is tried and
 * logged once. Loaded clips are not kept here.
 */
#include "audio/audio_clip_loader.h"

#include <unordered_set>

#include "framework/base/lum_log.h"
#include "framework/base/varn_obj_dictionary.h"

namespace audio {

namespace {

std::unordered_set<std::string, fw::OrdinalIgnoreCaseHash, fw::OrdinalIgnoreCaseEqual>& Failed() {
    static std::unordered_set<std::string, fw::OrdinalIgnoreCaseHash, fw::OrdinalIgnoreCaseEqual> failed;
    return failed;
}

}  // namespace

engine::AudioClipPtr AudioClipLoader::Load(const std::string& path, const char* errorPrefix) {
    // Letter case is ignored: after "Sfx/Hit" fails, "sfx/hit" also returns nullptr, without
    // another load or log.
    if (path.empty() || Failed().contains(path)) return nullptr;
    std::string why;
    std::shared_ptr<engine::AudioClip> clip = engine::AudioClip::Load(path, &why);
    if (!clip) {
        Failed().insert(path);
        fw::LumLog::LogE(std::string(errorPrefix) + path + " (" + why + ")");
        return nullptr;
    }
    return clip;
}

void AudioClipLoader::ForgetFailures() { Failed().clear(); }

}  // namespace audio
