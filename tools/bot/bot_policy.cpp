#include "tools/bot/bot_policy.h"

#include "tools/bot/greedy_policy.h"
#include "tools/bot/look_ahead_policy.h"
#include "tools/bot/random_policy.h"
#include "tools/bot/spender_policy.h"

namespace tools {

std::unique_ptr<BotPolicy> BotPolicy::Make(const std::string& name) {
    if (name == RandomPolicy::S_Name) return std::make_unique<RandomPolicy>();
    if (name == GreedyPolicy::S_Name) return std::make_unique<GreedyPolicy>();
    if (name == LookAheadPolicy::S_Name) return std::make_unique<LookAheadPolicy>();
    if (name == SpenderPolicy::S_Name) return std::make_unique<SpenderPolicy>();
    return nullptr;
}

const std::vector<std::string>& BotPolicy::Names() {
    static const std::vector<std::string> names{RandomPolicy::S_Name, GreedyPolicy::S_Name,
                                                SpenderPolicy::S_Name, LookAheadPolicy::S_Name};
    return names;
}

}  // namespace tools
