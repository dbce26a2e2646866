#pragma once
// The bot's entry object: brings the framework, the tables and a local test player up as the
// client's test entry does, then the level environment, and steps the level every frame. The
// bot plays through it with the real board, monster, battle data and pointer path.

#include <memory>
#include <string>

#include "engine/scene/component.h"

namespace game {
class StarGame;
}

namespace tools {

class BotEntry : public engine::Component {
public:
    BotEntry();
    ~BotEntry() override;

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
