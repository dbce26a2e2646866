#pragma once
// The bot's entry object: brings the framework, the tables and a local test player up as the
// client's test entry does, then the level environment, and steps the level every frame. The
// bot plays through it with the real board, monster, battle data and pointer path.

#include <memory>
#include <string>

#include "engine/app/app_options.h"
#include "engine/scene/component.h"

namespace engine {
class App;
}
namespace game {
class StarGame;
}

namespace tools {

class BotEntry : public engine::Component {
public:
    BotEntry();
    ~BotEntry() override;

    // Headless under the virtual clock, fixedDt seconds a frame, the cache in cacheDir.
    static engine::AppOptions Options(const std::string& cacheDir, float fixedDt);
    // Starts the frame loop with the bot's entry and runs its first frame; the entry, or
    // nullptr when the loop cannot start.
    static BotEntry* Begin(engine::App& app);

    void Start() override;
    void Update() override;
    void OnApplicationQuit() override;

    // The level's game object; nullptr when the environment could not be made (Error says why).
    game::StarGame* Game() const { return _game.get(); }
    const std::string& Error() const { return _error; }

private:
    std::unique_ptr<game::StarGame> _game;
    std::string _error;
    bool _quit = false;
};

}  // namespace tools
