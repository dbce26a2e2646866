#pragma once
// Making and giving back the level's asset instances (life type 2 unless told otherwise:
// destroyed when released).

#include <memory>
#include <string>

#include "asset/asset_data.h"

namespace asset {
class BaseAsset;
}

namespace game {

class StarAsset {
public:
    // The instance at path; when it cannot be made, errorLine is logged and the stand-in is made
    // instead (if one is named). nullptr when nothing could be made.
    static std::shared_ptr<asset::BaseAsset> Make(const std::string& path, const std::string& errorLine,
                                                  const char* standIn = nullptr,
                                                  int life = asset::kLifeDestroy);
    // Gives the instance back to the asset service and forgets it.
    static void Release(std::shared_ptr<asset::BaseAsset>& instance);
};

}  // namespace game
