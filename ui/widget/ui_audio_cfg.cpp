/*
 * Returns the first matching preset's sound, so among duplicate names the earliest entry wins.
 */
#include "ui/widget/ui_audio_cfg.h"

#include "ui/widget/ui_named_lookup.h"

namespace ui {

std::string UIAudioCfg::Find(const std::string& name) const {
    for (const auto& a : AudioDatas) {
        if (NamesEqualIgnoreCase(a.Name, name)) return a.Audio;
    }
    return {};
}

}  // namespace ui
