/*
 * Builds a prop's icon path from its id; 12 gives DynIcon/12.
 */
#include "game/cfg/cfg_utils.h"

namespace game {

std::string CfgUtils::GetPropDynIconAddr(int propId) { return "DynIcon/" + std::to_string(propId); }

}  // namespace game
