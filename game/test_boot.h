#pragma once
// Debug entry: boots the framework and goes straight into a test level, without the server,
// the SDK or the game systems.

#include <array>
#include <memory>
#include <string>

#include "engine/scene/component.h"
#include "game/states/star_state.h"

namespace game {

class TestBoot : public engine::Component {
public:
    int TestLvId = 10003;
    std::array<int, 5> ColorAtt{5, 5, 5, 5, 5};
    int ScoreMult = 1;

    void Start() override;
    void Update() override;
    void OnApplicationQuit() override;

    void InitLogic(bool isInit);
    void Run();

    // Operations of the debug scene, invoked by hand.
    // The player's colour attacks and score multiplier replaced by ColorAtt and ScoreMult.
    void FillTestColorAtt();
    // The battle data as JSON text: its mode, flags, statistics and the level in play.
    // Empty when there is no battle data.
    std::string DumpStarData() const;

    // The level state, held outside the state machine.
    StarState* State() const { return _starState.get(); }

private:
    std::unique_ptr<StarState> _starState;
    bool _quit = false;
};

}  // namespace game
