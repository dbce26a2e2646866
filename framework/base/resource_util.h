#pragma once
// Packaged resources by path, straight from the host's loader, for code that needs a file's
// bytes without an asset record around them.

#include <memory>
#include <string_view>

#include "engine/resources/resources.h"

namespace fw {

class ResourceUtil {
public:
    // nullptr when nothing is packaged under the path.
    static std::shared_ptr<engine::ResourceData> Load(std::string_view path) {
        return engine::Resources::Load(path);
    }
    // Done on the next frame; its result is nullptr when nothing is packaged under the path.
    static std::shared_ptr<engine::ResourceRequest> LoadAsync(std::string_view path) {
        return engine::Resources::LoadAsync(path);
    }
    // The host's loader keeps nothing once handed over, so there is nothing unused to drop:
    // what callers no longer hold is already gone.
    static void UnloadUnusedAssets() {}
};

}  // namespace fw
